// DxgiDeclarations.h: the DXGI interfaces, types and constants the product
// uses, declared for the Linux build, where Debian's DirectX-Headers bring
// d3d12.h but no DXGI. Names, method order, signatures and interface IDs are
// those of the Windows SDK (written from its public documentation); the
// headless runtime (src/graphics/headless) implements them.
//
// Include platform/D3D12Api.h rather than this file. Interfaces the product
// never calls (outputs, DXGI devices) are only forward-declared.
//
// Index: [SECTION] Constants, Enumerations, Structures, Interfaces, Functions.
#pragma once

#include <wsl/winadapter.h>
#include <directx/d3d12.h>
#include <dxguids/dxguids.h>

#include "graphics/headless/DxgiSdkValues.h"

#include <cstddef>

// [SECTION] Constants ---------------------------------------------------------

#define DXGI_CREATE_FACTORY_DEBUG 0x01

// Usage bits are OR-ed together into the BufferUsage field of the swap-chain descriptions; a back
// buffer that is drawn into through a render-target view needs DXGI_USAGE_RENDER_TARGET_OUTPUT
// among them.
#define DXGI_USAGE_SHADER_INPUT 0x00000010UL
#define DXGI_USAGE_RENDER_TARGET_OUTPUT 0x00000020UL
#define DXGI_USAGE_BACK_BUFFER 0x00000040UL
#define DXGI_USAGE_SHARED 0x00000080UL
#define DXGI_USAGE_READ_ONLY 0x00000100UL
#define DXGI_USAGE_DISCARD_ON_PRESENT 0x00000200UL
#define DXGI_USAGE_UNORDERED_ACCESS 0x00000400UL

// Present flag bits, OR-ed into the Flags argument of Present and Present1. Passing 0 presents
// normally. No bit 0x80 is defined in this list.
#define DXGI_PRESENT_TEST 0x00000001UL
#define DXGI_PRESENT_DO_NOT_SEQUENCE 0x00000002UL
#define DXGI_PRESENT_RESTART 0x00000004UL
#define DXGI_PRESENT_DO_NOT_WAIT 0x00000008UL
#define DXGI_PRESENT_STEREO_PREFER_RIGHT 0x00000010UL
#define DXGI_PRESENT_STEREO_TEMPORARY_MONO 0x00000020UL
#define DXGI_PRESENT_RESTRICT_TO_OUTPUT 0x00000040UL
#define DXGI_PRESENT_USE_DURATION 0x00000100UL
// DXGI accepts this flag only with sync interval 0, on a windowed swap chain created with
// DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING; otherwise Present fails. That is the path SwapChain::Present
// takes without vsync.
#define DXGI_PRESENT_ALLOW_TEARING 0x00000200UL

// Flags for IDXGIFactory::MakeWindowAssociation. DXGI_MWA_NO_ALT_ENTER is the bit that turns off
// DXGI's own Alt+Enter switch. DXGI_MWA_VALID is the OR of the three bits: 1 | 2 | 4 = 7.
#define DXGI_MWA_NO_WINDOW_CHANGES (1 << 0)
#define DXGI_MWA_NO_ALT_ENTER (1 << 1)
#define DXGI_MWA_NO_PRINT_SCREEN (1 << 2)
#define DXGI_MWA_VALID (0x7)

// Upper bound on BufferCount. SwapChain's two buffers lie well inside it.
#define DXGI_MAX_SWAP_CHAIN_BUFFERS (16)

// Some DXGI codes already come with the WSL stubs; these complete the set
// the runtime returns.
#ifndef DXGI_ERROR_WAS_STILL_DRAWING
#define DXGI_ERROR_WAS_STILL_DRAWING ((HRESULT)0x887A000AL)
#endif
#ifndef DXGI_ERROR_NOT_CURRENTLY_AVAILABLE
// Each #ifndef keeps a value the WSL stubs already define, so the macro is never redefined.
#define DXGI_ERROR_NOT_CURRENTLY_AVAILABLE ((HRESULT)0x887A0022L)
#endif

// A plain UINT, so the DXGI_USAGE_* macros can be OR-ed and stored in BufferUsage without casts.
typedef UINT DXGI_USAGE;

// [SECTION] Enumerations ------------------------------------------------------

typedef enum DXGI_MODE_SCANLINE_ORDER {
    // Used by DXGI_MODE_DESC and the full-screen description; UNSPECIFIED, the zero value, leaves
    // the choice to DXGI.
    DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0,
    DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE = 1,
    DXGI_MODE_SCANLINE_ORDER_UPPER_FIELD_FIRST = 2,
    DXGI_MODE_SCANLINE_ORDER_LOWER_FIELD_FIRST = 3
} DXGI_MODE_SCANLINE_ORDER;

typedef enum DXGI_MODE_SCALING {
    DXGI_MODE_SCALING_UNSPECIFIED = 0,
    DXGI_MODE_SCALING_CENTERED = 1,
    DXGI_MODE_SCALING_STRETCHED = 2
} DXGI_MODE_SCALING;

// Taken by IDXGISwapChain1::SetRotation and GetRotation.
typedef enum DXGI_MODE_ROTATION {
    DXGI_MODE_ROTATION_UNSPECIFIED = 0,
    DXGI_MODE_ROTATION_IDENTITY = 1,
    DXGI_MODE_ROTATION_ROTATE90 = 2,
    DXGI_MODE_ROTATION_ROTATE180 = 3,
    DXGI_MODE_ROTATION_ROTATE270 = 4
} DXGI_MODE_ROTATION;

// Value 2 is absent, as in the SDK. Direct3D 12 swap chains take only the two flip effects;
// SwapChain creates its chain with DXGI_SWAP_CHAIN_FLAG_DISCARD's counterpart here, FLIP_DISCARD
// (4).
typedef enum DXGI_SWAP_EFFECT {
    DXGI_SWAP_EFFECT_DISCARD = 0,
    DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
    DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL = 3,
    DXGI_SWAP_EFFECT_FLIP_DISCARD = 4
} DXGI_SWAP_EFFECT;

// Each member is a distinct power of two, so members OR together into DXGI_SWAP_CHAIN_DESC1::Flags
// and into the SwapChainFlags argument of ResizeBuffers.
typedef enum DXGI_SWAP_CHAIN_FLAG {
    DXGI_SWAP_CHAIN_FLAG_NONPREROTATED = 1,
    DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2,
    DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE = 4,
    DXGI_SWAP_CHAIN_FLAG_RESTRICTED_CONTENT = 8,
    DXGI_SWAP_CHAIN_FLAG_RESTRICT_SHARED_RESOURCE_DRIVER = 16,
    DXGI_SWAP_CHAIN_FLAG_DISPLAY_ONLY = 32,
    DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT = 64,
    DXGI_SWAP_CHAIN_FLAG_FOREGROUND_LAYER = 128,
    DXGI_SWAP_CHAIN_FLAG_FULLSCREEN_VIDEO = 256,
    DXGI_SWAP_CHAIN_FLAG_YUV_VIDEO = 512,
    DXGI_SWAP_CHAIN_FLAG_HW_PROTECTED = 1024,
    // A chain created with this flag must pass it again to ResizeBuffers; DXGI rejects a resize
    // whose flags drop it.
    DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING = 2048,
    DXGI_SWAP_CHAIN_FLAG_RESTRICTED_TO_ALL_HOLOGRAPHIC_DISPLAYS = 4096
} DXGI_SWAP_CHAIN_FLAG;

// DXGI_SCALING_STRETCH is 0, so a zero-initialised DXGI_SWAP_CHAIN_DESC1 stretches the buffers to
// the window.
typedef enum DXGI_SCALING {
    DXGI_SCALING_STRETCH = 0,
    DXGI_SCALING_NONE = 1,
    DXGI_SCALING_ASPECT_RATIO_STRETCH = 2
} DXGI_SCALING;

// The FORCE_DWORD member keeps the enumeration 32 bits wide, so it has the SDK's size inside
// DXGI_SWAP_CHAIN_DESC1.
typedef enum DXGI_ALPHA_MODE {
    DXGI_ALPHA_MODE_UNSPECIFIED = 0,
    DXGI_ALPHA_MODE_PREMULTIPLIED = 1,
    DXGI_ALPHA_MODE_STRAIGHT = 2,
    DXGI_ALPHA_MODE_IGNORE = 3,
    DXGI_ALPHA_MODE_FORCE_DWORD = 0xffffffff
} DXGI_ALPHA_MODE;

// Bits of DXGI_ADAPTER_DESC1::Flags. Testing for DXGI_ADAPTER_FLAG_SOFTWARE is how a software
// rasteriser in the adapter list is told apart from a hardware adapter.
typedef enum DXGI_ADAPTER_FLAG {
    DXGI_ADAPTER_FLAG_NONE = 0,
    DXGI_ADAPTER_FLAG_REMOTE = 1,
    DXGI_ADAPTER_FLAG_SOFTWARE = 2,
    DXGI_ADAPTER_FLAG_FORCE_DWORD = 0xffffffff
} DXGI_ADAPTER_FLAG;

// Appears only in DXGI_ADAPTER_DESC2.
typedef enum DXGI_GRAPHICS_PREEMPTION_GRANULARITY {
    DXGI_GRAPHICS_PREEMPTION_DMA_BUFFER_BOUNDARY = 0,
    DXGI_GRAPHICS_PREEMPTION_PRIMITIVE_BOUNDARY = 1,
    DXGI_GRAPHICS_PREEMPTION_TRIANGLE_BOUNDARY = 2,
    DXGI_GRAPHICS_PREEMPTION_PIXEL_BOUNDARY = 3,
    DXGI_GRAPHICS_PREEMPTION_INSTRUCTION_BOUNDARY = 4
} DXGI_GRAPHICS_PREEMPTION_GRANULARITY;

typedef enum DXGI_COMPUTE_PREEMPTION_GRANULARITY {
    DXGI_COMPUTE_PREEMPTION_DMA_BUFFER_BOUNDARY = 0,
    DXGI_COMPUTE_PREEMPTION_DISPATCH_BOUNDARY = 1,
    DXGI_COMPUTE_PREEMPTION_THREAD_GROUP_BOUNDARY = 2,
    DXGI_COMPUTE_PREEMPTION_THREAD_BOUNDARY = 3,
    DXGI_COMPUTE_PREEMPTION_INSTRUCTION_BOUNDARY = 4
} DXGI_COMPUTE_PREEMPTION_GRANULARITY;

// LOCAL is the segment of the adapter's own memory; it is the segment VideoMemoryInfo reports.
typedef enum DXGI_MEMORY_SEGMENT_GROUP {
    DXGI_MEMORY_SEGMENT_GROUP_LOCAL = 0,
    DXGI_MEMORY_SEGMENT_GROUP_NON_LOCAL = 1
} DXGI_MEMORY_SEGMENT_GROUP;

// Feature selector for IDXGIFactory5::CheckFeatureSupport. For PRESENT_ALLOW_TEARING the data is a
// BOOL, and the size argument is sizeof(BOOL).
typedef enum DXGI_FEATURE { DXGI_FEATURE_PRESENT_ALLOW_TEARING = 0 } DXGI_FEATURE;

// [SECTION] Structures --------------------------------------------------------

typedef struct DXGI_MODE_DESC {
    UINT Width;
    UINT Height;
    DXGI_RATIONAL RefreshRate;
    DXGI_FORMAT Format;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
    DXGI_MODE_SCALING Scaling;
} DXGI_MODE_DESC;

// The older description, returned by IDXGISwapChain::GetDesc and taken by
// IDXGIFactory::CreateSwapChain.
typedef struct DXGI_SWAP_CHAIN_DESC {
    DXGI_MODE_DESC BufferDesc;
    DXGI_SAMPLE_DESC SampleDesc;
    DXGI_USAGE BufferUsage;
    UINT BufferCount;
    HWND OutputWindow;
    BOOL Windowed;
    DXGI_SWAP_EFFECT SwapEffect;
    UINT Flags;
} DXGI_SWAP_CHAIN_DESC;

// The description passed to CreateSwapChainForHwnd. Width and Height 0 make DXGI take the window's
// client size. Flip-model chains need SampleDesc count 1, quality 0, and a BufferCount from 2 to
// DXGI_MAX_SWAP_CHAIN_BUFFERS.
typedef struct DXGI_SWAP_CHAIN_DESC1 {
    UINT Width;
    UINT Height;
    DXGI_FORMAT Format;
    BOOL Stereo;
    DXGI_SAMPLE_DESC SampleDesc;
    DXGI_USAGE BufferUsage;
    UINT BufferCount;
    DXGI_SCALING Scaling;
    DXGI_SWAP_EFFECT SwapEffect;
    DXGI_ALPHA_MODE AlphaMode;
    UINT Flags;
} DXGI_SWAP_CHAIN_DESC1;

// Optional in CreateSwapChainForHwnd. A null pointer there gives a windowed chain.
typedef struct DXGI_SWAP_CHAIN_FULLSCREEN_DESC {
    DXGI_RATIONAL RefreshRate;
    DXGI_MODE_SCANLINE_ORDER ScanlineOrdering;
    DXGI_MODE_SCALING Scaling;
    BOOL Windowed;
} DXGI_SWAP_CHAIN_FULLSCREEN_DESC;

// Argument of Present1. A DirtyRectsCount of 0, with the pointers null, presents the whole frame.
typedef struct DXGI_PRESENT_PARAMETERS {
    UINT DirtyRectsCount;
    RECT* pDirtyRects;
    RECT* pScrollRect;
    POINT* pScrollOffset;
} DXGI_PRESENT_PARAMETERS;

// Filled by IDXGISwapChain::GetFrameStatistics.
typedef struct DXGI_FRAME_STATISTICS {
    UINT PresentCount;
    UINT PresentRefreshCount;
    UINT SyncRefreshCount;
    LARGE_INTEGER SyncQPCTime;
    LARGE_INTEGER SyncGPUTime;
} DXGI_FRAME_STATISTICS;

// Colour for IDXGISwapChain1::SetBackgroundColor and GetBackgroundColor, one float per channel.
typedef struct DXGI_RGBA {
    float r;
    float g;
    float b;
    float a;
} DXGI_RGBA;

// The 3x2 transform of IDXGISwapChain2::SetMatrixTransform, in row-major member names.
typedef struct DXGI_MATRIX_3X2_F {
    FLOAT _11;
    FLOAT _12;
    FLOAT _21;
    FLOAT _22;
    FLOAT _31;
    FLOAT _32;
} DXGI_MATRIX_3X2_F;

// Description is UTF-16 on Windows; here WCHAR is the platform's wchar_t.
typedef struct DXGI_ADAPTER_DESC {
    // A fixed array of 128 WCHARs holding a null-terminated name. A copy should stop at the
    // terminator rather than take all 128 elements.
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    // Sizes in bytes. On a 64-bit build SIZE_T is 64 bits wide, so the value fits
    // AdapterInfo::dedicatedVideoMemory unchanged.
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    // IDXGIFactory4::EnumAdapterByLuid accepts this identifier to find the same adapter again.
    LUID AdapterLuid;
} DXGI_ADAPTER_DESC;

// The same fields as DXGI_ADAPTER_DESC plus Flags. IDXGIAdapter1::GetDesc1 fills it; the adapter
// list's descriptions and memory sizes come from this form.
typedef struct DXGI_ADAPTER_DESC1 {
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
    // Holds DXGI_ADAPTER_FLAG bits as a UINT rather than the enumeration type, so several bits can
    // be set at once.
    UINT Flags;
} DXGI_ADAPTER_DESC1;

typedef struct DXGI_ADAPTER_DESC2 {
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
    UINT Flags;
    DXGI_GRAPHICS_PREEMPTION_GRANULARITY GraphicsPreemptionGranularity;
    DXGI_COMPUTE_PREEMPTION_GRANULARITY ComputePreemptionGranularity;
} DXGI_ADAPTER_DESC2;

// Budget comes before CurrentUsage here, while VideoMemoryInfo orders them the other way round.
// Copy the two by name; a raw copy between the structures would swap them.
typedef struct DXGI_QUERY_VIDEO_MEMORY_INFO {
    UINT64 Budget;
    UINT64 CurrentUsage;
    UINT64 AvailableForReservation;
    UINT64 CurrentReservation;
} DXGI_QUERY_VIDEO_MEMORY_INFO;

// [SECTION] Interfaces --------------------------------------------------------
// Windows declares the methods below in this order; the order is the ABI.

struct IDXGIOutput;  // never called by the product; only passed as null

// Base of every DXGI interface. GetParent returns the object that created this one, for example
// the factory behind an adapter or a swap chain.
struct IDXGIObject : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID Name, UINT DataSize, const void* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID Name, const IUnknown* pUnknown) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID Name, UINT* pDataSize, void* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** ppParent) = 0;
};

struct IDXGIDeviceSubObject : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** ppDevice) = 0;
};

// Interface returned by EnumAdapters. Only GetDesc matters to the product; EnumOutputs would hand
// out IDXGIOutput, which is never called.
struct IDXGIAdapter : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE EnumOutputs(UINT Output, IDXGIOutput** ppOutput) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID InterfaceName,
                                                            LARGE_INTEGER* pUMDVersion) = 0;
};

struct IDXGIAdapter1 : public IDXGIAdapter {
    virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* pDesc) = 0;
};

struct IDXGIAdapter2 : public IDXGIAdapter1 {
    virtual HRESULT STDMETHODCALLTYPE GetDesc2(DXGI_ADAPTER_DESC2* pDesc) = 0;
};

// The level that adds QueryVideoMemoryInfo. GpuDevice holds its adapter at this level, so an
// adapter that cannot be queried for it fails Initialize.
struct IDXGIAdapter3 : public IDXGIAdapter2 {
    virtual HRESULT STDMETHODCALLTYPE
    RegisterHardwareContentProtectionTeardownStatusEvent(HANDLE hEvent, DWORD* pdwCookie) = 0;
    virtual void STDMETHODCALLTYPE UnregisterHardwareContentProtectionTeardownStatus(DWORD dwCookie) = 0;
    // NodeIndex 0 selects the first node, which is the only node on a single-GPU adapter. The call
    // fills all four fields of DXGI_QUERY_VIDEO_MEMORY_INFO for the chosen segment group.
    virtual HRESULT STDMETHODCALLTYPE
    QueryVideoMemoryInfo(UINT NodeIndex, DXGI_MEMORY_SEGMENT_GROUP MemorySegmentGroup,
                         DXGI_QUERY_VIDEO_MEMORY_INFO* pVideoMemoryInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoMemoryReservation(UINT NodeIndex,
                                                                DXGI_MEMORY_SEGMENT_GROUP MemorySegmentGroup,
                                                                UINT64 Reservation) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterVideoMemoryBudgetChangeNotificationEvent(HANDLE hEvent,
                                                                                       DWORD* pdwCookie) = 0;
    virtual void STDMETHODCALLTYPE UnregisterVideoMemoryBudgetChangeNotification(DWORD dwCookie) = 0;
};

// Declared in full even though most methods go unused: every virtual method occupies a vtable
// slot, so dropping or moving one would shift the slots of Present, GetBuffer and ResizeBuffers.
struct IDXGISwapChain : public IDXGIDeviceSubObject {
    // SyncInterval 0 presents at once; 1 waits for one vertical blank. SwapChain::Present passes
    // one of those two values.
    virtual HRESULT STDMETHODCALLTYPE Present(UINT SyncInterval, UINT Flags) = 0;
    // Buffer ranges from 0 to BufferCount - 1. Under the flip model in Direct3D 12, each index
    // yields its own back-buffer resource.
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(UINT Buffer, REFIID riid, void** ppSurface) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL Fullscreen, IDXGIOutput* pTarget) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* pFullscreen, IDXGIOutput** ppTarget) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* pDesc) = 0;
    // DXGI refuses the call while any reference to a back buffer is still held. BufferCount 0
    // keeps the current count, and DXGI_FORMAT_UNKNOWN keeps the current format.
    virtual HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT BufferCount, UINT Width, UINT Height,
                                                    DXGI_FORMAT NewFormat, UINT SwapChainFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* pNewTargetParameters) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** ppOutput) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* pStats) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* pLastPresentCount) = 0;
};

struct IDXGISwapChain1 : public IDXGISwapChain {
    virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_SWAP_CHAIN_DESC1* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFullscreenDesc(DXGI_SWAP_CHAIN_FULLSCREEN_DESC* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHwnd(HWND* pHwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCoreWindow(REFIID refiid, void** ppUnk) = 0;
    // Present with dirty and scroll regions described by DXGI_PRESENT_PARAMETERS.
    virtual HRESULT STDMETHODCALLTYPE Present1(UINT SyncInterval, UINT PresentFlags,
                                               const DXGI_PRESENT_PARAMETERS* pPresentParameters) = 0;
    virtual BOOL STDMETHODCALLTYPE IsTemporaryMonoSupported() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRestrictToOutput(IDXGIOutput** ppRestrictToOutput) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBackgroundColor(const DXGI_RGBA* pColor) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBackgroundColor(DXGI_RGBA* pColor) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRotation(DXGI_MODE_ROTATION Rotation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRotation(DXGI_MODE_ROTATION* pRotation) = 0;
};

struct IDXGISwapChain2 : public IDXGISwapChain1 {
    virtual HRESULT STDMETHODCALLTYPE SetSourceSize(UINT Width, UINT Height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourceSize(UINT* pWidth, UINT* pHeight) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT MaxLatency) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* pMaxLatency) = 0;
    virtual HANDLE STDMETHODCALLTYPE GetFrameLatencyWaitableObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMatrixTransform(const DXGI_MATRIX_3X2_F* pMatrix) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMatrixTransform(DXGI_MATRIX_3X2_F* pMatrix) = 0;
};

// GetCurrentBackBufferIndex names the buffer to draw into next. With two buffers it alternates 0,
// 1, 0 after each successful Present, and SwapChain's currentIndex is read from it.
struct IDXGISwapChain3 : public IDXGISwapChain2 {
    virtual UINT STDMETHODCALLTYPE GetCurrentBackBufferIndex() = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckColorSpaceSupport(DXGI_COLOR_SPACE_TYPE ColorSpace,
                                                             UINT* pColorSpaceSupport) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorSpace1(DXGI_COLOR_SPACE_TYPE ColorSpace) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeBuffers1(UINT BufferCount, UINT Width, UINT Height,
                                                     DXGI_FORMAT Format, UINT SwapChainFlags,
                                                     const UINT* pCreationNodeMask,
                                                     IUnknown* const* ppPresentQueue) = 0;
};

// MakeWindowAssociation only takes effect on the factory that created the swap chain. A chain's
// own factory can be reached through GetParent.
struct IDXGIFactory : public IDXGIObject {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapters(UINT Adapter, IDXGIAdapter** ppAdapter) = 0;
    virtual HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND WindowHandle, UINT Flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* pWindowHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* pDevice, DXGI_SWAP_CHAIN_DESC* pDesc,
                                                      IDXGISwapChain** ppSwapChain) = 0;
    // The module handle (HMODULE on Windows) of a software rasteriser.
    virtual HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(void* Module, IDXGIAdapter** ppAdapter) = 0;
};

struct IDXGIFactory1 : public IDXGIFactory {
    // Ordinals run from 0 upward. Past the last adapter the call returns DXGI_ERROR_NOT_FOUND,
    // which is where an enumeration loop stops.
    virtual HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT Adapter, IDXGIAdapter1** ppAdapter) = 0;
    virtual BOOL STDMETHODCALLTYPE IsCurrent() = 0;
};

struct IDXGIFactory2 : public IDXGIFactory1 {
    virtual BOOL STDMETHODCALLTYPE IsWindowedStereoEnabled() = 0;
    // In Direct3D 12, pDevice must be the command queue that will present, not the device. This is
    // why SwapChain borrows the CommandContext.
    virtual HRESULT STDMETHODCALLTYPE
    CreateSwapChainForHwnd(IUnknown* pDevice, HWND hWnd, const DXGI_SWAP_CHAIN_DESC1* pDesc,
                           const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* pFullscreenDesc,
                           IDXGIOutput* pRestrictToOutput, IDXGISwapChain1** ppSwapChain) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChainForCoreWindow(IUnknown* pDevice, IUnknown* pWindow,
                                                                   const DXGI_SWAP_CHAIN_DESC1* pDesc,
                                                                   IDXGIOutput* pRestrictToOutput,
                                                                   IDXGISwapChain1** ppSwapChain) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSharedResourceAdapterLuid(HANDLE hResource, LUID* pLuid) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterStereoStatusWindow(HWND WindowHandle, UINT wMsg,
                                                                 DWORD* pdwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterStereoStatusEvent(HANDLE hEvent, DWORD* pdwCookie) = 0;
    virtual void STDMETHODCALLTYPE UnregisterStereoStatus(DWORD dwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusWindow(HWND WindowHandle, UINT wMsg,
                                                                    DWORD* pdwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterOcclusionStatusEvent(HANDLE hEvent, DWORD* pdwCookie) = 0;
    virtual void STDMETHODCALLTYPE UnregisterOcclusionStatus(DWORD dwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSwapChainForComposition(IUnknown* pDevice,
                                                                    const DXGI_SWAP_CHAIN_DESC1* pDesc,
                                                                    IDXGIOutput* pRestrictToOutput,
                                                                    IDXGISwapChain1** ppSwapChain) = 0;
};

// Returns the flags given to CreateDXGIFactory2, such as DXGI_CREATE_FACTORY_DEBUG.
struct IDXGIFactory3 : public IDXGIFactory2 {
    virtual UINT STDMETHODCALLTYPE GetCreationFlags() = 0;
};

// The factory level GpuDevice holds. EnumWarpAdapter returns the software rasteriser directly,
// without walking the ordinals.
struct IDXGIFactory4 : public IDXGIFactory3 {
    virtual HRESULT STDMETHODCALLTYPE EnumAdapterByLuid(LUID AdapterLuid, REFIID riid, void** ppvAdapter) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumWarpAdapter(REFIID riid, void** ppvAdapter) = 0;
};

// Reached by QueryInterface from a lower factory level; a runtime that lacks this level fails that
// query.
struct IDXGIFactory5 : public IDXGIFactory4 {
    virtual HRESULT STDMETHODCALLTYPE CheckFeatureSupport(DXGI_FEATURE Feature, void* pFeatureSupportData,
                                                          UINT FeatureSupportDataSize) = 0;
};

// __uuidof(IDXGIFactory4) and friends, so IID_PPV_ARGS and ComPtr::As work.
QUORVALIN_DXGI_INTERFACE_IDS(WINADAPTER_IID)

// The values above are the SDK's (the Windows build checks the same lists).
QUORVALIN_DXGI_CONSTANTS(QUORVALIN_DXGI_CHECK_CONSTANT)
QUORVALIN_DXGI_SIZES(QUORVALIN_DXGI_CHECK_SIZE)
QUORVALIN_DXGI_OFFSETS(QUORVALIN_DXGI_CHECK_OFFSET)

// [SECTION] Functions ---------------------------------------------------------

extern "C" HRESULT WINAPI CreateDXGIFactory2(UINT Flags, REFIID riid, void** ppFactory);
