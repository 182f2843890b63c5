// TextBytes.h: how the code editor reads the bytes of its UTF-8 text.
//
// Every test takes the byte as unsigned and answers for ASCII only, as the C
// library does in the "C" locale: the bytes of a multi-byte sequence are
// never spaces, letters or digits, and upper-casing leaves them alone. The
// editor never hands a plain `char` to the C classification functions.
#pragma once

#include <cstdint>

// Bytes a UTF-8 sequence occupies, judged from its lead byte (1 for any byte
// that does not start a longer sequence). Nothing validates the rest.
constexpr int Utf8SequenceLength(std::uint8_t lead) {
    if ((lead & 0xFE) == 0xFC) return 6;
    if ((lead & 0xFC) == 0xF8) return 5;
    if ((lead & 0xF8) == 0xF0) return 4;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xE0) == 0xC0) return 2;
    return 1;
}

namespace text_bytes {

constexpr bool IsUtf8Continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }
// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsSpace(std::uint8_t byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }
// Space or tab.
constexpr bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t'; }
constexpr bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
constexpr bool IsAlpha(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}
constexpr bool IsAlnum(std::uint8_t byte) { return IsAlpha(byte) || IsDigit(byte); }
constexpr char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace text_bytes
