// FileBytes.h: reading a whole file, or one range of it, into memory. Each
// function also returns false when what it would read is more than the
// process can hold: a very large file is a failure, not a crash.
#pragma once

#include "core/ByteIo.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Reads every byte of the regular file at `path` into `bytes`. Returns false,
// leaving `bytes` unchanged, when the file does not open, is not a regular
// file or a read fails.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

// Reads `size` bytes at `offset` of the regular file at `path` into `bytes`.
// The range is checked against the file's length before anything is
// allocated, so a size read from a damaged file costs nothing. Returns false,
// leaving `bytes` unchanged, when the file does not open, the range runs past
// its end or a read fails.
bool ReadFileRange(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t size,
                   ByteVector& bytes);

// Appends every byte of the regular file at `path` to `bytes`. Returns false,
// leaving `bytes` as it was, when the file does not open, is not a regular
// file or a read fails.
bool AppendFileBytes(const std::filesystem::path& path, ByteVector& bytes);
