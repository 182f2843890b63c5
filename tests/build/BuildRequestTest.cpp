// The build's choices, request and result defaults, the derived build profile
// with its CMake build folder, and the build time stamp.
#include "build/BuildProfile.h"
#include "build/BuildRequest.h"
#include "build/BuildTimestamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Integers outside each enum's listed values are cast in to check the fallback of the three
// lookups. Targets 5 and -1 come back as "Self-Contained Demo", modes 2 and -1 as "Release", and
// sizes 6, 7, -1 and INT32_MIN as "None" with a zero budget.
TEST(BuildChoices, NamesAndBudgetsIncludingValuesOutsideTheLists) {
    struct TargetCase { std::int32_t value; const char* name; };
    for (const TargetCase& c : {TargetCase{0, "Packaged Demo"}, TargetCase{1, "Self-Contained Demo"},
                                TargetCase{2, "Self-Contained Screensaver"}, TargetCase{3, "Micro-Demo"},
                                TargetCase{5, "Self-Contained Demo"}, TargetCase{-1, "Self-Contained Demo"}}) {
        // The integer is streamed only into the failure message, so a failing row says which value
        // it came from.
        EXPECT_STREQ(BuildTargetName(static_cast<BuildTarget>(c.value)), c.name) << "target " << c.value;
    }
    struct ModeCase { std::int32_t value; const char* name; };
    for (const ModeCase& c : {ModeCase{0, "Release"}, ModeCase{1, "Release Crinkled"}, ModeCase{2, "Release"},
                              ModeCase{-1, "Release"}}) {
        EXPECT_STREQ(BuildModeName(static_cast<BuildMode>(c.value)), c.name) << "mode " << c.value;
    }
    // Listed sizes pair a name with K times 1024 bytes, so "128K" gives 131072. Name and budget
    // are checked in the same row, so the two lookups cannot drift apart for one value.
    struct SizeCase { std::int32_t value; const char* name; std::int32_t bytes; };
    for (const SizeCase& c : {SizeCase{0, "None", 0}, SizeCase{1, "64K", 65536}, SizeCase{2, "128K", 131072},
                              SizeCase{3, "256K", 262144}, SizeCase{4, "512K", 524288},
                              SizeCase{5, "1024K", 1048576}, SizeCase{6, "None", 0}, SizeCase{7, "None", 0},
                              SizeCase{-1, "None", 0}, SizeCase{INT32_MIN, "None", 0}}) {
        const auto size = static_cast<SizeTarget>(c.value);
        EXPECT_STREQ(SizeTargetName(size), c.name) << "size " << c.value;
        EXPECT_EQ(SizeTargetBytes(size), c.bytes) << "size " << c.value;
    }
}

// The defaults are a Self-Contained Demo in Release with no size budget, every path and entrypoint
// list empty, and all four debug or developer flags off.
TEST(BuildChoices, DefaultRequestAndResult) {
    const BuildOptions options;
    EXPECT_EQ(options.target, BuildTarget::SelfContainedDemo);
    EXPECT_EQ(options.mode, BuildMode::Release);
    EXPECT_EQ(options.sizeTarget, SizeTarget::None);
    EXPECT_TRUE(options.appRoot.empty() && options.projectPath.empty() && options.outputPath.empty() &&
                options.cleanSolutionRoot.empty() && options.keepEntrypoints.empty());
    EXPECT_FALSE(options.restrictedCompactTrack || options.runtimeDebugLog || options.compactTrackDebugLog ||
                 options.microDeveloperBuild);

    // A default result reports failure but counts its size target as hit, with zero artifact size,
    // zero budget and no message.
    const BuildResult result;
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.sizeTargetHit);
    EXPECT_EQ(result.finalArtifactSize, 0);
    EXPECT_EQ(result.budgetBytes, 0);
    EXPECT_TRUE(result.sizeTargetMessage.empty());
}

// Each row holds the request inputs, which are cast into BuildOptions, and the two tool-discovery
// flags, followed by the expected profile. x86, budgetProfile and staticRuntime have no columns:
// the loop checks them against micro. useNinja has none either and is checked against useCrinkler.
struct ProfileCase {
    const char* what;
    std::int32_t target;
    std::int32_t mode;
    std::int32_t size;
    bool microDeveloperBuild;
    bool ninjaFound;
    bool crinklerFound;
    // expected
    bool micro;
    bool budgeted;
    bool screensaverWrapper;
    bool microDeveloper;
    bool useCrinkler;
    const char* runtimeTarget;
    const char* extension;
    const char* folder;
};

// Worked rows: target 2 with size 1 becomes a budgeted micro ".exe" and loses the screensaver
// wrapper. Target 3 in mode 1 gets Crinkler, Ninja and the ninja folder only when both tools are
// found. The developer flag changes the micro folder name unless Crinkler is in use, and it does
// nothing for the full player. Mode 9 behaves as Release, and target 5 with size 7 as the
// unbudgeted full player.
TEST(BuildProfile, DerivedFromRequestAndTools) {
    const ProfileCase cases[] = {
        {"default full player", 1, 0, 0, false, true, true,
         false, false, false, false, false, "QuorvalinPlayer", ".exe", "build_selfcontained_vs2022_release"},
        {"packaged demo", 0, 0, 0, false, false, false,
         false, false, false, false, false, "QuorvalinPlayer", ".exe", "build_selfcontained_vs2022_release"},
        {"screen saver", 2, 0, 0, false, false, false,
         false, false, true, false, false, "QuorvalinScreenSaver", ".scr", "build_selfcontained_vs2022_release"},
        {"screen saver with a budget is a micro .exe", 2, 0, 1, false, false, false,
         true, true, false, false, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_x86"},
        {"packaged demo with a budget", 0, 0, 2, false, false, false,
         true, true, false, false, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_x86"},
        {"micro demo without a budget", 3, 0, 0, false, false, false,
         true, false, false, false, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_x86"},
        {"micro developer", 3, 0, 0, true, false, false,
         true, false, false, true, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_dev_x86"},
        {"developer flag ignored for the full player", 1, 0, 0, true, false, false,
         false, false, false, false, false, "QuorvalinPlayer", ".exe", "build_selfcontained_vs2022_release"},
        {"crinkled micro with both tools", 3, 1, 0, false, true, true,
         true, false, false, false, true, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_ninja_crinkled_micro_x86"},
        {"crinkled micro developer uses the Ninja folder", 3, 1, 1, true, true, true,
         true, true, false, true, true, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_ninja_crinkled_micro_x86"},
        {"crinkled micro without ninja", 3, 1, 0, false, false, true,
         true, false, false, false, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_x86"},
        {"crinkled micro without crinkler", 3, 1, 0, false, true, false,
         true, false, false, false, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_x86"},
        {"crinkled full player uses the standard linker", 1, 1, 0, false, true, true,
         false, false, false, false, false, "QuorvalinPlayer", ".exe", "build_selfcontained_vs2022_release"},
        {"unknown mode counts as Release", 3, 9, 0, false, true, true,
         true, false, false, false, false, "QuorvalinMicroPlayer", ".exe", "build_selfcontained_vs2022_release_micro_x86"},
        {"unknown size is no budget, unknown target the full player", 5, 0, 7, false, false, false,
         false, false, false, false, false, "QuorvalinPlayer", ".exe", "build_selfcontained_vs2022_release"},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuildOptions options;
        options.target = static_cast<BuildTarget>(c.target);
        options.mode = static_cast<BuildMode>(c.mode);
        options.sizeTarget = static_cast<SizeTarget>(c.size);
        options.microDeveloperBuild = c.microDeveloperBuild;

        // DeriveBuildProfile alone must leave both tools off. Only ApplyToolDiscovery, called
        // after it with the mode and the discovery flags, may turn them on, so the two calls keep
        // this order.
        BuildProfile profile = DeriveBuildProfile(options);
        EXPECT_FALSE(profile.useCrinkler || profile.useNinja) << "tools are not known yet";
        ApplyToolDiscovery(profile, options.mode, c.ninjaFound, c.crinklerFound);

        EXPECT_EQ(profile.micro, c.micro);
        EXPECT_EQ(profile.budgeted, c.budgeted);
        EXPECT_EQ(profile.screensaverWrapper, c.screensaverWrapper);
        // In every row a micro profile is x86 with a budget profile and no static runtime, and a
        // non-micro profile is the reverse.
        EXPECT_EQ(profile.x86, c.micro);
        EXPECT_EQ(profile.budgetProfile, c.micro);
        EXPECT_EQ(profile.staticRuntime, !c.micro);
        EXPECT_EQ(profile.microDeveloper, c.microDeveloper);
        EXPECT_EQ(profile.useCrinkler, c.useCrinkler);
        // Ninja is used exactly when Crinkler is, so finding Ninja without Crinkler, or the
        // reverse, enables neither.
        EXPECT_EQ(profile.useNinja, c.useCrinkler);
        EXPECT_EQ(profile.runtimeTarget, c.runtimeTarget);
        EXPECT_EQ(profile.runtimeExtension, c.extension);
        // The folder name is read from the profile after discovery, so the tool flags can change
        // it.
        EXPECT_STREQ(CMakeBuildFolderName(profile), c.folder);
    }
}

// Discovery turns on both Crinkler and Ninja. Only useCrinkler is then cleared, and the folder
// must still be the Ninja crinkled one, so a build folder already configured with Ninja is reused.
TEST(BuildProfile, FolderKeepsItsGeneratorAfterCrinklerIsSwitchedOff) {
    BuildOptions options;
    options.target = BuildTarget::MicroDemo;
    options.mode = BuildMode::ReleaseCrinkled;
    BuildProfile profile = DeriveBuildProfile(options);
    ApplyToolDiscovery(profile, options.mode, true, true);
    profile.useCrinkler = false;  // what the last link fallback does
    EXPECT_STREQ(CMakeBuildFolderName(profile), "build_selfcontained_ninja_crinkled_micro_x86");
}

// FormatBuildTimestamp takes a clock callable, and the lambda wraps a fixed LocalDateTime in one
// so each case is deterministic. Fields are zero-padded, the year to four digits and the rest to
// two, so year 812 gives "08120101_000000". Wider values are written in full: a ten-digit year
// with zero fields gives a fourteen-character date part.
TEST(BuildTimestamp, FormatsTheClocksLocalTime) {
    const auto at = [](platform::LocalDateTime t) { return FormatBuildTimestamp([t] { return t; }); };
    EXPECT_EQ(at({2026, 3, 2, 9, 5, 3}), "20260302_090503");
    EXPECT_EQ(at({1999, 12, 31, 23, 59, 59}), "19991231_235959");
    EXPECT_EQ(at({812, 1, 1, 0, 0, 0}), "08120101_000000");
    EXPECT_EQ(at({4294967295u, 0, 0, 0, 0, 0}), "42949672950000_000000") << "wide values are never cut";

    // The machine's clock: fifteen characters, digits around the underscore.
    const std::string now = FormatBuildTimestamp();
    // With no clock passed in, the machine's local time is used. ASSERT stops the test here, so
    // the character checks never run on a stamp of the wrong length.
    ASSERT_EQ(now.size(), 15u) << now;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Index 8 is the underscore between the eight-digit date and the six-digit time, and every
        // other character must be a digit.
        EXPECT_TRUE(i == 8 ? now[i] == '_' : (now[i] >= '0' && now[i] <= '9')) << now;
    }
    // Comparing the first four characters as strings works as a lower bound on the year because
    // both sides have four digits.
    EXPECT_GE(now.substr(0, 4), "2024") << now;
}

}  // namespace
