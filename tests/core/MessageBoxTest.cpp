// The message box on POSIX hosts: one line on standard error.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, WritesOneLineWithCaptionAndText) {
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("Initialization Error", "Failed to initialize D3D12 Device");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "message box [Initialization Error] Failed to initialize D3D12 Device\n");
}
