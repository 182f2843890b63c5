// DxgiDeclarationsCheck_win32.cpp: compiled only in the Windows build, where
// the SDK's DXGI headers are present. It checks at compile time that the
// values the Linux build declares for itself (graphics/headless/
// DxgiSdkValues.h) are the SDK's: interface IDs, constants and layouts.
// It holds no code.
#include "platform/D3D12Api.h"

#include "graphics/headless/DxgiSdkValues.h"

#include <cstddef>

namespace {

constexpr bool SameGuid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}

#define QUORVALIN_DXGI_CHECK_IID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)              \
    static_assert(SameGuid(__uuidof(name), GUID{l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}), \
                  "IID of " #name);

QUORVALIN_DXGI_INTERFACE_IDS(QUORVALIN_DXGI_CHECK_IID)
QUORVALIN_DXGI_CONSTANTS(QUORVALIN_DXGI_CHECK_CONSTANT)
QUORVALIN_DXGI_SIZES(QUORVALIN_DXGI_CHECK_SIZE)
QUORVALIN_DXGI_OFFSETS(QUORVALIN_DXGI_CHECK_OFFSET)

}  // namespace
