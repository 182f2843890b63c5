// HlslChars.h: character classes of the build's HLSL text tools, private to
// the build library. ASCII only and independent of the C locale, so a byte
// above 0x7F is never a letter or a space.
#pragma once

namespace hlsl_chars {

// The C library's space class: space, tab, line feed, vertical tab, form
// feed, carriage return.
constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

constexpr bool IsIdentifierChar(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

}  // namespace hlsl_chars
