// PathText.h: UTF-8 text <-> std::filesystem::path.
//
// Paths are UTF-8 everywhere inside the program; these two helpers are the
// only conversions, so a non-ASCII project folder works on both platforms
// (Windows paths are wide inside std::filesystem).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
