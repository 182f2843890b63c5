// The build tool's option walk and value tables, and the run without a
// project or output.
#include "BuildCliOptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(BuildCliOptions, ValuesAreLowerCasedAndMatchedExactly) {
    struct TargetCase {
        const char* text;
        BuildTarget expected;
    } targets[] = {
        {"Micro-Demo", BuildTarget::MicroDemo},       {"MICRO", BuildTarget::MicroDemo},
        {"packaged", BuildTarget::PackagedDemo},      {"Packaged-Demo", BuildTarget::PackagedDemo},
        {"screensaver", BuildTarget::SelfContainedScreensaver},
        {"selfcontained-screensaver", BuildTarget::SelfContainedScreensaver},
        {"selfcontained", BuildTarget::SelfContainedDemo}, {"foo", BuildTarget::SelfContainedDemo},
        {" micro", BuildTarget::SelfContainedDemo},
    };
    for (const TargetCase& c : targets) {
        EXPECT_EQ(ParseBuildTargetArg(c.text), c.expected) << c.text;
    }
    struct ModeCase {
        const char* text;
        BuildMode expected;
    } modes[] = {
        {"RELEASE-CRINKLED", BuildMode::ReleaseCrinkled}, {"crinkled", BuildMode::ReleaseCrinkled},
        {"ReleaseCrinkled", BuildMode::ReleaseCrinkled},  {"release", BuildMode::Release},
        {"crinkle", BuildMode::Release},
    };
    for (const ModeCase& c : modes) {
        EXPECT_EQ(ParseBuildModeArg(c.text), c.expected) << c.text;
    }
    struct SizeCase {
        const char* text;
        SizeTarget expected;
    } sizes[] = {
        {"8k", SizeTarget::None},         {"none", SizeTarget::None},       {"2K", SizeTarget::Size64K},
        {"1k", SizeTarget::Size64K},      {"64k", SizeTarget::Size64K},     {"128K", SizeTarget::Size128K},
        {"256k", SizeTarget::Size256K},   {"512k", SizeTarget::Size512K},   {"1M", SizeTarget::Size1024K},
        {"1024k", SizeTarget::Size1024K}, {"64", SizeTarget::None},
    };
    for (const SizeCase& c : sizes) {
        EXPECT_EQ(ParseSizeTargetArg(c.text), c.expected) << c.text;
    }
}

TEST(BuildCliOptions, TheWalkTakesValuesWhateverTheyLookLike) {
    const BuildCliCommand full = ParseBuildCliArguments(
        {"--project", "p.json", "--output", "o.exe", "--app-root", "app", "--solution-root", "root", "--target",
         "micro", "--mode", "crinkled", "--size", "128k", "--restricted-compact-track", "--compact-debug", "stray"});
    EXPECT_FALSE(full.help);
    EXPECT_EQ(full.options.projectPath, "p.json");
    EXPECT_EQ(full.options.outputPath, "o.exe");
    EXPECT_EQ(full.options.appRoot, "app");
    EXPECT_EQ(full.options.cleanSolutionRoot, "root");
    EXPECT_EQ(full.options.target, BuildTarget::MicroDemo);
    EXPECT_EQ(full.options.mode, BuildMode::ReleaseCrinkled);
    EXPECT_EQ(full.options.sizeTarget, SizeTarget::Size128K);
    EXPECT_TRUE(full.options.restrictedCompactTrack);
    EXPECT_TRUE(full.options.compactTrackDebugLog);
    EXPECT_FALSE(full.options.runtimeDebugLog);
    EXPECT_FALSE(full.options.microDeveloperBuild);

    // A value option swallows the next argument, even an option.
    const BuildCliCommand swallowed = ParseBuildCliArguments({"--project", "--output", "x", "--size", "-h"});
    EXPECT_FALSE(swallowed.help);
    EXPECT_EQ(swallowed.options.projectPath, "--output");
    EXPECT_EQ(swallowed.options.outputPath, "");
    EXPECT_EQ(swallowed.options.sizeTarget, SizeTarget::None);

    // Last without a value: ignored. Later options win. Capitals are no option.
    const BuildCliCommand last =
        ParseBuildCliArguments({"--PROJECT", "a", "--project", "b", "--project", "c", "--micro-dev", "--output"});
    EXPECT_EQ(last.options.projectPath, "c");
    EXPECT_EQ(last.options.outputPath, "");
    EXPECT_TRUE(last.options.microDeveloperBuild);
    EXPECT_TRUE(last.options.runtimeDebugLog);

    EXPECT_TRUE(ParseBuildCliArguments({"--project", "p", "--output", "o", "-h"}).help);
    EXPECT_TRUE(ParseBuildCliArguments({"--help", "--project", "p"}).help);
}

TEST(BuildCliOptions, UsageWithoutProjectOrOutputEndsWithTwo) {
    const std::string usage =
        "QuorvalinBuildCli usage:\n"
        "  --project <path>\n"
        "  --output <path>\n"
        "  [--app-root <path>]\n"
        "  [--solution-root <path>]\n"
        "  [--target selfcontained|packaged|screensaver|micro]\n"
        "  [--mode release|crinkled]\n"
        "  [--size none|64k|128k|256k|512k|1024k]\n"
        "  [--restricted-compact-track]\n"
        "  [--runtime-debug]\n"
        "  [--compact-debug]\n"
        "  [--micro-dev]\n";
    const std::vector<std::vector<std::string>> missing = {
        {}, {"--project", "p.json"}, {"--output", "o.exe"}, {"--PROJECT", "p.json", "--output", "o.exe"},
        {"--project", "", "--output", "o.exe"}};
    for (const auto& arguments : missing) {
        std::ostringstream out;
        EXPECT_EQ(RunBuildCli(arguments, "/tools", "/cwd", out), 2);
        EXPECT_EQ(out.str(), usage);
    }
    std::ostringstream help;
    EXPECT_EQ(RunBuildCli({"--project", "p", "--output", "o", "-h"}, "", "", help), 0);
    EXPECT_EQ(help.str(), usage);
}

TEST(BuildCliOptions, TheProgramsFolderIsTheDefaultRootAndTheVerdictIsPrintedAgain) {
    struct Case {
        std::vector<std::string> arguments;
        std::string executableFolder;
        std::string currentFolder;
        std::string appRoot;
    } cases[] = {
        {{"--project", "p", "--output", "o"}, "C:\\tools", "C:\\work", "C:\\tools"},
        {{"--project", "p", "--output", "o"}, "", "/work", "/work"},
        {{"--project", "p", "--output", "o", "--app-root", "/app"}, "/tools", "/work", "/app"},
    };
    for (const Case& c : cases) {
        BuildOptions seen;
        std::ostringstream out;
        const int code = RunBuildCli(c.arguments, c.executableFolder, c.currentFolder, out,
                                     [&seen](const BuildOptions& options, const BuildLogCallback& log) {
                                         seen = options;
                                         log("Size target 64K missed. Overshot by 1 bytes.");
                                         log("BUILD SUCCESSFUL");
                                         BuildResult result;
                                         result.success = true;
                                         result.sizeTargetHit = false;
                                         result.sizeTargetMessage = "Size target 64K missed. Overshot by 1 bytes.";
                                         return result;
                                     });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(seen.appRoot, c.appRoot);
        EXPECT_EQ(out.str(),
                  "Size target 64K missed. Overshot by 1 bytes.\nBUILD SUCCESSFUL\n"
                  "Size target 64K missed. Overshot by 1 bytes.\n");
    }
    std::ostringstream out;
    EXPECT_EQ(RunBuildCli({"--project", "p", "--output", "o"}, "", "", out,
                          [](const BuildOptions&, const BuildLogCallback& log) {
                              log("Error: no");
                              return BuildResult{};
                          }),
              1);
    EXPECT_EQ(out.str(), "Error: no\n");
}

}  // namespace
