// TextFields.h: the fixed-size character buffers that the interface
// library's text inputs edit, filled from and read back as strings.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace Quorvalin {

// Puts `text` into the buffer, cut to what fits before the terminating zero.
template <std::size_t N>
void SetTextField(std::array<char, N>& field, const std::string& text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(field.data(), text.data(), length);
    field[length] = '\0';
}

// The buffer's text up to its first zero (all of it when there is none).
template <std::size_t N>
std::string TextFieldText(const std::array<char, N>& field) {
    return std::string(field.data(), strnlen(field.data(), N));
}

}  // namespace Quorvalin
