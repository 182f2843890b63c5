// MicroPack.h: how the micro player plays what a micro build packs onto it.
//
// The micro pack carries no project: the vertex shader, the ubershader
// pack (one pixel shader per module), the compact track (rows, scene and
// post modules, transition modules) and the staged audio and textures.
// PlayablePackFromMicro turns it into a pack the player's loader reads:
// a project with one scene per track scene whose blob is its module, the
// post passes that have a module, the transitions' modules under their
// blob names, and one music clip per staged audio entry.
//
// Music: a row's music index n plays the n-th "assets/audio/" entry in the
// order the build packed them (the pack's offsets, not the index's names).
// The build numbers the rows the same way, so a clip it could not stage
// leaves its rows without music and moves no other clip.
// Scene channels read black: the pack carries no bindings.
#pragma once

#include "core/ByteIo.h"

#include <string>
#include <vector>

class AssetPack;

// Builds the playable pack (bytes laid out as a packed file) from the micro
// pack `micro` (already detected). False with one message in `error` when a
// required entry is missing or damaged. `notes`, when given, receives one
// line on what was read and one per track row, for the diagnostic builds.
bool PlayablePackFromMicro(const AssetPack& micro, ByteVector& playable, std::string& error,
                           std::vector<std::string>* notes = nullptr);
