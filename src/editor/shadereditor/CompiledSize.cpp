// CompiledSize.cpp: FormatCompiledSize.
#include "editor/shadereditor/CompiledSize.h"

#include <array>
#include <cstdio>

std::string FormatCompiledSize(std::uint64_t bytes) {
    static constexpr std::array<const char*, 4> kUnits = {"B", "KB", "MB", "GB"};
    double size = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at GB, so large sizes stay in GB: 1536 gives "1.50 KB" and 2^40 gives "1024.00 GB".
    while (size >= 1024.0 && unit + 1 < kUnits.size()) {
        size /= 1024.0;
        ++unit;
    }
    char text[64];
    // Sizes under 1024 are printed from the integer, with no decimals.
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes), kUnits[0]);
    } else {
        std::snprintf(text, sizeof text, "%.2f %s", size, kUnits[unit]);
    }
    return text;
}
