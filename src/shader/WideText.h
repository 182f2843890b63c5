// WideText.h: wide text to and from UTF-8, shared by the compiler context and the Linux
// compiler stand-in. Internal to src/shader.
//
// wchar_t holds UTF-16 on Windows and UTF-32 on Linux; both are handled here
// in plain C++ so that the two builds convert alike. Unpaired surrogates and
// values beyond U+10FFFF become U+FFFD, as the Windows conversion does.
#pragma once

#include "core/Utf8Append.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace shader_text {

inline std::string WideToUtf8(std::wstring_view text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = static_cast<std::uint32_t>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate counts only when a low one follows (UTF-16 pairs;
            // in UTF-32 text a surrogate is never valid on its own either).
            const std::uint32_t next = i + 1 < text.size() ? static_cast<std::uint32_t>(text[i + 1]) : 0;
            if (sizeof(wchar_t) == 2 && next >= 0xDC00 && next <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            } else {
                cp = kReplacement;
            }
        } else if ((cp >= 0xDC00 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// UTF-8 to wide text (UTF-16 or UTF-32 by the width of wchar_t). Malformed
// sequences become U+FFFD.
inline std::wstring Utf8ToWide(std::string_view text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        std::uint32_t cp = kReplacement;
        if (length == 1) {
            cp = lead;
        } else if (length > 1 && i + length <= text.size()) {
            cp = lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    cp = kReplacement;
                    length = k;
                    break;
                }
                cp = (cp << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
            constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp != kReplacement && (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
                cp = kReplacement;
            }
        } else {
            length = 1;
        }
        i += length;
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

}  // namespace shader_text
