// command_line_win32.cpp: the command line split by CommandLineToArgvW.
#include "platform/CommandLine.h"

#include "win32_text.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

// Splits the process's wide command line and converts each argument to UTF-8. If splitting fails,
// the result is empty.
std::vector<std::string> CommandLineArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    if (arguments == nullptr) {
        return result;
    }
    for (int i = 0; i < count; ++i) {
        result.push_back(win32::WideToUtf8(arguments[i]));
    }
    // The array is freed only after every argument has been converted, because the argument
    // strings live inside it.
    LocalFree(arguments);
    return result;
}

}  // namespace platform
