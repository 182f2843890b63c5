// FileBytes.h: reading a whole file into memory.
#pragma once

#include <filesystem>
#include <string>

// Reads every byte of the regular file at `path` into `bytes`. Returns false,
// leaving `bytes` unchanged, when the file does not open, is not a regular
// file or a read fails.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);
