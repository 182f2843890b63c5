// BuildCliOptions.cpp: the build tool's option walk, value tables and usage.
#include "BuildCliOptions.h"

#include "build/RunBuild.h"
#include "core/AsciiText.h"

#include <algorithm>

namespace {

// True when `text` equals one of `values` exactly; the parsers below pass text already run through
// AsciiLower.
bool IsOneOf(const std::string& text, std::initializer_list<const char*> values) {
    return std::any_of(values.begin(), values.end(), [&text](const char* value) { return text == value; });
}

}  // namespace

// Any value not listed, an empty one included, gives SelfContainedDemo, the fallback target.
BuildTarget ParseBuildTargetArg(const std::string& text) {
    const std::string value = AsciiLower(text);
    if (IsOneOf(value, {"packaged", "packaged-demo"})) {
        return BuildTarget::PackagedDemo;
    }
    if (IsOneOf(value, {"screensaver", "selfcontained-screensaver"})) {
        return BuildTarget::SelfContainedScreensaver;
    }
    if (IsOneOf(value, {"micro", "micro-demo"})) {
        return BuildTarget::MicroDemo;
    }
    return BuildTarget::SelfContainedDemo;
}

BuildMode ParseBuildModeArg(const std::string& text) {
    const std::string value = AsciiLower(text);
    // Any mode other than these three spellings gives Release.
    if (IsOneOf(value, {"releasecrinkled", "crinkled", "release-crinkled"})) {
        return BuildMode::ReleaseCrinkled;
    }
    return BuildMode::Release;
}

SizeTarget ParseSizeTargetArg(const std::string& text) {
    const std::string value = AsciiLower(text);
    // Every size from "1k" to "64k" maps to Size64K, the smallest target; for example "4k" gives
    // Size64K.
    if (IsOneOf(value, {"1k", "2k", "4k", "16k", "32k", "64k"})) {
        return SizeTarget::Size64K;
    }
    if (value == "128k") {
        return SizeTarget::Size128K;
    }
    if (value == "256k") {
        return SizeTarget::Size256K;
    }
    if (value == "512k") {
        return SizeTarget::Size512K;
    }
    if (IsOneOf(value, {"1024k", "1m"})) {
        return SizeTarget::Size1024K;
    }
    // Unknown values fall to None, so "none" from the usage text and misspellings alike give no
    // size target.
    return SizeTarget::None;
}

// Walks every argument from index 0. "--help" or "-h" stops the walk at once and returns with help
// set. The four flags take no value. A value option reads the next argument and skips it. Anything
// unknown is skipped alone, so its following word is examined as an argument in its own right.
BuildCliCommand ParseBuildCliArguments(const std::vector<std::string>& arguments) {
    BuildCliCommand command;
    BuildOptions& options = command.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            command.help = true;
            return command;
        }
        if (argument == "--restricted-compact-track") {
            options.restrictedCompactTrack = true;
        } else if (argument == "--runtime-debug") {
            options.runtimeDebugLog = true;
        } else if (argument == "--compact-debug") {
            options.compactTrackDebugLog = true;
        } else if (argument == "--micro-dev") {
            // A micro developer build always implies the runtime debug log as well.
            options.microDeveloperBuild = true;
            options.runtimeDebugLog = true;
        } else if (i + 1 < arguments.size()) {
            const std::string& value = arguments[i + 1];
            bool taken = true;
            if (argument == "--project") {
                options.projectPath = value;
            } else if (argument == "--output") {
                options.outputPath = value;
            } else if (argument == "--app-root") {
                options.appRoot = value;
            } else if (argument == "--solution-root") {
                options.cleanSolutionRoot = value;
            } else if (argument == "--target") {
                options.target = ParseBuildTargetArg(value);
            } else if (argument == "--mode") {
                options.mode = ParseBuildModeArg(value);
            } else if (argument == "--size") {
                options.sizeTarget = ParseSizeTargetArg(value);
            } else {
                // Not taken means the next argument is not consumed; for example "--x --project p"
                // still reads "--project p".
                taken = false;
            }
            if (taken) {
                ++i;
            }
        }
    }
    return command;
}

void PrintUsage(std::ostream& out) {
    out << "QuorvalinBuildCli usage:\n"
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
}

// Exit codes: 0 for help or a successful build, 2 when the project or output path is missing
// (after printing usage), 1 when the build fails.
int RunBuildCli(const std::vector<std::string>& arguments, const std::string& executableFolder,
                const std::string& currentFolder, std::ostream& out, const BuildFunction& build) {
    BuildCliCommand command = ParseBuildCliArguments(arguments);
    if (command.help) {
        PrintUsage(out);
        out.flush();
        return 0;
    }
    BuildOptions& options = command.options;
    // The app root is filled before the required-path check, from the executable's folder, or the
    // current folder when that is empty.
    if (options.appRoot.empty()) {
        options.appRoot = executableFolder.empty() ? currentFolder : executableFolder;
    }
    if (options.projectPath.empty() || options.outputPath.empty()) {
        PrintUsage(out);
        out.flush();
        return 2;
    }
    // Each line is flushed, so a tool reading the output sees the build as
    // it goes.
    const BuildLogCallback log = [&out](const std::string& text) { out << text << '\n' << std::flush; };
    // An empty `build` function falls back to RunBuild.
    const BuildResult result = build ? build(options, log) : RunBuild(options, log);
    // The size-target message is printed after the build's log lines, whether the build succeeded
    // or not.
    if (!result.sizeTargetMessage.empty()) {
        out << result.sizeTargetMessage << '\n';
    }
    out.flush();
    return result.success ? 0 : 1;
}
