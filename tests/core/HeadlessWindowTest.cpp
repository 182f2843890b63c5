// The Linux headless window: the script turns into messages after the right
// number of frames, the product's own size changes reach its handler as
// WM_SIZE would, and posted input is dispatched one message per pump.
#include "platform/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <chrono>

#include <vector>

namespace {

namespace hw = platform::headless_window;
using platform::WindowEvent;
using platform::WindowEventKind;

class HeadlessWindowTest : public ::testing::Test {
protected:
    // Reset before each test so no script, queued message or window state left by an earlier test
    // is seen here.
    void SetUp() override { hw::Reset(); }
    // Destroys whatever window the test left in `window` before resetting. A test whose window was
    // already destroyed sets `window` to nullptr first.
    void TearDown() override {
        platform::DestroyAppWindow(window);
        hw::Reset();
    }

    void Create(platform::WindowFrame frame, int width, int height) {
        platform::WindowCreation creation;
        creation.className = "TestWindow";
        creation.title = "title";
        creation.frame = frame;
        creation.width = width;
        creation.height = height;
        // The handler records every event it receives, in order, and returns true. Tests read
        // `events` to see what reached the product's handler.
        window = platform::CreateAppWindow(creation, [this](const WindowEvent& event) {
            events.push_back(event);
            return true;
        });
        ASSERT_NE(window, nullptr);
    }

    // Pumps until the queue is empty; returns the messages taken.
    std::vector<platform::PumpedMessage> Drain() {
        std::vector<platform::PumpedMessage> taken;
        platform::PumpedMessage message;
        // A quit message still counts as taken: the close test gets three messages, the last being
        // the quit.
        while (platform::PumpMessage(message)) {
            taken.push_back(message);
        }
        return taken;
    }

    platform::AppWindow* window = nullptr;
    std::vector<WindowEvent> events;
};

TEST_F(HeadlessWindowTest, ScriptItemsArriveAfterTheirFrameCount) {
    Create(platform::WindowFrame::Overlapped, 1280, 720);
    // Items run in order of their frame counts, not their written order: Escape is written first
    // but arrives last. Spaces around an item are allowed. `hold=alt` sends no message of its own;
    // it only marks Alt as held for later items.
    EXPECT_TRUE(hw::SetScript("3:key=escape; 1:hold=alt ;1:syskey=return;2:size=640x480"));
    std::vector<int> framesAtMessage;
    for (int turn = 0; turn < 10; ++turn) {
        platform::PumpedMessage message;
        if (platform::PumpMessage(message)) {
            // Reads the frame count right after the pump that returned this message.
            framesAtMessage.push_back(static_cast<int>(hw::Inspect().framesRun));
            if (message.escapeKeyDown) {
                break;
            }
        }
    }
    // syskey after 1 frame, the resize after 2, Escape after 3.
    EXPECT_EQ(framesAtMessage, (std::vector<int>{1, 2, 3}));
    // Three events for four items, because hold=alt reaches no handler. Its effect shows in the
    // syskey's altHeld and in IsKeyHeld below.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, WindowEventKind::SysKeyDown);
    EXPECT_EQ(events[0].key, platform::kKeyReturn);
    EXPECT_TRUE(events[0].altHeld);
    EXPECT_EQ(events[1].kind, WindowEventKind::Resized);
    EXPECT_EQ(events[1].width, 640u);
    EXPECT_EQ(events[1].height, 480u);
    EXPECT_EQ(events[2].kind, WindowEventKind::KeyDown);
    EXPECT_TRUE(platform::IsKeyHeld(platform::kKeyAlt));
    // The size item also changes the inspected client width, not only the event sent to the
    // handler.
    EXPECT_EQ(hw::Inspect().window.clientWidth, 640);
}

// A timed item arrives on the first pump after its time, however many
// frames ran before; frame items keep their own count.
TEST_F(HeadlessWindowTest, TimedScriptItemsArriveOnceTheirTimeHasPassed) {
    Create(platform::WindowFrame::Popup, 100, 100);
    const auto read = std::chrono::steady_clock::now();
    EXPECT_TRUE(hw::SetScript("0.2s:key=escape;2:key=a"));
    std::vector<int> keys;
    // The 30-second bound only stops a hung loop; the loop normally ends at Escape.
    while (std::chrono::steady_clock::now() - read < std::chrono::seconds(30)) {
        platform::PumpedMessage message;
        if (platform::PumpMessage(message)) {
            // events.back() is the event that this pump dispatched. The frame item 2:key=a arrives
            // first and comes through as 'A', then Escape once 0.2 s has passed.
            keys.push_back(events.back().key);
            if (message.escapeKeyDown) {
                EXPECT_GE(std::chrono::steady_clock::now() - read, std::chrono::milliseconds(200));
                break;
            }
        }
    }
    EXPECT_EQ(keys, (std::vector<int>{'A', platform::kKeyEscape}));
}

TEST_F(HeadlessWindowTest, MalformedScriptItemsAreSkipped) {
    Create(platform::WindowFrame::Popup, 100, 100);
    // Each of the first seven items breaks a rule: a count that is not a number, a bare 's', a
    // negative time, a bad time suffix, an unknown key name, a zero width, an unknown action. So
    // SetScript returns false, but the last item, a hex key code, still takes effect.
    EXPECT_FALSE(hw::SetScript("x:key=escape;s:key=a;-1s:key=a;1.5xs:key=a;1:key=nokey;1:size=0x5;2:frobnicate;0:key=0x44"));
    const auto taken = Drain();
    ASSERT_EQ(events.size(), 1u);  // only the last item survived
    EXPECT_EQ(events[0].key, 0x44);
}

TEST_F(HeadlessWindowTest, ClientAreaFollowsTheFrameAndSizeChangesReachTheHandler) {
    Create(platform::WindowFrame::Overlapped, 1280, 720);
    // An overlapped frame's client area is 16 narrower and 39 shorter than the window size asked
    // for: 1280x720 gives 1264x681.
    EXPECT_EQ(hw::Inspect().window.clientWidth, 1280 - 16);
    EXPECT_EQ(hw::Inspect().window.clientHeight, 720 - 39);

    platform::ResizeClientArea(window, 800, 450);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].width, 800u);
    EXPECT_EQ(events[0].height, 450u);
    const platform::WindowRect rect = platform::GetWindowRectangle(window);
    // The reverse direction: a client area of 800x450 gives an overlapped window of 816x489.
    EXPECT_EQ(rect.Width(), 816);
    EXPECT_EQ(rect.Height(), 489);

    // Same client size: no event, as Windows sends no WM_SIZE then.
    platform::SetWindowFrame(window, platform::WindowFrame::Overlapped, false, 5, 5, 816, 489);
    EXPECT_EQ(events.size(), 1u);
    // A popup frame adds nothing to the window size, so 1920x1080 gives a client width of 1920.
    // That differs from 800, so an event is sent and the topmost flag is recorded.
    platform::SetWindowFrame(window, platform::WindowFrame::Popup, true, 0, 0, 1920, 1080);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].width, 1920u);
    EXPECT_TRUE(hw::Inspect().window.topmost);
}

TEST_F(HeadlessWindowTest, QuitAndCloseGoThroughTheQueue) {
    Create(platform::WindowFrame::Popup, 100, 100);
    // Negative coordinates pass through unchanged to the event's x.
    hw::PostMouseMove(-3, 7);
    hw::PostClose();
    platform::PostQuit(5);
    const auto taken = Drain();
    // Mouse move, close and quit each come out as one message. Only the first two reach the
    // handler, the close arriving as Destroyed.
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_TRUE(taken[2].quit);
    EXPECT_EQ(taken[2].exitCode, 5);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].x, -3);
    EXPECT_EQ(events[1].kind, WindowEventKind::Destroyed);
    EXPECT_FALSE(hw::Inspect().window.exists);
    window = nullptr;  // destroyed by the close
}

}  // namespace
