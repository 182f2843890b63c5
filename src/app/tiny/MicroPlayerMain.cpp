// MicroPlayerMain.cpp: the micro player from its pack to the run loop.
#include "MicroPlayerMain.h"

#include "MicroPack.h"

#include "platform/MessageBox.h"
#include "runtime/AssetPack.h"
#include "runtime/PlayerApp.h"

#include <iostream>


namespace {

// The diagnostic switches of the build's initial cache, 0 or 1 when the
// standalone project compiles this; off elsewhere.
#if defined(QUORVALIN_TINY_TRACE) && QUORVALIN_TINY_TRACE
constexpr bool kTrace = true;
#else
constexpr bool kTrace = false;
#endif
#if defined(QUORVALIN_COMPACT_TRACK_DEBUG) && QUORVALIN_COMPACT_TRACK_DEBUG
constexpr bool kTrackDebug = true;
#else
constexpr bool kTrackDebug = false;
#endif

}  // namespace

int RunMicroPlayer(const std::vector<std::string>& arguments) {
    AssetPack& pack = AssetPack::Instance();
    ByteVector playable;
    std::string error = "no pack found on the executable.";
    std::vector<std::string> notes;
    const bool detected = pack.Detect();
    const bool playableMade =
        detected && PlayablePackFromMicro(pack, playable, error, kTrace || kTrackDebug ? &notes : nullptr);
    // Trace: what was read; compact-track debug: the rows too.
    for (std::size_t i = 0; i < notes.size() && (kTrackDebug || i == 0); ++i) {
        std::cout << notes[i] << '\n';
    }
    if (!playableMade) {
        platform::ShowMessageBox("Quorvalin Micro Player", "This demo cannot start: " + error);
        return 1;
    }
    pack.UseBytes(std::move(playable));
    return RunPlayerApp(ParsePlayerOptions(arguments));
}
