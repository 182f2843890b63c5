// command_shell_posix.cpp: the POSIX stand-in of the command interpreter
// facts: /bin/sh reads UTF-8 shell scripts, and there is no PowerShell.
// Script text must be valid UTF-8, as the Windows conversion demands.
#include "build/platform/CommandShell.h"

#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1Fu, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0Fu, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07u, minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

ScriptDialect HostScriptDialect() {
    return ScriptDialect::PosixShell;
}

std::uint64_t CurrentProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::uint64_t MillisecondsSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::filesystem::path CommandInterpreterPath() {
    return "/bin/sh";
}

std::filesystem::path PowerShellPath() {
    return {};
}

bool EncodeScriptText(std::string_view utf8, std::string& bytes) {
    if (!IsValidUtf8(utf8)) {
        return false;
    }
    bytes.assign(utf8);
    return true;
}

}  // namespace platform
