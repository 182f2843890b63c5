// MicroPlayerMain.cpp: the micro player from its pack to the run loop.
#include "MicroPlayerMain.h"

#include "MicroPack.h"

#include "platform/MessageBox.h"
#include "runtime/AssetPack.h"
#include "runtime/PlayerApp.h"


int RunMicroPlayer(const std::vector<std::string>& arguments) {
    AssetPack& pack = AssetPack::Instance();
    ByteVector playable;
    std::string error = "no pack found on the executable.";
    if (!pack.Detect() || !PlayablePackFromMicro(pack, playable, error)) {
        platform::ShowMessageBox("Quorvalin Micro Player", "This demo cannot start: " + error);
        return 1;
    }
    pack.UseBytes(std::move(playable));
    return RunPlayerApp(ParsePlayerOptions(arguments));
}
