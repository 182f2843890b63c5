// Project.h: the project model, the plain records that describe one demo.
//
// Every program carries the same records. They hold two kinds of fields:
// persisted fields, which project.json carries (core/ProjectJson.h), and
// runtime fields (GPU objects, compile state, playback position) that the
// renderers, the player and the IDE keep beside them and that are never
// stored. Records have value semantics; GPU objects are reference-counted,
// so a copy shares them, a move transfers them and destruction releases them.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>
#include <string>
#include <vector>

// [SECTION] Enumerations ------------------------------------------------------
// Stored in the records as plain integers of the given width; the names below
// are their values. File strings: core/ProjectJson.h.

// "type" of a binding and "outputType" of a scene (int).
namespace TextureType {
enum : int { Texture2D = 0, TextureCube = 1, Texture3D = 2 };
inline constexpr int Count = 3;
}  // namespace TextureType

// What feeds a channel (int).
namespace ChannelBindType {
enum : int { Scene = 0, File = 1 };
inline constexpr int Count = 2;
}  // namespace ChannelBindType

// Aspect ratio of the rendered picture (byte). The order is fixed by the
// project file, the compact track and the player.
namespace RenderAspect {
enum : std::uint8_t { Wide16x9 = 0, Square1x1 = 1, Wide16x10 = 2, Classic4x3 = 3 };
inline constexpr int Count = 4;
}  // namespace RenderAspect

// Render width for full-screen playback (byte); 0 is the display's own size.
namespace FullscreenRenderResolution {
enum : std::uint8_t {
    Full = 0, W4096, W2560, W2048, W1920, W1600, W1280, W1024, W800, W640
};
inline constexpr int Count = 10;
}  // namespace FullscreenRenderResolution

// Kind of a compute effect (int; stored as a plain integer).
namespace ComputeEffectKind {
enum : int { Temporal = 0, Denoise = 1, PostProcess = 2, Custom = 3 };
}  // namespace ComputeEffectKind

// [SECTION] Transport and track ----------------------------------------------

// Play state, clock and tempo. The project stores only `bpm` (top-level "bpm").
struct TransportState {
    int state = 0;              // 0 stopped, 1 playing, 2 paused
    double time = 0.0;          // transport time in seconds
    double lastClock = 0.0;     // clock reading at the previous playback update
    bool manualClock = false;   // `time` is set from outside instead of advancing
    bool beatClockHold = false; // the IDE's frame loop leaves its beat clock alone
    float bpm = 140.0f;         // tempo in beats per minute
};

// One event of the track, fired when playback reaches row `id`.
struct TrackEntry {
    int id = 0;                // the row (beat) at which the event fires
    int scene = -1;            // scene to switch to; -1 holds the current scene
    std::string transStem;     // transition into `scene` ("crossfade", ...); empty: a cut
    std::string transPath;     // second text of the transition, stored only when set
    float dur = 1.0f;          // transition duration in beats
    float offset = 0.0f;       // beats added to the scene's local clock when it starts here
    int music = -1;            // clip to start as music; -1 leaves the music playing
    int oneshot = -1;          // clip to fire as a one-shot; -1 none
    bool fullEntry = true;     // false for entries read from the compact track
    bool stop = false;         // the track stops at this row
};

// The demo's single track: one row per beat, four rows to a bar.
struct Track {
    std::string name = "Untitled Track";
    float bpm = 120.0f;
    int len = 128;                  // number of rows
    std::vector<TrackEntry> rows;   // several entries may share a row
    int currentRow = 0;             // playback: row reached by the transport
    int lastRow = -1;               // playback: last row whose events fired (-1: none)
};

// A stored path for which the loader found no file (runtime): the text the
// project file held and the path the loader made of it. A save stores the text
// back unchanged while the record still holds that path.
struct UnresolvedPath {
    std::string stored;
    std::string resolved;
};

// An entry of the audio library.
struct AudioClip {
    std::string name;
    std::string path;      // resolved to an absolute path on loading
    int type = 0;          // 0 music ("Music"), 1 one-shot ("OneShot")
    float bpm = 120.0f;    // tempo of a music clip; above 0 it drives playback
    UnresolvedPath unresolvedPath{};  // runtime: `path` when no file was found for it
};

// [SECTION] Scene and its chains ---------------------------------------------

// One input channel of a scene.
struct ChannelBinding {
    int channel = 0;                        // iChannel0 .. iChannel7
    bool enabled = false;
    int bindType = ChannelBindType::Scene;  // another scene's output or an image file
    int sourceIndex = -1;                   // scene binding: the source scene; -1 none
    std::string path;                       // file binding: the image file
    ComRef<ID3D12Resource> texture;         // runtime: decoded image (IDE only)
    bool textureLoaded = false;             // runtime: `texture` holds the image of `path`
    int type = TextureType::Texture2D;      // texture shape the shader declares
    UnresolvedPath unresolvedPath{};        // runtime: `path` when no file was found for it
};

// One pixel post effect of a scene's chain.
struct PostFxPass {
    std::string name;
    std::string code;                       // HLSL source of the pixel function
    std::string codePath;                   // stored path of the file holding the source
    bool enabled = true;
    bool needsCompile = true;               // runtime: source changed since the last compile
    std::string lastCompiledSource;         // runtime: source of the last successful compile
    std::string precompiled;                // compiled blob set by the build pipeline
    ComRef<ID3D12PipelineState> pipelineState;
    std::uint64_t compiledSize = 0;
    int historyIndex = 0;                   // ring position of the newest history frame
    bool historyReady = false;
    std::vector<ComRef<ID3D12Resource>> history;  // 4 frames when in use
    bool codeUnread = false;                // runtime: `codePath` was set but its file could not
                                            // be read, so `code` is not the file's text and the
                                            // file must not be overwritten from it
    UnresolvedPath unresolvedPrecompiled;   // runtime: `precompiled` when no file was found for it

    PostFxPass() = default;
    PostFxPass(std::string name, std::string code);
};

// One compute effect of a scene's compute chain.
struct ComputeEffect {
    std::string name;
    std::string code;                       // HLSL compute source (always inline)
    std::string codePath;                   // kept and saved; never read
    std::string precompiled;
    int type = ComputeEffectKind::Custom;
    bool enabled = true;
    bool needsCompile = true;
    std::string lastCompiledSource;
    float param0 = 0.0f;
    float param1 = 0.0f;
    float param2 = 0.0f;
    float param3 = 0.0f;
    std::uint32_t threadGroupX = 8;
    std::uint32_t threadGroupY = 8;
    std::uint32_t threadGroupZ = 1;         // dispatches always use one group in Z
    std::string entryPoint = "main";
    ComRef<ID3D12PipelineState> pipelineState;
    std::uint64_t compiledSize = 0;
    int historyIndex = 0;
    bool historyReady = false;
    std::vector<ComRef<ID3D12Resource>> history;  // min(historyCount, 8) frames
    int historyCount = 0;                   // previous output frames the effect reads
};

// One scene: a pixel shader drawing a full-screen image, with its inputs,
// post effects and compute effects.
struct Scene {
    std::string name;
    std::string description;
    std::string code;                       // HLSL source of the pixel function
    std::string codePath;                   // stored path of the file holding the source
    std::vector<ChannelBinding> bindings;
    int outputType = TextureType::Texture2D;
    std::vector<PostFxPass> postfx;
    std::vector<ComputeEffect> compute;
    ComRef<ID3D12Resource> renderTarget;
    ComRef<ID3D12DescriptorHeap> srvHeap;
    ComRef<ID3D12DescriptorHeap> rtvHeap;
    ComRef<ID3D12PipelineState> pipelineState;
    std::uint64_t compiledSize = 0;
    bool rendered = false;
    bool needsCompile = true;
    ComRef<ID3D12Resource> postTargetA;
    ComRef<ID3D12Resource> postTargetB;
    ComRef<ID3D12DescriptorHeap> postSrvHeap;
    ComRef<ID3D12DescriptorHeap> postRtvHeap;
    bool postChainRan = false;
    std::string precompiled;                // compiled blob set by the build pipeline
    bool codeUnread = false;                // runtime: as for PostFxPass::codeUnread
    UnresolvedPath unresolvedPrecompiled;   // runtime: `precompiled` when no file was found for it

    Scene() = default;
    Scene(std::string name, std::string code);
};

// [SECTION] Project ------------------------------------------------------------

// The open project: what project.json carries, plus the runtime state above.
struct Project {
    std::vector<Scene> scenes;
    std::vector<AudioClip> audio;
    Track track;
    TransportState transport;
    std::uint8_t renderAspect = RenderAspect::Wide16x9;
    std::uint8_t fullscreenRenderResolution = FullscreenRenderResolution::Full;
    std::string demoTitle;
    std::string demoAuthor;
    std::string demoDescription;
};

// [SECTION] Helpers -------------------------------------------------------------

// `path` with every backslash replaced by a forward slash; nothing else changes.
std::string ToForwardSlashes(std::string path);
