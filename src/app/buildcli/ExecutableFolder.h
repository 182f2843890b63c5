// ExecutableFolder.h: the folder of the running build tool, the application
// root it builds from when none is given. One implementation per OS beside
// it (platform/executable_folder_*.cpp).
#pragma once

#include <string>

// The running program's folder (UTF-8); empty when it cannot be read.
// Windows reads the module file name into 260 characters and gives up when
// the name does not fit; POSIX reads /proc/self/exe.
std::string ExecutableFolder();
