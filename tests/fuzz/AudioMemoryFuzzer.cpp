// AudioMemoryFuzzer.cpp: libFuzzer's entry into the audio player's memory
// load. Each input is handed to AudioPlayer::LoadFromMemory as the player
// hands it a pack entry; what loads is played, sought into, sought past its
// end and stopped on an engine without a device, mixed by hand, so that the
// decoder reads the stream as the audio thread would.
#include "audio/AudioPlayer.h"
#include "support/ManualAudio.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace std::chrono_literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static manual_audio::ManualAudio audio(48000);
    static AudioPlayer player;
    if (!player.Init()) {
        std::abort();  // a deviceless engine always starts
    }
    if (player.LoadFromMemory(data, size)) {
        player.Play();
        audio.Advance(1s);
        player.SeekSeconds(0.5f);
        audio.Advance(250ms);
        player.SeekSeconds(1.0e6f);
        audio.Advance(50ms);
        player.Stop();
    }
    return 0;
}
