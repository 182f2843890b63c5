// The temp log: created on first use, one line per call, silent on failure.
#include "core/TempLog.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::ReadFile;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

namespace {

TEST(TempLog, CreatesTheFileAndAppendsWholeLines) {
    TempFolder dir;
    ScopedEnvironment tmp("TMPDIR", PathToUtf8(dir.path()));
    AppendLogLine("first");
    AppendLogLine("second\n");
    AppendLogLine("");
    EXPECT_EQ(ReadFile(dir / "quorvalin_log.txt"), "first\nsecond\n\n\n");
}

TEST(TempLog, UnwritableFolderWritesNothingAndReturns) {
    TempFolder dir;
    testing_support::WriteFile(dir / "file", "x");
    ScopedEnvironment tmp("TMPDIR", PathToUtf8(dir / "file"));  // a file, not a folder
    AppendLogLine("lost");
    EXPECT_EQ(ReadFile(dir / "file"), "x");
}

}  // namespace
