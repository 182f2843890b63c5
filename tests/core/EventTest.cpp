// Platform events: a signal is never lost, wakes a waiter on another thread,
// and null handles are refused instead of dereferenced.
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Event, SignalBeforeWaitIsKept) {
    platform::EventHandle event = platform::CreateAutoResetEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(platform::SignalEvent(event));
    EXPECT_TRUE(platform::WaitForEvent(event));  // returns at once
    platform::CloseEvent(event);
}

TEST(Event, WakesAWaiterOnAnotherThread) {
    platform::EventHandle request = platform::CreateAutoResetEvent();
    platform::EventHandle reply = platform::CreateAutoResetEvent();
    bool woke = false;
    std::thread waiter([&] {
        woke = platform::WaitForEvent(request);
        platform::SignalEvent(reply);
    });
    platform::SignalEvent(request);
    EXPECT_TRUE(platform::WaitForEvent(reply));
    waiter.join();
    EXPECT_TRUE(woke);
    platform::CloseEvent(request);
    platform::CloseEvent(reply);
}

TEST(Event, NullHandlesAreRefused) {
    EXPECT_FALSE(platform::WaitForEvent(nullptr));
    EXPECT_FALSE(platform::SignalEvent(nullptr));
    platform::CloseEvent(nullptr);
}

}  // namespace
