// GpuDevice.h: the Direct3D 12 device on a chosen or automatically picked
// adapter, the adapter list for the IDE's Device menu and the video-memory
// figures for its stats overlay.
//
// The IDE's application object and the player's start-up each own one; the
// command context, swap chain, resource service and preview pass borrow its
// device. Nothing here is shared between threads, no debug layer is enabled,
// and nothing is logged: callers turn the error code into their own message.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the adapter list, in DXGI enumeration order.
struct AdapterInfo {
    std::wstring description;                // DXGI_ADAPTER_DESC1::Description
    std::uint64_t dedicatedVideoMemory = 0;  // bytes
    std::uint32_t index = 0;                 // the ordinal given to IDXGIFactory1::EnumAdapters1
};

// Video memory of the local segment of the device's adapter, in bytes.
struct VideoMemoryInfo {
    std::uint64_t currentUsage = 0;
    std::uint64_t budget = 0;
};

class GpuDevice {
public:
    // Why the last Initialize failed.
    enum ErrorCode : std::int32_t {
        kNoError = 0,  // also the one failure without a code: the adapter lacks IDXGIAdapter3
        kFactoryFailed = 1,
        kAdapterSelectionFailed = 2,
        kDeviceCreationFailed = 3,
    };

    GpuDevice() = default;
    ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    // Creates a DXGI factory, selects an adapter and creates the device at
    // feature level 12.0. adapterIndex < 0 picks the first hardware adapter
    // (in DXGI order) that can create such a device; an index >= 0 takes that
    // adapter as listed, software rasteriser included, without probing.
    //
    // Returns false with `errorCode` set (see ErrorCode). Whatever an earlier
    // call held is released first, so the object reflects this call only; a
    // failed call may leave the factory (and adapter) held until the next
    // Initialize or Shutdown.
    bool Initialize(int adapterIndex);

    // Releases device, factory and adapter, in that order. Name, index and
    // error code stay. The object can be initialised again.
    void Shutdown();

    // Current usage and budget of the adapter's local memory; zeros without
    // an adapter or when DXGI cannot tell.
    VideoMemoryInfo QueryVideoMemory() const;

    // Every adapter DXGI lists, software ones included, through a factory of
    // its own; empty when no factory can be created. Creates no device.
    static std::vector<AdapterInfo> EnumerateAdapters();

    ComRef<IDXGIFactory4> factory;
    ComRef<IDXGIAdapter3> adapter;
    ComRef<ID3D12Device> device;
    std::wstring adapterName;        // UTF-16 on Windows; empty until an adapter is selected
    std::int32_t adapterIndex = -1;  // DXGI ordinal of the selected adapter, -1 until one is
    std::int32_t errorCode = kNoError;
};
