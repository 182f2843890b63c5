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
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Sequence length, the lead byte's payload bits and the smallest
        // code point that needs this length.
        struct Form {
            unsigned char mask, value;
            std::size_t length;
            std::uint32_t minimum;
        };
        static constexpr Form kForms[] = {{0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
        const Form* form = nullptr;
        for (const Form& candidate : kForms) {
            if ((lead & candidate.mask) == candidate.value) {
                form = &candidate;
            }
        }
        if (form == nullptr) {
            return false;
        }
        const std::size_t length = form->length;
        const std::uint32_t minimum = form->minimum;
        std::uint32_t code = lead & static_cast<unsigned char>(~form->mask);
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
