// MicroPack.cpp: the micro pack turned into a project and pack the player's
// loader plays.
#include "MicroPack.h"

#include "core/CompactTrack.h"
#include "core/PackExecutable.h"
#include "core/Serializer.h"
#include "core/UbershaderPack.h"
#include "runtime/AssetPack.h"
#include "shader/ShaderSource.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr char kVertexEntry[] = "assets/shaders/vertex.cso";
constexpr char kUbershaderEntry[] = "assets/shaders/ubershader.bin";
constexpr char kTrackEntry[] = "assets/track.bin";
constexpr char kAudioPrefix[] = "assets/audio/";

// For example, id 7 gives "assets/shaders/module_7.cso"; scene, post and used modules are all
// written under this name.
std::string ModuleEntry(std::uint16_t id) {
    return "assets/shaders/module_" + std::to_string(id) + ".cso";
}

// The staged audio entries in the order the build packed them.
std::vector<std::string> AudioEntriesInPackOrder(const AssetPack& micro) {
    std::vector<const PackEntry*> entries;
    for (const auto& [name, entry] : micro.index()) {
        // rfind from position 0 is a starts-with test for the audio prefix.
        if (name.rfind(kAudioPrefix, 0) == 0) {
            entries.push_back(&entry);
        }
    }
    // Sorting by offset makes clip n the n-th entry written into the pack, whatever the order of
    // the names.
    std::sort(entries.begin(), entries.end(),
              [](const PackEntry* a, const PackEntry* b) { return a->offset < b->offset; });
    std::vector<std::string> names;
    for (const PackEntry* entry : entries) {
        names.push_back(entry->name);
    }
    return names;
}

}  // namespace

bool PlayablePackFromMicro(const AssetPack& micro, ByteVector& playable, std::string& error,
                           std::vector<std::string>* notes) {
    // All three entries are required, and only the first missing one is named in `error`.
    for (const char* name : {kVertexEntry, kUbershaderEntry, kTrackEntry}) {
        if (!micro.Contains(name)) {
            error = std::string("The pack has no ") + name + ".";
            return false;
        }
    }
    const ByteVector ubershader = micro.Read(kUbershaderEntry);
    std::vector<ByteSpan> modules;
    if (!ReadUbershaderPack(ubershader, modules, error)) {
        error = "The shader modules are damaged: " + error;
        return false;
    }
    Track track;
    CompactTrackExtras extras;
    if (!LoadCompactTrack(micro.Read(kTrackEntry), track, &extras, error)) {
        error = "The track is damaged: " + error;
        return false;
    }

    PackBuilder builder;
    std::set<std::uint16_t> usedModules;
    // An id past the module count yields an empty name, which leaves a scene without a blob and a
    // pass disabled. Valid ids are recorded, so only referenced modules are copied into the new
    // pack.
    auto moduleName = [&](std::uint16_t id) -> std::string {
        if (id >= modules.size()) {
            return {};
        }
        usedModules.insert(id);
        return ModuleEntry(id);
    };

    Project project;
    project.renderAspect = extras.renderAspect;
    project.fullscreenRenderResolution = extras.fullscreenRenderResolution;
    for (int i = 0; i < extras.sceneCount; ++i) {
        Scene& scene = project.scenes.emplace_back("Scene " + std::to_string(i), "");
        scene.precompiled = moduleName(extras.sceneModuleIds[static_cast<std::size_t>(i)]);
        for (const std::uint16_t id : extras.postModuleIds[static_cast<std::size_t>(i)]) {
            PostFxPass& pass = scene.postfx.emplace_back("", "");
            pass.precompiled = moduleName(id);
            pass.enabled = !pass.precompiled.empty();
        }
    }
    for (const std::string& name : AudioEntriesInPackOrder(micro)) {
        AudioClip& clip = project.audio.emplace_back();
        // sizeof counts the terminating zero, so this strips exactly the prefix:
        // "assets/audio/song.ogg" becomes "song.ogg".
        clip.name = name.substr(sizeof(kAudioPrefix) - 1);
        clip.path = name;
        clip.bpm = track.bpm;
        // Audio is written in the same offset order, so the playable pack keeps the numbering that
        // rows' music indices rely on.
        builder.AddEntry(name, micro.Read(name));
    }
    if (notes) {
        notes->push_back("MicroPlayer: " + std::to_string(modules.size()) + " modules, " +
                         std::to_string(extras.sceneCount) + " scenes, " + std::to_string(track.rows.size()) +
                         " rows, " + std::to_string(project.audio.size()) + " music clips");
        for (const TrackEntry& row : track.rows) {
            notes->push_back("MicroPlayer: row " + std::to_string(row.id) + " scene " + std::to_string(row.scene) +
                             " transition '" + row.transStem + "' music " + std::to_string(row.music) +
                             (row.stop ? " stop" : ""));
        }
    }
    // The track is moved only after the notes, because the notes read track.rows.
    project.track = std::move(track);

    std::string text;
    // A serializer failure returns false with the serializer's own message left in `error`.
    if (!Serializer::ProjectToText(project, text, &error)) {
        return false;
    }
    builder.AddEntry("project.json", AsBytes(text));
    builder.AddEntry(kVertexEntry, micro.Read(kVertexEntry));
    // std::set iterates in ascending order, so each used module is written once, in id order, even
    // when several scenes share it.
    for (const std::uint16_t id : usedModules) {
        builder.AddEntry(ModuleEntry(id), modules[id]);
    }
    // Names that share a blob file share the first module found for them.
    std::set<std::string> transitionFiles;
    // A transition's module is also written under its blob file name, even if a scene already uses
    // it. Empty file names and out-of-range ids are skipped.
    for (std::size_t slot = 0; slot < kTransitionNames.size(); ++slot) {
        const std::uint16_t id = extras.transitionModuleIds[slot];
        const std::string file = TransitionShaderPath(kTransitionNames[slot]);
        if (id < modules.size() && !file.empty() && transitionFiles.insert(file).second) {
            builder.AddEntry(file, modules[id]);
        }
    }

    // A one-byte stand-in for the executable, then the pack as the file
    // layout has it.
    playable.assign(1, 0);
    // Entry offsets are built relative to `base`, where the pack data begins after the single
    // leading byte.
    const std::uint64_t base = playable.size();
    PutBytes(playable, builder.data);
    // The layout is: entry data, then the index, then the index's 8-byte offset, then the pack
    // magic last.
    const std::uint64_t indexOffset = playable.size();
    PutBytes(playable, PackBuilder::BuildIndex(builder.entries, base));
    PutU64(playable, indexOffset);
    PutBytes(playable, AsBytes(kPackMagic));
    return true;
}
