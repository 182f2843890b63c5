// The CMake initial cache file, byte for byte, for the build kinds the
// pipeline produces, its safe replacement, and the Windows cross build's copy
// of a Micro-Demo build's cache.
#include "build/BuildConfigCache.h"
#include "build/BuildProfile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

using testing_support::TempFolder;

namespace {

// Builds one forced cache line in the exact form the generated text is expected to use. For
// example, Bool("X", true) gives set(X ON CACHE BOOL "" FORCE) and ends with one newline, which is
// what Lines counts.
std::string Bool(const char* name, bool on) {
    return std::string("set(") + name + (on ? " ON" : " OFF") + " CACHE BOOL \"\" FORCE)\n";
}
// Str wraps the value in quotes, so an empty value yields set(NAME "" CACHE STRING "" FORCE). Any
// change to spacing or quoting in the generator breaks every comparison built from these helpers.
std::string Str(const char* name, const char* value) {
    return std::string("set(") + name + " \"" + value + "\" CACHE STRING \"\" FORCE)\n";
}
// Counts newline characters, so the count equals the number of entries only because each helper
// line ends in exactly one newline.
int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Sets micro and budgetProfile and leaves every other field at its default, so each test switches
// on only what it exercises.
BuildConfigCacheInputs Micro() {
    BuildConfigCacheInputs in;
    in.micro = true;
    in.budgetProfile = true;
    return in;
}

// The second argument is false and no path is set, which gives 17 entries: 14 BOOLs plus
// CRINKLER_PATH (empty), CMAKE_LINKER (link.exe) and CMAKE_EXE_LINKER_FLAGS (empty), with no
// tuning strings.
TEST(BuildConfigCache, MicroWithoutCrinkler) {
    const std::string text = BuildConfigCacheText(Micro(), false);
    EXPECT_EQ(Lines(text), 17);
    EXPECT_EQ(text, Bool("QUORVALIN_BUILD_RUNTIME", false) + Bool("QUORVALIN_BUILD_EDITOR", false) +
                        Bool("QUORVALIN_BUILD_MICRO_PLAYER", true) + Bool("QUORVALIN_ENABLE_DXC", false) +
                        Bool("QUORVALIN_RUNTIME_IMGUI", false) + Bool("QUORVALIN_RUNTIME_DEBUG_LOG", false) +
                        Bool("QUORVALIN_TINY_DEV_OVERLAY", false) + Bool("QUORVALIN_COMPACT_TRACK_DEBUG", false) +
                        Bool("QUORVALIN_TINY_PLAYER", true) + Bool("QUORVALIN_TINY_RUNTIME_COMPILE", false) +
                        Bool("QUORVALIN_TINY_TRACE", false) + Bool("QUORVALIN_STATIC_RUNTIME", false) +
                        Bool("QUORVALIN_USE_CRINKLER", false) + Bool("QUORVALIN_CRINKLER_TINYIMPORT", false) +
                        Str("CRINKLER_PATH", "") + Str("CMAKE_LINKER", "link.exe") +
                        Str("CMAKE_EXE_LINKER_FLAGS", ""));
}

// With the second argument true, five lines are added to the 17: the three tuning strings,
// CMAKE_TRY_COMPILE_TARGET_TYPE and CMAKE_MAKE_PROGRAM, giving 22. microDeveloper is what turns
// RUNTIME_DEBUG_LOG, TINY_DEV_OVERLAY and TINY_TRACE on.
TEST(BuildConfigCache, CrinkledMicroWithNinjaWritesAll22Lines) {
    BuildConfigCacheInputs in = Micro();
    in.microDeveloper = true;
    // The backslashes are expected back as forward slashes in CRINKLER_PATH, in CMAKE_LINKER and,
    // for ninjaPath, in CMAKE_MAKE_PROGRAM.
    in.crinklerPath = "C:\\app\\third_party\\crinkler\\Win32\\crinkler.exe";
    in.useNinja = true;
    in.ninjaPath = "C:\\tools\\ninja.exe";
    const std::string text = BuildConfigCacheText(in, true);
    EXPECT_EQ(Lines(text), 22);
    EXPECT_EQ(text, Bool("QUORVALIN_BUILD_RUNTIME", false) + Bool("QUORVALIN_BUILD_EDITOR", false) +
                        Bool("QUORVALIN_BUILD_MICRO_PLAYER", true) + Bool("QUORVALIN_ENABLE_DXC", false) +
                        Bool("QUORVALIN_RUNTIME_IMGUI", false) + Bool("QUORVALIN_RUNTIME_DEBUG_LOG", true) +
                        Bool("QUORVALIN_TINY_DEV_OVERLAY", true) + Bool("QUORVALIN_COMPACT_TRACK_DEBUG", false) +
                        Bool("QUORVALIN_TINY_PLAYER", true) + Bool("QUORVALIN_TINY_RUNTIME_COMPILE", false) +
                        Bool("QUORVALIN_TINY_TRACE", true) + Bool("QUORVALIN_STATIC_RUNTIME", false) +
                        Bool("QUORVALIN_USE_CRINKLER", true) + Bool("QUORVALIN_CRINKLER_TINYIMPORT", true) +
                        Str("QUORVALIN_CRINKLER_COMPMODE", "SLOW") + Str("QUORVALIN_CRINKLER_HASH_TRIES", "32") +
                        Str("QUORVALIN_CRINKLER_ORDER_TRIES", "120") +
                        Str("CRINKLER_PATH", "C:/app/third_party/crinkler/Win32/crinkler.exe") +
                        Str("CMAKE_LINKER", "C:/app/third_party/crinkler/Win32/crinkler.exe") +
                        Str("CMAKE_TRY_COMPILE_TARGET_TYPE", "STATIC_LIBRARY") +
                        Str("CMAKE_EXE_LINKER_FLAGS", "/MANIFEST:NO") + Str("CMAKE_MAKE_PROGRAM", "C:/tools/ninja.exe"));
    // An empty ninjaPath drops the CMAKE_MAKE_PROGRAM line even though useNinja is still true.
    in.ninjaPath.clear();
    EXPECT_EQ(BuildConfigCacheText(in, true).find("CMAKE_MAKE_PROGRAM"), std::string::npos);
}

// Default inputs describe the non-micro build. Only the presence of selected lines is checked
// here, not their order.
TEST(BuildConfigCache, FullBuildWithDebugLog) {
    BuildConfigCacheInputs in;
    in.staticRuntime = true;
    in.options.runtimeDebugLog = true;
    in.options.compactTrackDebugLog = true;
    const std::string text = BuildConfigCacheText(in, false);
    // The line count is the same 17 as in the micro case without the second argument set.
    EXPECT_EQ(Lines(text), 17);
    for (const std::string& line :
         {Bool("QUORVALIN_BUILD_RUNTIME", true), Bool("QUORVALIN_BUILD_MICRO_PLAYER", false),
          Bool("QUORVALIN_RUNTIME_DEBUG_LOG", true), Bool("QUORVALIN_TINY_DEV_OVERLAY", false),
          Bool("QUORVALIN_COMPACT_TRACK_DEBUG", true), Bool("QUORVALIN_TINY_PLAYER", false),
          Bool("QUORVALIN_TINY_RUNTIME_COMPILE", false), Bool("QUORVALIN_TINY_TRACE", false),
          Bool("QUORVALIN_STATIC_RUNTIME", true)}) {
        // Streaming the line into the failure message names the entry that was not found.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Crinkler without micro: no tuning lines, no tiny import.
    in.crinklerPath = "C:\\c.exe";
    // The second argument is true and a path is set, but micro is unset.
    const std::string crinkled = BuildConfigCacheText(in, true);
    EXPECT_EQ(crinkled.find("QUORVALIN_CRINKLER_COMPMODE"), std::string::npos);
    EXPECT_NE(crinkled.find(Bool("QUORVALIN_CRINKLER_TINYIMPORT", false)), std::string::npos);
}

TEST(BuildConfigCache, WriteReplacesTheFileAndKeepsItOnFailure) {
    TempFolder temp;
    BuildConfigCacheInputs in = Micro();
    // The old content is longer than the new text, so any leftover tail bytes would make the
    // comparison below fail. This shows the write replaces the file rather than overwriting its
    // start.
    in.cachePath = temp / kBuildConfigCacheName;
    testing_support::WriteFile(in.cachePath, "old text that is longer than anything\n");
    ASSERT_TRUE(WriteBuildConfigCache(in, false));
    EXPECT_EQ(testing_support::ReadFile(in.cachePath), BuildConfigCacheText(in, false));
    // The parent folder does not exist, so the write has to report false.
    in.cachePath = temp / "missing" / kBuildConfigCacheName;
    EXPECT_FALSE(WriteBuildConfigCache(in, false));
}

// scripts/build-windows.sh configures its 32-bit micro player with a copy of
// the cache a Micro-Demo build writes (Release, no Crinkler): the copy's
// settings must be the pipeline's, or the cross build checks another player.
TEST(BuildConfigCache, CrossBuildMicroCacheIsTheMicroDemoBuilds) {
    // Builds the inputs the way the pipeline does: default options with target MicroDemo, a
    // profile derived from them, and tool discovery applied with both flags true.
    BuildOptions options;
    options.target = BuildTarget::MicroDemo;
    BuildProfile profile = DeriveBuildProfile(options);
    ApplyToolDiscovery(profile, options.mode, true, true);
    BuildConfigCacheInputs in;
    in.micro = profile.micro;
    in.budgetProfile = profile.budgetProfile;
    in.microDeveloper = profile.microDeveloper;
    in.staticRuntime = profile.staticRuntime;
    in.options = options;

    // QUORVALIN_SOURCE_DIR is joined to the literal at compile time, so the checked-in copy is
    // read from the source tree.
    std::istringstream file(testing_support::ReadFile(QUORVALIN_SOURCE_DIR "/cmake/caches/micro-build.cmake"));
    std::string settings;
    for (std::string line; std::getline(file, line);) {
        // Blank and '#' lines are dropped, so the copy may carry explanations while its settings
        // must match the generated text entry for entry and in order.
        if (!line.empty() && line[0] != '#') {
            settings += line + '\n';
        }
    }
    // The second argument comes from the profile, as in the pipeline; for this build the expected
    // text is the one without tuning lines.
    EXPECT_EQ(settings, BuildConfigCacheText(in, profile.useCrinkler));
}

}  // namespace
