// GpuDevice.cpp: DXGI factory, adapter selection and the Direct3D 12 device.
#include "graphics/GpuDevice.h"

#include <algorithm>

namespace {

// The adapter description as text: up to its terminator, within the array.
std::wstring DescriptionText(const WCHAR (&description)[128]) {
    const WCHAR* end = std::find(std::begin(description), std::end(description), WCHAR{0});
    return std::wstring(std::begin(description), end);
}

}  // namespace

GpuDevice::~GpuDevice() {
    Shutdown();
}

bool GpuDevice::Initialize(int requestedIndex) {
    // Start from nothing so that the result reflects this call only.
    Shutdown();
    adapterName.clear();
    adapterIndex = -1;
    errorCode = kNoError;

    // No debug factory.
    if (FAILED(CreateDXGIFactory2(0, IID_PPV_ARGS(&factory)))) {
        errorCode = kFactoryFailed;
        return false;
    }

    if (requestedIndex < 0) {
        // Automatic: the first hardware adapter, in DXGI's order, that can
        // create a feature level 12.0 device. Enumeration ends at
        // DXGI_ERROR_NOT_FOUND (and, defensively, at any other failure).
        for (UINT i = 0;; ++i) {
            ComRef<IDXGIAdapter1> candidate;
            if (FAILED(factory->EnumAdapters1(i, &candidate))) {
                break;
            }
            DXGI_ADAPTER_DESC1 desc{};
            if (FAILED(candidate->GetDesc1(&desc)) || (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0) {
                continue;
            }
            // A probe: without an output pointer no device is created.
            if (FAILED(D3D12CreateDevice(candidate.Get(), D3D_FEATURE_LEVEL_12_0, __uuidof(ID3D12Device),
                                         nullptr))) {
                continue;
            }
            if (SUCCEEDED(candidate.As(&adapter))) {
                adapterIndex = static_cast<std::int32_t>(i);
                break;
            }
        }
        if (!adapter) {
            errorCode = kAdapterSelectionFailed;
            return false;
        }
    } else {
        // Explicit: any listed adapter, software rasteriser included, unprobed.
        ComRef<IDXGIAdapter1> chosen;
        if (FAILED(factory->EnumAdapters1(static_cast<UINT>(requestedIndex), &chosen))) {
            errorCode = kAdapterSelectionFailed;
            return false;
        }
        if (FAILED(chosen.As(&adapter))) {
            return false;  // no code of its own
        }
        adapterIndex = requestedIndex;
    }

    DXGI_ADAPTER_DESC desc{};
    if (SUCCEEDED(adapter->GetDesc(&desc))) {
        adapterName = DescriptionText(desc.Description);
    }

    if (FAILED(D3D12CreateDevice(adapter.Get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&device)))) {
        errorCode = kDeviceCreationFailed;
        return false;
    }
    return true;
}

void GpuDevice::Shutdown() {
    device.Reset();
    factory.Reset();
    adapter.Reset();
}

VideoMemoryInfo GpuDevice::QueryVideoMemory() const {
    DXGI_QUERY_VIDEO_MEMORY_INFO info{};
    if (!adapter || FAILED(adapter->QueryVideoMemoryInfo(0, DXGI_MEMORY_SEGMENT_GROUP_LOCAL, &info))) {
        return {};
    }
    return VideoMemoryInfo{info.CurrentUsage, info.Budget};
}

std::vector<AdapterInfo> GpuDevice::EnumerateAdapters() {
    std::vector<AdapterInfo> adapters;
    ComRef<IDXGIFactory4> ownFactory;
    if (FAILED(CreateDXGIFactory2(0, IID_PPV_ARGS(&ownFactory)))) {
        return adapters;
    }
    for (UINT i = 0;; ++i) {
        ComRef<IDXGIAdapter1> listed;
        if (FAILED(ownFactory->EnumAdapters1(i, &listed))) {
            break;
        }
        DXGI_ADAPTER_DESC1 desc{};
        if (FAILED(listed->GetDesc1(&desc))) {
            continue;  // keeps its ordinal free rather than shifting the others
        }
        adapters.push_back(AdapterInfo{DescriptionText(desc.Description), desc.DedicatedVideoMemory, i});
    }
    return adapters;
}
