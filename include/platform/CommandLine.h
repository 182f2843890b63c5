// CommandLine.h: the process's own command line, split into arguments.
//
// Used by the player's entry point, which reads its options from it. Windows
// splits GetCommandLineW with CommandLineToArgvW; POSIX hosts read the
// arguments the process was started with. Nothing is interpreted here.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments of this process as UTF-8, element 0 being the program path.
// Empty when the OS cannot split the command line.
std::vector<std::string> CommandLineArguments();

}  // namespace platform
