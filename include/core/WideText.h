// WideText.h: UTF-8 <-> the platform's wide text (UTF-16 on Windows, UTF-32
// elsewhere) without the OS, for texts that live as wide strings on both
// platforms (the IDE's cached window title). Bytes that are not UTF-8 and
// lone surrogates become U+FFFD.
#pragma once

#include "core/Utf8Append.h"

#include <cstdint>
#include <string>
#include <string_view>

inline std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Lead byte patterns 110xxxxx, 1110xxxx and 11110xxx give lengths 2, 3 and 4; a
        // continuation byte or 0xF8 and above gives 0, which is invalid.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // The mask keeps the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
        std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        bool valid = length != 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        valid = valid && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!valid) {
            // A bad sequence costs one U+FFFD and advances one byte, so a truncated "\xE2\x82"
            // yields two replacements.
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        // On 16-bit wchar_t a value above the BMP splits into a pair: U+1F600 gives 0xF600, then
        // 0xD83D and 0xDE00.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

inline std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        // A high surrogate without a following low one is left alone and replaced below.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // This also catches values above U+10FFFF, which only a 32-bit wchar_t can hold.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}
