// DecimalText.h: reading plain decimal numbers out of tool output (line and
// column numbers of compiler messages): ASCII digits only, no sign, no
// spaces, nothing that does not fit.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace Quorvalin {

inline bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// A non-empty run of digits as an int; nullopt for anything else or a value
// that does not fit.
inline std::optional<int> ReadDecimalInt(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace Quorvalin
