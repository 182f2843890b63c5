// MicroPlayerMain.cpp: the micro player from its pack to the run loop.
#include "MicroPlayerMain.h"

#include "MicroPack.h"

#include "runtime/AssetPack.h"
#include "runtime/PlayerApp.h"

#include <iostream>

int RunMicroPlayer(const std::vector<std::string>& arguments) {
    AssetPack& pack = AssetPack::Instance();
    ByteVector playable;
    std::string error = "no pack found on the executable.";
    if (!pack.Detect() || !PlayablePackFromMicro(pack, playable, error)) {
        std::cerr << "MicroPlayer: " << error << '\n';
        return 1;
    }
    pack.UseBytes(std::move(playable));
    return RunPlayerApp(ParsePlayerOptions(arguments));
}
