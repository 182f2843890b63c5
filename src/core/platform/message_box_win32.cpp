// message_box_win32.cpp: MessageBoxW with UTF-8 texts.
#include "platform/MessageBox.h"

#include "win32_text.h"

namespace platform {

void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon) {
    UINT flags = MB_OK;
    // Any other icon value leaves plain MB_OK with no icon.
    switch (icon) {
        case MessageBoxIcon::Error: flags |= MB_ICONERROR; break;
        case MessageBoxIcon::Warning: flags |= MB_ICONWARNING; break;
        case MessageBoxIcon::Information: flags |= MB_ICONINFORMATION; break;
    }
    // MessageBoxW takes UTF-16, so both UTF-8 texts are converted. No owner window is passed, so
    // the box belongs to no window.
    const std::wstring wideCaption = win32::Utf8ToWide(caption);
    const std::wstring wideText = win32::Utf8ToWide(text);
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), flags);
}

}  // namespace platform
