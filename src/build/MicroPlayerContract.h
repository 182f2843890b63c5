// MicroPlayerContract.h: what the build pipeline fixes of the micro player,
// the small 32-bit player that Micro-Demo and size-budgeted builds produce.
//
// Its CMake target and source folder, the cache options it honours, the
// entries packed onto it and the interface of its shader modules, as named
// constants for the steps that build, feed and pack it. The player's inner
// working is not described here.
#pragma once

#include <cstdint>

namespace micro_player {

// [SECTION] Build
// The CMake target in the player's source tree, and where its sources lie
// relative to that tree's root ('/'-separated).
inline constexpr char kTargetName[] = "QuorvalinMicroPlayer";
inline constexpr char kSourceFolder[] = "src/app/tiny";

// Initial-cache options the player's CMake project honours for it.
inline constexpr char kOptionBuildMicroPlayer[] = "QUORVALIN_BUILD_MICRO_PLAYER";  // ON
inline constexpr char kOptionTinyPlayer[] = "QUORVALIN_TINY_PLAYER";              // ON
inline constexpr char kOptionRuntimeCompile[] = "QUORVALIN_TINY_RUNTIME_COMPILE"; // OFF
inline constexpr char kOptionDebugLog[] = "QUORVALIN_RUNTIME_DEBUG_LOG";
inline constexpr char kOptionTrace[] = "QUORVALIN_TINY_TRACE";
inline constexpr char kOptionDevOverlay[] = "QUORVALIN_TINY_DEV_OVERLAY";
inline constexpr char kOptionCompactTrackDebug[] = "QUORVALIN_COMPACT_TRACK_DEBUG";
inline constexpr char kOptionStaticRuntime[] = "QUORVALIN_STATIC_RUNTIME";  // OFF: dynamic C runtime
inline constexpr char kOptionUseCrinkler[] = "QUORVALIN_USE_CRINKLER";

// [SECTION] Packed data
// Entries of the pack on the micro player (no "project.json"; each entry is
// compressed when that makes it smaller).
inline constexpr char kVertexShaderEntry[] = "assets/shaders/vertex.cso";
inline constexpr char kUbershaderEntry[] = "assets/shaders/ubershader.bin";
inline constexpr char kCompactTrackEntry[] = "assets/track.bin";
inline constexpr char kAudioEntryPrefix[] = "assets/audio/";
inline constexpr char kTextureEntryPrefix[] = "assets/textures/";

// [SECTION] Shader modules
// Each module of the ubershader is one pixel shader compiled with this entry
// and profile; the compact track refers to modules by 16-bit id.
inline constexpr char kModuleEntryPoint[] = "PSMain";
inline constexpr char kModuleProfile[] = "ps_6_0";
inline constexpr std::uint16_t kNoModule = 0xFFFF;

// Every module reads the shader constants and its inputs as iChannel0 to
// iChannel7 (samplers iSampler0 to iSampler7); a transition reads the
// outgoing scene from channel 0 and the incoming one from channel 1.
inline constexpr int kChannelCount = 8;
inline constexpr char kChannelPrefix[] = "iChannel";
inline constexpr char kSamplerPrefix[] = "iSampler";
inline constexpr int kTransitionFromChannel = 0;
inline constexpr int kTransitionToChannel = 1;

}  // namespace micro_player
