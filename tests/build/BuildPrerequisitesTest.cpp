// BuildPrerequisitesTest.cpp: the prerequisite message in each mode with
// faked lookups, the check on this machine, and where the shader compiler
// library is searched.
#include "build/BuildPrerequisites.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "build/CrinklerDiscovery.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using build_test::FakeMachine;
using build_test::Touch;
using testing_support::TempFolder;

namespace {

// The fields are listed in the same order Fake passes its lookups, so each case's brace list reads
// positionally: visualStudio, windowsSdk, cmake, dxc, crinkler, ninja.
struct Present {
    bool visualStudio = true, windowsSdk = true, cmake = true, dxc = true, crinkler = true,
         ninja = true;
};

PrerequisiteLookups Fake(const Present& p) {
    // Each lookup ignores the root it is given and returns its fixed answer, so only mode and
    // presence decide the result.
    auto answer = [](bool value) { return [value](const fs::path&) { return value; }; };
    return {answer(p.visualStudio), answer(p.windowsSdk), answer(p.cmake),
            answer(p.dxc),          answer(p.crinkler),   answer(p.ninja)};
}

// The table shows that Release needs the other four tools and treats crinkler as optional, with
// the "You can still build" message. A missing ninja in Release adds nothing at all.
// ReleaseCrinkled makes crinkler and ninja required, with different wording. The crinkler guidance
// line appears whenever the crinkler lookup fails, even when crinkler is not listed.
TEST(BuildPrerequisites, MessagesByModeAndMissingTools) {
    FakeMachine machine;
    const BuildHost host = machine.Host();
    struct Case {
        const char* label;
        Present present;
        BuildMode mode;
        bool ready;
        const char* message;
    };
    const Case cases[] = {
        {"everything", {}, BuildMode::ReleaseCrinkled, true, ""},
        {"only Crinkler, Release", {true, true, true, true, false, true}, BuildMode::Release, true,
         "Optional tools not found:\n"
         " - Crinkler (optional, for size-optimized builds)\n"
         "\nSetup guidance:\n"
         " - Set QUORVALIN_CRINKLER or CRINKLER_PATH to the Crinkler folder or crinkler.exe.\n"
         "\nYou can still build, but output may be larger."},
        {"only Ninja, Release", {true, true, true, true, true, false}, BuildMode::Release, true,
         ""},
        {"CMake and Crinkler, Release", {true, true, false, true, false, true}, BuildMode::Release,
         false,
         "Missing build prerequisites:\n"
         " - CMake\n"
         "\nSetup guidance:\n"
         " - Install CMake from https://cmake.org/download/ and add it to PATH.\n"
         " - Set QUORVALIN_CRINKLER or CRINKLER_PATH to the Crinkler folder or crinkler.exe.\n"
         "\nAfter installing, restart the editor and try again."},
        {"Crinkler and Ninja, Crinkled", {true, true, true, true, false, false},
         BuildMode::ReleaseCrinkled, false,
         "Missing build prerequisites:\n"
         " - Crinkler (crinkler.exe)\n"
         " - Ninja (ninja.exe)\n"
         "\nSetup guidance:\n"
         " - See README-CRINKLER.txt for setup instructions.\n"
         " - Set QUORVALIN_CRINKLER or CRINKLER_PATH to crinkler.exe (or its folder).\n"
         " - Install Ninja and ensure ninja.exe is on PATH.\n"
         "\nAfter installing, restart the editor and try again."},
        {"nothing", {false, false, false, false, false, false}, BuildMode::Release, false,
         "Missing build prerequisites:\n"
         " - Visual Studio C++ Build Tools (vcvars64.bat)\n"
         " - Windows SDK 10 (d3d12.h)\n"
         " - CMake\n"
         " - DXC (dxcompiler.dll)\n"
         "\nSetup guidance:\n"
         " - Install Visual Studio 2022 with 'Desktop development with C++'.\n"
         " - Install Windows 10/11 SDK via Visual Studio Installer.\n"
         " - Or create a local SDK bundle in third_party/windows_sdk_bundle "
         "(tools/bundle_windows_sdk.ps1).\n"
         " - Install CMake from https://cmake.org/download/ and add it to PATH.\n"
         " - Install DirectX Shader Compiler or place dxcompiler.dll next to the editor "
         "executable.\n"
         " - Set QUORVALIN_CRINKLER or CRINKLER_PATH to the Crinkler folder or crinkler.exe.\n"
         "\nAfter installing, restart the editor and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty root string is passed, so the root comes from the fake host rather than from
        // the argument.
        const BuildPrerequisites result = CheckBuildPrerequisites("", c.mode, Fake(c.present), host);
        EXPECT_EQ(result.ready, c.ready);
        EXPECT_EQ(result.message, c.message);
        // The has* flags mirror the lookups directly in every mode, including a missing ninja that
        // produces no message.
        EXPECT_EQ(result.hasVisualStudio, c.present.visualStudio);
        EXPECT_EQ(result.hasWindowsSdk, c.present.windowsSdk);
        EXPECT_EQ(result.hasCMake, c.present.cmake);
        EXPECT_EQ(result.hasDxc, c.present.dxc);
        EXPECT_EQ(result.hasCrinkler, c.present.crinkler);
        EXPECT_EQ(result.hasNinja, c.present.ninja);
    }
}

// Given an empty root, the root is resolved from the executable's location: the executable sits in
// temp/bin and the dev_kit entries exist, and every lookup must receive temp itself.
TEST(BuildPrerequisites, LookupsGetTheResolvedRoot) {
    TempFolder temp;
    for (const char* entry : {"dev_kit/CMakeLists.txt", "dev_kit/include/x", "dev_kit/src/x",
                              "dev_kit/third_party/x"}) {
        Touch(temp / entry);
    }
    FakeMachine machine;
    machine.executable = temp / "bin/QuorvalinIIDE.exe";
    std::vector<fs::path> seen;
    // Returning true keeps the check ready, and the count of six shows each lookup is called
    // exactly once.
    auto record = [&seen](const fs::path& root) {
        seen.push_back(root);
        return true;
    };
    const PrerequisiteLookups lookups{record, record, record, record, record, record};
    EXPECT_TRUE(CheckBuildPrerequisites("", BuildMode::Release, lookups, machine.Host()).ready);
    ASSERT_EQ(seen.size(), 6u);
    for (const fs::path& root : seen) {
        EXPECT_EQ(root, temp.path());
    }
}

// This machine is set up as the README says: compiler, DirectX-Headers,
// CMake and the compiler library beside the program, but no Crinkler.
TEST(BuildPrerequisites, SetUpMachineIsReadyWithCrinklerOptional) {
    // Both variables are unset for the test's scope, so the result does not depend on the
    // developer's environment.
    testing_support::ScopedEnvironment own(kCrinklerVariable, std::nullopt);
    testing_support::ScopedEnvironment user(kCrinklerPathVariable, std::nullopt);
    // This overload uses the real lookups and host, so the test passes only on a machine set up as
    // described.
    const BuildPrerequisites result = CheckBuildPrerequisites("", BuildMode::Release);
    EXPECT_TRUE(result.ready) << result.message;
    EXPECT_TRUE(result.hasVisualStudio);
    EXPECT_TRUE(result.hasWindowsSdk);
    EXPECT_TRUE(result.hasCMake);
    EXPECT_TRUE(result.hasDxc);
    EXPECT_FALSE(result.hasCrinkler);
    EXPECT_EQ(result.message,
              "Optional tools not found:\n"
              " - Crinkler (optional, for size-optimized builds)\n"
              "\nSetup guidance:\n"
              " - Set QUORVALIN_CRINKLER or CRINKLER_PATH to the Crinkler folder or crinkler.exe.\n"
              "\nYou can still build, but output may be larger.");
}

// The library is searched on PATH, then in the root, root/build/bin,
// root/bin and root/dev_kit/bin; the first hit is the one reported, and the
// check's flag follows the same search.
TEST(BuildPrerequisites, CompilerLibraryIsSearchedOnPathThenUnderTheRootInOrder) {
    TempFolder temp;
    const fs::path root = temp / "root";
    // Asking for the platform's file name lets the test run on any host.
    const std::string library = platform::LibraryFileName("dxcompiler");
    const fs::path places[] = {temp / "tools", root, root / "build/bin", root / "bin", root / "dev_kit/bin"};
    for (const fs::path& place : places) {
        Touch(place / library);
    }
    FakeMachine machine;
    // The first PATH folder holds nothing, so the search has to continue to the next entry.
    machine.environment["PATH"] = (temp / "empty").string() + ":" + (temp / "tools").string();
    // Each pass deletes the current first hit, so the next pass must find the following place in
    // order. After the loop, no copy is left anywhere.
    for (const fs::path& first : places) {
        SCOPED_TRACE(first.string());
        // The sentinel value shows whether the out parameter was written.
        std::string found = "untouched";
        EXPECT_TRUE(FindDxcompiler(root, machine.Host(), &found));
        EXPECT_EQ(found, (first / library).string());
        EXPECT_TRUE(CheckBuildPrerequisites(root.string(), BuildMode::Release, machine.Host()).hasDxc);
        fs::remove(first / library);
    }
    std::string found = "untouched";
    EXPECT_FALSE(FindDxcompiler(root, machine.Host(), &found));
    // A failed search leaves the out parameter unchanged.
    EXPECT_EQ(found, "untouched");
    const BuildPrerequisites missing = CheckBuildPrerequisites(root.string(), BuildMode::Release, machine.Host());
    EXPECT_FALSE(missing.hasDxc);
    // The compiler library is required in Release, so losing it makes the whole check not ready.
    EXPECT_FALSE(missing.ready);
}

}  // namespace
