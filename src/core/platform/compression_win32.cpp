// compression_win32.cpp: the LZNT1 compression service on Windows, through
// ntdll's compression calls, looked up by name at each use.
#include "platform/Compression.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace platform {

namespace {

// ntdll's compression calls. The SDK declares them only for kernel drivers
// and MinGW not at all, so the prototypes are our own.
using NtStatus = LONG;
using RtlGetCompressionWorkSpaceSizeFn = NtStatus(NTAPI*)(USHORT formatAndEngine,
                                                          PULONG bufferWorkSpaceSize,
                                                          PULONG fragmentWorkSpaceSize);
using RtlCompressBufferFn = NtStatus(NTAPI*)(USHORT formatAndEngine, PUCHAR uncompressed,
                                             ULONG uncompressedSize, PUCHAR compressed,
                                             ULONG compressedSize, ULONG uncompressedChunkSize,
                                             PULONG finalCompressedSize, PVOID workSpace);
using RtlDecompressBufferFn = NtStatus(NTAPI*)(USHORT format, PUCHAR uncompressed,
                                               ULONG uncompressedSize, PUCHAR compressed,
                                               ULONG compressedSize, PULONG finalUncompressedSize);

constexpr NtStatus kStatusSuccess = 0;
constexpr USHORT kCompressFormat = COMPRESSION_FORMAT_LZNT1 | COMPRESSION_ENGINE_MAXIMUM;
constexpr USHORT kDecompressFormat = COMPRESSION_FORMAT_LZNT1;
constexpr ULONG kChunkSize = 4096;
constexpr std::size_t kLargest = std::numeric_limits<ULONG>::max();

bool Fail(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
    return false;
}

std::string StatusText(const char* call, NtStatus status) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed: 0x%08lX", call, static_cast<unsigned long>(status));
    return text;
}

// The named ntdll export, or null. ntdll is mapped into every process, so the
// load is only a fallback for a process where the lookup by handle fails.
template <typename Fn>
Fn NtdllFunction(const char* name) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) {
        ntdll = LoadLibraryW(L"ntdll.dll");
    }
    if (!ntdll) {
        return nullptr;
    }
    // Through void(*)() so that the compiler accepts the change of signature.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, name)));
}

}  // namespace

bool CompressLznt1(ByteSpan input, ByteVector& stream, std::string* error) {
    if (input.size() > kLargest) {
        return Fail(error, "CompressLznt1: input of " + std::to_string(input.size()) + " bytes is too large");
    }
    const auto workSpaceSize = NtdllFunction<RtlGetCompressionWorkSpaceSizeFn>("RtlGetCompressionWorkSpaceSize");
    const auto compress = NtdllFunction<RtlCompressBufferFn>("RtlCompressBuffer");
    if (!workSpaceSize || !compress) {
        return Fail(error, "CompressLznt1: ntdll.dll has no RtlGetCompressionWorkSpaceSize or RtlCompressBuffer");
    }
    ULONG bufferWorkSpace = 0;
    ULONG fragmentWorkSpace = 0;
    NtStatus status = workSpaceSize(kCompressFormat, &bufferWorkSpace, &fragmentWorkSpace);
    if (status != kStatusSuccess || bufferWorkSpace == 0) {
        return Fail(error, StatusText("RtlGetCompressionWorkSpaceSize", status));
    }
    std::vector<std::uint8_t> workSpace(bufferWorkSpace);
    const std::size_t size = input.size();
    // Room for chunks that do not shrink (each adds a 2-byte header).
    stream.assign(std::min(kLargest, size + size / 8 + 1024), 0);
    ULONG finalSize = 0;
    status = compress(kCompressFormat, const_cast<PUCHAR>(input.data()), static_cast<ULONG>(size),
                      stream.data(), static_cast<ULONG>(stream.size()), kChunkSize, &finalSize,
                      workSpace.data());
    if (status != kStatusSuccess || finalSize == 0) {
        return Fail(error, StatusText("RtlCompressBuffer", status));
    }
    stream.resize(finalSize);
    return true;
}

bool DecompressLznt1(ByteSpan stream, std::span<std::uint8_t> output, std::size_t& decodedSize,
                     std::string* error) {
    if (stream.size() > kLargest || output.size() > kLargest) {
        return Fail(error, "DecompressLznt1: buffer too large");
    }
    const auto decompress = NtdllFunction<RtlDecompressBufferFn>("RtlDecompressBuffer");
    if (!decompress) {
        return Fail(error, "DecompressLznt1: ntdll.dll has no RtlDecompressBuffer");
    }
    ULONG finalSize = 0;
    const NtStatus status =
        decompress(kDecompressFormat, output.data(), static_cast<ULONG>(output.size()),
                   const_cast<PUCHAR>(stream.data()), static_cast<ULONG>(stream.size()), &finalSize);
    if (status != kStatusSuccess) {
        return Fail(error, StatusText("RtlDecompressBuffer", status));
    }
    decodedSize = finalSize;
    return true;
}

}  // namespace platform
