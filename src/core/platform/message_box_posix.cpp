// message_box_posix.cpp: the message box as one line on standard error.
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

namespace platform {

void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon /*icon*/) {
    std::string line = "message box [";
    line.append(caption);
    line += "] ";
    line.append(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
