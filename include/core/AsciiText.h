// AsciiText.h: ASCII case folding for names the product compares without
// regard to case (file names, extensions, option values, transition names).
// Only 'A'-'Z' change; other bytes, UTF-8 included, stay as they are.
#pragma once

#include <string>
#include <string_view>

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = AsciiLower(c);
    }
    return lower;
}
