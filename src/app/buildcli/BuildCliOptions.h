// BuildCliOptions.h: the build tool's command line: the option walk into a
// build request, the value tables of --target, --mode and --size, the usage
// text, the log sink and the size verdict printed once more at the end.
//
// Pure text in, request out; main() in build_cli_main.cpp does the I/O.
#pragma once

#include "build/BuildRequest.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

BuildTarget ParseBuildTargetArg(const std::string& text);
BuildMode ParseBuildModeArg(const std::string& text);
SizeTarget ParseSizeTargetArg(const std::string& text);

// What the arguments ask for.
struct BuildCliCommand {
    bool help = false;  // "--help" or "-h": print the usage, build nothing
    BuildOptions options;
};

// Walks `arguments` (without the program name): options are compared
// exactly; a value option takes the next argument whatever it is and is
// ignored when last; unknown arguments are ignored; later options win.
BuildCliCommand ParseBuildCliArguments(const std::vector<std::string>& arguments);

// The twelve usage lines.
void PrintUsage(std::ostream& out);

// The whole program after the arguments are known: fills an empty app root
// from `executableFolder`, else `currentFolder`; prints the usage and
// answers 2 without a project or output; else runs the build with each log
// line written to `out` and answers 0 on success, 1 on failure. `build`
// runs the build (RunBuild unless a test gives another).
using BuildFunction = std::function<BuildResult(const BuildOptions&, const BuildLogCallback&)>;
int RunBuildCli(const std::vector<std::string>& arguments, const std::string& executableFolder,
                const std::string& currentFolder, std::ostream& out, const BuildFunction& build = {});
