// The named mutex: the first creator holds it, a second creation sees it
// taken (also from another process), and closing the first frees the name.
#include "platform/NamedMutex.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(NamedMutex, SecondCreationSeesTheNameTakenUntilTheFirstCloses) {
    testing_support::TempFolder folder;  // lock files go here, and with it
    testing_support::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", folder.path().string());
    const std::string name = "Local\\QuorvalinTestMutex";
    const platform::NamedMutex first = platform::CreateNamedMutex(name);
    ASSERT_NE(first.handle, 0);
    EXPECT_FALSE(first.alreadyExisted);

    const platform::NamedMutex second = platform::CreateNamedMutex(name);
    ASSERT_NE(second.handle, 0);
    EXPECT_TRUE(second.alreadyExisted);
    platform::CloseNamedMutex(second.handle);

    // Another process sees it taken as well.
    const pid_t child = ::fork();
    if (child == 0) {
        const platform::NamedMutex other = platform::CreateNamedMutex(name);
        ::_exit(other.handle != 0 && other.alreadyExisted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    platform::CloseNamedMutex(first.handle);
    const platform::NamedMutex again = platform::CreateNamedMutex(name);
    EXPECT_FALSE(again.alreadyExisted);
    platform::CloseNamedMutex(again.handle);
}

}  // namespace
