// Dxgi.cpp: the headless DXGI factory and adapters. The factory lists the
// scripted adapters as they stood when it was created, in script order; it
// creates swap chains for a command queue of this runtime.
#include "Objects.h"

#include <algorithm>
#include <cwchar>

namespace headless {

// [SECTION] Factory -----------------------------------------------------------------

FactoryImpl::FactoryImpl(UINT flags, std::vector<AdapterScript> adapters)
    : flags_(flags), adapters_(std::move(adapters)) {}

// Fails on every call, but first clears the out pointer when one is given, so a caller that reads
// it after the failure sees null rather than a stale value.
HRESULT FactoryImpl::GetParent(REFIID, void** parent) {
    if (parent != nullptr) {
        *parent = nullptr;
    }
    return E_NOINTERFACE;  // a factory has no parent
}

// Shared by every enumeration method below. Each call builds a new AdapterImpl from the factory's
// script entry, so two calls with the same index give two distinct adapter objects with the same
// description.
HRESULT FactoryImpl::MakeAdapter(UINT index, REFIID riid, void** adapter) {
    // A null out pointer is the one failure that leaves nothing to clear; every later failure
    // returns with *adapter already null.
    if (adapter == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *adapter = nullptr;
    // Past the end returns DXGI_ERROR_NOT_FOUND, which ends a loop counting up from 0. With two
    // scripted adapters, indices 0 and 1 succeed and 2 stops the loop.
    if (index >= adapters_.size()) {
        return DXGI_ERROR_NOT_FOUND;
    }
    ComRef<AdapterImpl> made;
    // The constructor takes its AdapterScript by value, so the adapter works on its own copy of
    // the entry and not on the factory's vector.
    made.Attach(new AdapterImpl(this, index, adapters_[index]));
    // Whether riid is handed out is left to the new adapter's QueryInterface.
    return made->QueryInterface(riid, adapter);
}

HRESULT FactoryImpl::EnumAdapters(UINT index, IDXGIAdapter** adapter) {
    // The same path serves both interface versions; only the requested IID differs.
    return MakeAdapter(index, __uuidof(IDXGIAdapter), reinterpret_cast<void**>(adapter));
}

HRESULT FactoryImpl::EnumAdapters1(UINT index, IDXGIAdapter1** adapter) {
    return MakeAdapter(index, __uuidof(IDXGIAdapter1), reinterpret_cast<void**>(adapter));
}

HRESULT FactoryImpl::EnumAdapterByLuid(LUID luid, REFIID riid, void** adapter) {
    // Accepted LUIDs have HighPart 0 and LowPart equal to the adapter index plus one. With two
    // adapters, LowPart 1 gives adapter 0 and LowPart 2 gives adapter 1. LowPart 0, LowPart 3 and
    // any nonzero HighPart fall through to E_INVALIDARG.
    if (luid.HighPart == 0 && luid.LowPart >= 1 && luid.LowPart <= adapters_.size()) {
        return MakeAdapter(luid.LowPart - 1, riid, adapter);
    }
    if (adapter != nullptr) {
        *adapter = nullptr;
    }
    return E_INVALIDARG;
}

HRESULT FactoryImpl::EnumWarpAdapter(REFIID riid, void** adapter) {
    // Searches in script order, so when several entries are marked software, the first one is
    // returned.
    const auto software = std::find_if(adapters_.begin(), adapters_.end(),
                                       [](const AdapterScript& script) { return script.software; });
    if (software == adapters_.end()) {
        if (adapter != nullptr) {
            *adapter = nullptr;
        }
        // No software entry gives the same error an out-of-range index gives.
        return DXGI_ERROR_NOT_FOUND;
    }
    // The iterator's distance from begin() is the index that MakeAdapter expects.
    return MakeAdapter(static_cast<UINT>(software - adapters_.begin()), riid, adapter);
}

HRESULT FactoryImpl::MakeWindowAssociation(HWND window, UINT flags) {
    // Any bit outside DXGI_MWA_VALID rejects the call before anything is stored or recorded.
    if ((flags & ~UINT(DXGI_MWA_VALID)) != 0) {
        return DXGI_ERROR_INVALID_CALL;
    }
    // One window per factory: each call replaces the last, a null handle included, and each
    // accepted call is appended to the shared records.
    associatedWindow_ = window;
    AppendCapped(State().records.windowAssociations, WindowAssociation{window, flags});
    return S_OK;
}

HRESULT FactoryImpl::GetWindowAssociation(HWND* window) {
    if (window == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *window = associatedWindow_;
    return S_OK;
}

HRESULT FactoryImpl::CreateSwapChain(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain** swapChain) {
    // The bit-block-transfer chain of this call does not exist for Direct3D 12.
    if (swapChain != nullptr) {
        *swapChain = nullptr;
    }
    // Unlike the other unsupported methods, this one also records an error, so a test's error list
    // shows the call.
    RecordError("IDXGIFactory::CreateSwapChain is not implemented by the headless runtime");
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT FactoryImpl::CreateSoftwareAdapter(void*, IDXGIAdapter** adapter) {
    if (adapter != nullptr) {
        *adapter = nullptr;
    }
    return DXGI_ERROR_UNSUPPORTED;
}

// Validation runs inside the lambda below, so every outcome past the two early returns is written
// to swapChainCreations exactly once. A null out pointer and a scripted failure return before that
// record is made.
HRESULT FactoryImpl::CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                            const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreenDesc,
                                            IDXGIOutput* restrictToOutput, IDXGISwapChain1** swapChain) {
    if (swapChain == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *swapChain = nullptr;
    // A scripted failure comes before any argument check and reports E_OUTOFMEMORY.
    if (ScriptedFailure("CreateSwapChainForHwnd")) {
        return E_OUTOFMEMORY;
    }

    ComRef<ID3D12CommandQueue> queueInterface;
    QueueImpl* queue = nullptr;
    // The device argument must be a command queue of this runtime. A device object, or a queue
    // from another runtime, fails the query or the dynamic_cast, and queue stays null.
    if (device != nullptr && SUCCEEDED(device->QueryInterface(IID_PPV_ARGS(&queueInterface)))) {
        queue = dynamic_cast<QueueImpl*>(queueInterface.Get());
    }

    const HRESULT result = [&]() -> HRESULT {
        // Direct3D 12 swap chains present from a direct queue, with the flip model.
        if (queue == nullptr || queue->Type() != D3D12_COMMAND_LIST_TYPE_DIRECT || desc == nullptr ||
            !window) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // Only the two flip-model swap effects are accepted; the older DISCARD and SEQUENTIAL
        // effects are rejected.
        const bool flip = desc->SwapEffect == DXGI_SWAP_EFFECT_FLIP_DISCARD ||
                          desc->SwapEffect == DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
        // Exactly four formats are accepted. R8G8B8A8_UNORM_SRGB, for example, is rejected.
        const bool flipFormat =
            desc->Format == DXGI_FORMAT_R8G8B8A8_UNORM || desc->Format == DXGI_FORMAT_B8G8R8A8_UNORM ||
            desc->Format == DXGI_FORMAT_R16G16B16A16_FLOAT || desc->Format == DXGI_FORMAT_R10G10B10A2_UNORM;
        // Buffer count runs from 2 to DXGI_MAX_SWAP_CHAIN_BUFFERS, with single-sample, non-stereo
        // buffers and any scaling except aspect-ratio stretch.
        if (!flip || !flipFormat || desc->BufferCount < 2 ||
            desc->BufferCount > DXGI_MAX_SWAP_CHAIN_BUFFERS || desc->SampleDesc.Count != 1 ||
            desc->SampleDesc.Quality != 0 || desc->Stereo ||
            desc->Scaling == DXGI_SCALING_ASPECT_RATIO_STRETCH) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // DXGI takes a zero size from the window; a headless window has no
        // size the runtime could ask for.
        if (desc->Width == 0 || desc->Height == 0) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // The tearing flag needs the same scripted switch that CheckFeatureSupport reports.
        if ((desc->Flags & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0 && !State().script.tearingSupported) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // The SwapChainImpl constructor adds the window to this map and its destructor removes it,
        // so a window can take a new chain once the old one is destroyed.
        if (TheRegistry().swapChainsByWindow.count(window) != 0) {
            return E_ACCESSDENIED;  // one swap chain per window
        }
        ComRef<SwapChainImpl> made;
        // The constructor has already counted the creation and registered the window by the time
        // CreateBuffers runs, even if CreateBuffers then fails.
        made.Attach(new SwapChainImpl(this, queue, window, *desc));
        if (!made->CreateBuffers()) {
            return E_OUTOFMEMORY;
        }
        *swapChain = made.Detach();
        return S_OK;
    }();

    // The record keeps the inputs of failed calls too. desc stays zeroed when none was passed, and
    // the full-screen description and output restriction are kept only as presence flags.
    SwapChainCreation creation{};
    creation.window = window;
    creation.queue = queue;
    if (desc != nullptr) {
        creation.desc = *desc;
    }
    creation.hadFullscreenDesc = fullscreenDesc != nullptr;
    creation.hadRestrictToOutput = restrictToOutput != nullptr;
    creation.result = result;
    AppendCapped(State().records.swapChainCreations, creation);
    return result;
}

HRESULT FactoryImpl::CreateSwapChainForCoreWindow(IUnknown*, IUnknown*, const DXGI_SWAP_CHAIN_DESC1*,
                                                  IDXGIOutput*, IDXGISwapChain1** swapChain) {
    if (swapChain != nullptr) {
        *swapChain = nullptr;
    }
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT FactoryImpl::CreateSwapChainForComposition(IUnknown*, const DXGI_SWAP_CHAIN_DESC1*, IDXGIOutput*,
                                                   IDXGISwapChain1** swapChain) {
    if (swapChain != nullptr) {
        *swapChain = nullptr;
    }
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT FactoryImpl::CheckFeatureSupport(DXGI_FEATURE feature, void* data, UINT size) {
    // Only the tearing query is answered, and size must be exactly sizeof(BOOL).
    if (feature != DXGI_FEATURE_PRESENT_ALLOW_TEARING || data == nullptr || size != sizeof(BOOL)) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *static_cast<BOOL*>(data) = State().script.tearingSupported ? TRUE : FALSE;
    return S_OK;
}

// [SECTION] Adapter -----------------------------------------------------------------

AdapterImpl::AdapterImpl(FactoryImpl* factory, UINT index, AdapterScript script)
    : factory_(factory), index_(index), script_(std::move(script)) {}

// IDXGIObject, IDXGIAdapter and IDXGIAdapter1 are always answered. IDXGIAdapter2 and IDXGIAdapter3
// are answered only when the script sets answersAdapter3.
bool AdapterImpl::Answers(REFIID riid) const {
    if (IsAnyOf<IDXGIObject, IDXGIAdapter, IDXGIAdapter1>(riid)) {
        return true;
    }
    return script_.answersAdapter3 && IsAnyOf<IDXGIAdapter2, IDXGIAdapter3>(riid);
}

HRESULT AdapterImpl::EnumOutputs(UINT, IDXGIOutput** output) {
    if (output != nullptr) {
        *output = nullptr;
    }
    // Because index 0 already fails, any output enumeration loop stops at once.
    return DXGI_ERROR_NOT_FOUND;  // headless: no monitors
}

namespace {

// Shared by the three description versions. It zeroes the whole struct first, so every field it
// does not set reads 0.
template <typename Desc>
void FillDesc(const AdapterScript& script, LUID luid, Desc* desc) {
    *desc = Desc{};
    // Truncated to the 127 characters DXGI has room for, always terminated.
    const std::size_t length = std::min<std::size_t>(script.description.size(), 127);
    // Example: a 200-character description keeps its first 127 characters with the terminator at
    // index 127; an empty one gets the terminator at index 0.
    std::wmemcpy(desc->Description, script.description.data(), length);
    desc->Description[length] = L'\0';
    desc->VendorId = script.vendorId;
    desc->DeviceId = script.deviceId;
    desc->DedicatedVideoMemory = static_cast<SIZE_T>(script.dedicatedVideoMemory);
    // The LUID comes from the caller.
    desc->AdapterLuid = luid;
}

}  // namespace

HRESULT AdapterImpl::GetDesc(DXGI_ADAPTER_DESC* desc) {
    if (desc == nullptr) {
        return E_INVALIDARG;
    }
    FillDesc(script_, Luid(), desc);
    return S_OK;
}

HRESULT AdapterImpl::GetDesc1(DXGI_ADAPTER_DESC1* desc) {
    if (desc == nullptr) {
        return E_INVALIDARG;
    }
    FillDesc(script_, Luid(), desc);
    // Set after FillDesc because DXGI_ADAPTER_DESC has no Flags member to fill there.
    desc->Flags = script_.software ? DXGI_ADAPTER_FLAG_SOFTWARE : DXGI_ADAPTER_FLAG_NONE;
    return S_OK;
}

HRESULT AdapterImpl::GetDesc2(DXGI_ADAPTER_DESC2* desc) {
    if (desc == nullptr) {
        return E_INVALIDARG;
    }
    // Same as GetDesc1. The extra DESC2 fields keep the zeros FillDesc wrote.
    FillDesc(script_, Luid(), desc);
    desc->Flags = script_.software ? DXGI_ADAPTER_FLAG_SOFTWARE : DXGI_ADAPTER_FLAG_NONE;
    return S_OK;
}

HRESULT AdapterImpl::QueryVideoMemoryInfo(UINT node, DXGI_MEMORY_SEGMENT_GROUP group,
                                          DXGI_QUERY_VIDEO_MEMORY_INFO* info) {
    // Only node 0 and the two defined segment groups are accepted.
    if (info == nullptr || node != 0 ||
        (group != DXGI_MEMORY_SEGMENT_GROUP_LOCAL && group != DXGI_MEMORY_SEGMENT_GROUP_NON_LOCAL)) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *info = DXGI_QUERY_VIDEO_MEMORY_INFO{};
    // NON_LOCAL reports all zeros. LOCAL reports the scripted budget and usage, and offers half
    // the budget for reservation: a budget of 1000 gives 500.
    if (group == DXGI_MEMORY_SEGMENT_GROUP_LOCAL) {
        info->Budget = script_.memoryBudget;
        info->CurrentUsage = script_.memoryUsage;
        info->AvailableForReservation = script_.memoryBudget / 2;
        // The last value accepted by SetVideoMemoryReservation on this adapter object.
        info->CurrentReservation = reservation_;
    }
    return S_OK;
}

HRESULT AdapterImpl::SetVideoMemoryReservation(UINT node, DXGI_MEMORY_SEGMENT_GROUP group,
                                               UINT64 reservation) {
    // The limit is the same half budget that QueryVideoMemoryInfo offers: with a budget of 1001,
    // 500 is accepted and 501 is rejected. Any NON_LOCAL reservation is refused.
    if (node != 0 || group != DXGI_MEMORY_SEGMENT_GROUP_LOCAL || reservation > script_.memoryBudget / 2) {
        return DXGI_ERROR_INVALID_CALL;
    }
    // Held per adapter object. Since MakeAdapter builds a new object on each call, another adapter
    // obtained for the same index does not see this value.
    reservation_ = reservation;
    return S_OK;
}

}  // namespace headless

// [SECTION] Entry point ---------------------------------------------------------------

extern "C" HRESULT WINAPI CreateDXGIFactory2(UINT Flags, REFIID riid, void** ppFactory) {
    using namespace headless;
    if (ppFactory == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *ppFactory = nullptr;
    // DXGI_CREATE_FACTORY_DEBUG is the only flag allowed; it is stored but not otherwise used in
    // this file.
    if ((Flags & ~UINT(DXGI_CREATE_FACTORY_DEBUG)) != 0) {
        return DXGI_ERROR_INVALID_CALL;
    }
    // Lets a test make factory creation fail, after the argument checks.
    if (State().script.failFactoryCreation) {
        return E_FAIL;
    }
    ComRef<FactoryImpl> factory;
    // The constructor's by-value vector parameter copies the scripted adapter list at this point.
    factory.Attach(new FactoryImpl(Flags, State().script.adapters));
    return factory->QueryInterface(riid, ppFactory);
}
