// The Linux stand-ins of the IDE's dialogs, registry and window: scripted
// answers in order per kind with their standard-error lines, registry values
// as files with Windows' size limit, the window's messages and icon pixels.
#include "platform/Dialogs.h"
#include "platform/HeadlessWindow.h"
#include "platform/IdeWindow.h"
#include "platform/Registry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

TEST(HeadlessDialogs, AnswerInOrderPerKindAndSayWhatWasAsked) {
    // Answers queue per kind, and each call takes the next answer of its own kind; a call with
    // none left gets no or a cancel.
    platform::headless_dialogs::SetAnswers("folder=/w1;question=yes;save=/p/a.json;folder=/w2;open=");
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::BrowseForFolder(HWND{}, "Pick", "/start"), "/w1");
    EXPECT_TRUE(platform::AskYesNo(HWND{}, "Save?", "Save changes?"));
    // The only question answer was used above, so this question gets no.
    EXPECT_FALSE(platform::AskYesNo(HWND{}, "Again?", "Really?"));
    EXPECT_EQ(platform::SaveFileDialog(HWND{}, {"Project (*.json)", "*.json", "json", "MyDemo", ""}), "/p/a.json");
    EXPECT_EQ(platform::BrowseForFolder(HWND{}, "Pick", ""), "/w2");
    // Both folder answers are used, so the third folder call is a cancel.
    EXPECT_EQ(platform::BrowseForFolder(HWND{}, "Pick", ""), std::nullopt);
    EXPECT_EQ(platform::OpenFileDialog(HWND{}, {}), std::nullopt);  // an empty answer cancels
    // A shell open takes no scripted answer but is still logged and recorded.
    EXPECT_TRUE(platform::ShellOpen("/p/out"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dialog folder -> /w1\n"
              "question [Save?] Save changes? -> yes\n"
              "question [Again?] Really? -> no\n"
              "dialog save -> /p/a.json\n"
              "dialog folder -> /w2\n"
              "dialog folder -> cancelled\n"
              "dialog open -> cancelled\n"
              "shell open /p/out\n");
    // All eight calls are recorded, including the shell call; the save call keeps the name from
    // its dialog description.
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].caption, "Pick");
    EXPECT_EQ(calls[0].text, "/start");
    EXPECT_EQ(calls[3].text, "MyDemo");
    // Clears the script so no answer carries into later tests.
    platform::headless_dialogs::SetAnswers("");
}

TEST(HeadlessRegistry, ValuesAreFilesAndLongOnesCannotBeRead) {
    TempFolder folder;
    // Registry values live under this folder for the rest of the test.
    ScopedEnvironment root("QUORVALIN_HEADLESS_REGISTRY", folder.path().string());
    EXPECT_EQ(platform::ReadUserRegistryString("Software\\Quorvalin", "WorkspaceFolder"), std::nullopt);
    ASSERT_TRUE(platform::WriteUserRegistryString("Software\\Quorvalin", "WorkspaceFolder", "/w/ü"));
    // The key's backslashes become folders under HKCU, and the file holds the value's bytes as
    // written, UTF-8 included.
    EXPECT_EQ(testing_support::ReadFile(folder / "HKCU/Software/Quorvalin/WorkspaceFolder"), "/w/ü");
    EXPECT_EQ(platform::ReadUserRegistryString("Software\\Quorvalin", "WorkspaceFolder"), "/w/ü");
    // Each write succeeds, but only a value shorter than 1024 characters reads back: 1023 does,
    // while 1024 and 5000 do not.
    for (std::size_t length : {1023u, 1024u, 5000u}) {
        ASSERT_TRUE(platform::WriteUserRegistryString("Software\\Quorvalin", "Long", std::string(length, 'a')));
        EXPECT_EQ(platform::ReadUserRegistryString("Software\\Quorvalin", "Long").has_value(), length < 1024)
            << length;
    }
    // A name containing .. is refused, so no value can be written outside its key's folder.
    EXPECT_FALSE(platform::WriteUserRegistryString("Software\\Quorvalin", "../escape", "x"));
}

// Record appends each message here in arrival order; as a free function it has no other place to
// keep them.
std::vector<std::pair<unsigned, platform::MessageLParam>> received;

platform::MessageResult Record(HWND, unsigned message, platform::MessageWParam, platform::MessageLParam lParam) {
    received.emplace_back(message, lParam);
    return 0;
}

TEST(HeadlessIdeWindow, EventsReachTheProcedureAsWin32Messages) {
    platform::headless_window::Reset();
    received.clear();
    ASSERT_TRUE(platform::RegisterProgramWindowClass("TestClass", Record, nullptr, nullptr));
    const HWND window = platform::CreatePopupProgramWindow("TestClass", "T", {0, 0, 1920, 1080});
    ASSERT_NE(window, HWND{});
    // Only one window can exist at a time, so a second creation fails.
    EXPECT_EQ(platform::CreatePopupProgramWindow("TestClass", "T", {0, 0, 10, 10}), HWND{});  // one window
    platform::headless_window::PostResize(800, 600);
    platform::headless_window::PostMouseMove(-3, 7);
    platform::headless_window::PostClose();
    platform::PumpedMessage message;
    // Runs until the queue is empty, delivering the three posted events.
    while (platform::PumpMessage(message)) {
    }
    using namespace platform::wm;
    ASSERT_EQ(received.size(), 3u);
    // Height goes in the high 16 bits and width in the low 16 bits: (600 << 16) | 800 = 39322400.
    EXPECT_EQ(received[0], (std::pair<unsigned, platform::MessageLParam>{kSize, (600 << 16) | 800}));
    EXPECT_EQ(received[1].first, kMouseMove);
    // The low 16 bits hold x as a signed value, so -3 travels as 0xFFFD and reads back as -3.
    EXPECT_EQ(static_cast<std::int16_t>(received[1].second & 0xFFFF), -3);
    // The close reaches the procedure as a destroy message, and the window is gone afterwards.
    EXPECT_EQ(received[2].first, kDestroy);
    EXPECT_FALSE(platform::headless_window::Inspect().window.exists);
    platform::headless_window::Reset();
}

TEST(HeadlessIdeWindow, IconPixelsComeFromTheIcoFilesOwn32BitImage) {
    TempFolder folder;
    // One 32 x 32 32-bit image: header, bottom-up BGRA rows, AND mask.
    std::string ico("\0\0\1\0\1\0", 6);
    // 40 + 32 * 32 * 4 + 32 * 4 = 40 + 4096 + 128 = 4264 bytes: the header, the pixels, then the
    // mask.
    const std::uint32_t imageSize = 40 + 32 * 32 * 4 + 32 * 4;
    auto put32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    ico += std::string("\x20\x20\0\0\1\0\x20\0", 8);
    put32(ico, imageSize);
    // The bytes written so far total 6 + 8 + 4 + 4 = 22, so the image appended after them starts
    // at offset 22.
    put32(ico, 22);
    std::string image(imageSize, '\0');
    image[0] = 40;
    image[4] = 32;
    image[8] = 64;
    image[12] = 1;
    image[14] = 32;
    // Bottom row (last in the picture) first: its first pixel is blue 10, green 20, red 30, alpha 40.
    image[40] = 10;
    image[41] = 20;
    image[42] = 30;
    image[43] = 40;
    testing_support::WriteFile(folder / "a.ico", ico + image);
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(platform::DrawIconFilePixels(folder / "a.ico", width, height, rgba));
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    // Row 31 starts at 31 * 32 * 4 = 3968 in the top-down RGBA output; the file's first stored row
    // lands there, with blue and red swapped.
    const std::size_t lastRow = 31 * 32 * 4;
    EXPECT_EQ((std::vector<std::uint8_t>(rgba.begin() + lastRow, rgba.begin() + lastRow + 4)),
              (std::vector<std::uint8_t>{30, 20, 10, 40}));
    // A 10-byte file, cut off before the image size and offset, fails both the pixel read and the
    // icon load, while the whole file loads.
    testing_support::WriteFile(folder / "short.ico", ico.substr(0, 10));
    EXPECT_FALSE(platform::DrawIconFilePixels(folder / "short.ico", width, height, rgba));
    EXPECT_EQ(platform::LoadIconFile(folder / "short.ico", 32, 32), nullptr);
    EXPECT_NE(platform::LoadIconFile(folder / "a.ico", 32, 32), nullptr);
}

}  // namespace
