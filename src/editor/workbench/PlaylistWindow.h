// PlaylistWindow.h: the playlist tracker's free pieces: its stepper button
// and the two rows it remembers across frames (the row last followed by
// keyboard seeking and the row last scrolled into view for focus).
#pragma once

#include <imgui.h>

#include <cstdint>

// A square glyph button with the widget id "##" + id; a size of 0 or less on
// an axis fits the glyph. True on the frame it is clicked.
bool DrawTrackerStepButton(const char* id, std::uint32_t codepoint, const char* tooltip, ImVec2 size);

// Both remembered rows back to -1 (none), as at the start of the process.
void ForgetPlaylistRows();
