// DxgiSdkValues.h: the Windows SDK's DXGI values the product relies on, as
// lists: interface IDs, constants and structure layouts. The Linux
// declarations (DxgiDeclarations.h) take their interface IDs from here and
// are checked against the other lists; the Windows build checks the SDK
// against all of them (DxgiDeclarationsCheck_win32.cpp). So the two sides
// cannot drift apart without a build failing.
#pragma once

// X(interface, Data1, Data2, Data3, Data4[0] ... Data4[7]). ID3D10Blob (ID3DBlob)
// is here because Debian's dxguids.h gives no __uuidof for it.
#define QUORVALIN_DXGI_INTERFACE_IDS(X)                                                                 \
    X(IDXGIObject, 0xaec22fb8, 0x76f3, 0x4639, 0x9b, 0xe0, 0x28, 0xeb, 0x43, 0xa6, 0x7a, 0x2e)          \
    X(IDXGIDeviceSubObject, 0x3d3e0379, 0xf9de, 0x4d58, 0xbb, 0x6c, 0x18, 0xd6, 0x29, 0x92, 0xf1, 0xa6) \
    X(IDXGIFactory, 0x7b7166ec, 0x21c7, 0x44ae, 0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a, 0xe3, 0x69)         \
    X(IDXGIFactory1, 0x770aae78, 0xf26f, 0x4dba, 0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1, 0xb3, 0x87)        \
    X(IDXGIFactory2, 0x50c83a1c, 0xe072, 0x4c48, 0x87, 0xb0, 0x36, 0x30, 0xfa, 0x36, 0xa6, 0xd0)        \
    X(IDXGIFactory3, 0x25483823, 0xcd46, 0x4c7d, 0x86, 0xca, 0x47, 0xaa, 0x95, 0xb8, 0x37, 0xbd)        \
    X(IDXGIFactory4, 0x1bc6ea02, 0xef36, 0x464f, 0xbf, 0x0c, 0x21, 0xca, 0x39, 0xe5, 0x16, 0x8a)        \
    X(IDXGIFactory5, 0x7632e1f5, 0xee65, 0x4dca, 0x87, 0xfd, 0x84, 0xcd, 0x75, 0xf8, 0x83, 0x8d)        \
    X(IDXGIAdapter, 0x2411e7e1, 0x12ac, 0x4ccf, 0xbd, 0x14, 0x97, 0x98, 0xe8, 0x53, 0x4d, 0xc0)         \
    X(IDXGIAdapter1, 0x29038f61, 0x3839, 0x4626, 0x91, 0xfd, 0x08, 0x68, 0x79, 0x01, 0x1a, 0x05)        \
    X(IDXGIAdapter2, 0x0aa1ae0a, 0xfa0e, 0x4b84, 0x86, 0x44, 0xe0, 0x5f, 0xf8, 0xe5, 0xac, 0xb5)        \
    X(IDXGIAdapter3, 0x645967a4, 0x1392, 0x4310, 0xa7, 0x98, 0x80, 0x53, 0xce, 0x3e, 0x93, 0xfd)        \
    X(IDXGISwapChain, 0x310d36a0, 0xd2e7, 0x4c0a, 0xaa, 0x04, 0x6a, 0x9d, 0x23, 0xb8, 0x88, 0x6a)       \
    X(IDXGISwapChain1, 0x790a45f7, 0x0d42, 0x4876, 0x98, 0x3a, 0x0a, 0x55, 0xcf, 0xe6, 0xf4, 0xaa)      \
    X(IDXGISwapChain2, 0xa8be2ac4, 0x199f, 0x4946, 0xb3, 0x31, 0x79, 0x59, 0x9f, 0xb9, 0x8d, 0xe7)      \
    X(IDXGISwapChain3, 0x94d99bdb, 0xf1f8, 0x4ab0, 0xb2, 0x36, 0x7d, 0xa0, 0x17, 0x0e, 0xda, 0xb1)      \
    X(ID3D10Blob, 0x8ba5fb08, 0x5195, 0x40e2, 0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02)

// X(name, value): constants and enumerators.
#define QUORVALIN_DXGI_CONSTANTS(X)                  \
    X(DXGI_CREATE_FACTORY_DEBUG, 0x01)               \
    X(DXGI_USAGE_RENDER_TARGET_OUTPUT, 0x20)         \
    X(DXGI_PRESENT_TEST, 0x01)                       \
    X(DXGI_PRESENT_ALLOW_TEARING, 0x200)             \
    X(DXGI_MWA_NO_WINDOW_CHANGES, 0x1)               \
    X(DXGI_MWA_NO_ALT_ENTER, 0x2)                    \
    X(DXGI_MWA_NO_PRINT_SCREEN, 0x4)                 \
    X(DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL, 3)           \
    X(DXGI_SWAP_EFFECT_FLIP_DISCARD, 4)              \
    X(DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING, 2048)      \
    X(DXGI_SCALING_STRETCH, 0)                       \
    X(DXGI_SCALING_NONE, 1)                          \
    X(DXGI_ALPHA_MODE_UNSPECIFIED, 0)                \
    X(DXGI_ADAPTER_FLAG_SOFTWARE, 2)                 \
    X(DXGI_MEMORY_SEGMENT_GROUP_LOCAL, 0)            \
    X(DXGI_MEMORY_SEGMENT_GROUP_NON_LOCAL, 1)        \
    X(DXGI_FEATURE_PRESENT_ALLOW_TEARING, 0)         \
    X(DXGI_MODE_ROTATION_IDENTITY, 1)                \
    X(DXGI_ERROR_INVALID_CALL, HRESULT(0x887A0001L)) \
    X(DXGI_ERROR_NOT_FOUND, HRESULT(0x887A0002L))    \
    X(DXGI_ERROR_UNSUPPORTED, HRESULT(0x887A0004L))

// X(structure, size): sizes of structures without text fields (WCHAR is two
// bytes on Windows and four here, so the adapter descriptions differ).
#define QUORVALIN_DXGI_SIZES(X)            \
    X(DXGI_SWAP_CHAIN_DESC1, 48)           \
    X(DXGI_SWAP_CHAIN_FULLSCREEN_DESC, 20) \
    X(DXGI_QUERY_VIDEO_MEMORY_INFO, 32)    \
    X(DXGI_MODE_DESC, 28)                  \
    X(DXGI_RGBA, 16)

// X(structure, field, offset)
#define QUORVALIN_DXGI_OFFSETS(X)                           \
    X(DXGI_SWAP_CHAIN_DESC1, Format, 8)                     \
    X(DXGI_SWAP_CHAIN_DESC1, SampleDesc, 16)                \
    X(DXGI_SWAP_CHAIN_DESC1, BufferUsage, 24)               \
    X(DXGI_SWAP_CHAIN_DESC1, BufferCount, 28)               \
    X(DXGI_SWAP_CHAIN_DESC1, Scaling, 32)                   \
    X(DXGI_SWAP_CHAIN_DESC1, SwapEffect, 36)                \
    X(DXGI_SWAP_CHAIN_DESC1, AlphaMode, 40)                 \
    X(DXGI_SWAP_CHAIN_DESC1, Flags, 44)                     \
    X(DXGI_QUERY_VIDEO_MEMORY_INFO, Budget, 0)              \
    X(DXGI_QUERY_VIDEO_MEMORY_INFO, CurrentUsage, 8)        \
    X(DXGI_QUERY_VIDEO_MEMORY_INFO, CurrentReservation, 24)

// The checks both builds run on these lists.
#define QUORVALIN_DXGI_CHECK_CONSTANT(name, value)                                                        \
    static_assert(static_cast<long long>(name) == static_cast<long long>(value), "DXGI value of " #name);
#define QUORVALIN_DXGI_CHECK_SIZE(type, size) static_assert(sizeof(type) == (size), "size of " #type);
#define QUORVALIN_DXGI_CHECK_OFFSET(type, field, offset)                              \
    static_assert(offsetof(type, field) == (offset), "offset of " #type "::" #field);
