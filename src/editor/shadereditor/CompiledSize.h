// CompiledSize.h: the compiled-size readout of the Shader Editor's heading.
#pragma once

#include <cstdint>
#include <string>

// Bytes in the largest unit that keeps the number at or above 1 (B, KB, MB,
// GB; at most three divisions by 1024): "1023 B", "1.50 KB", "1024.00 GB".
std::string FormatCompiledSize(std::uint64_t bytes);
