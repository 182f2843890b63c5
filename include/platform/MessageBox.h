// MessageBox.h: a modal message box with one OK button, for start-up failures
// and short notices of the GUI programs.
//
// Windows: MessageBoxW with the UTF-8 texts converted. POSIX hosts have no
// desktop here: the box becomes one line on standard error,
// "message box [<caption>] <text>", which tests read.
#pragma once

#include <string_view>

namespace platform {

enum class MessageBoxIcon {
    Error,
    Warning,
    Information,
};

// Shows the box and returns when the user has closed it (Windows); writes its
// line and returns at once (POSIX). Never fails visibly: a box that cannot be
// shown is skipped.
void ShowMessageBox(std::string_view caption, std::string_view text,
                    MessageBoxIcon icon = MessageBoxIcon::Error);

}  // namespace platform
