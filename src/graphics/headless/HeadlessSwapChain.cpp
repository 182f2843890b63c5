// HeadlessSwapChain.cpp: the headless flip-model swap chain. Its back
// buffers are ordinary runtime textures in CPU memory; Present records the
// call and moves to the next buffer; ResizeBuffers refuses, as DXGI does,
// while the application still holds a reference to a back buffer.
#include "CommandChecks.h"
#include "Objects.h"

namespace headless {

// The factory has already checked that the window is free, so the registry entry written here is a
// new one.
SwapChainImpl::SwapChainImpl(FactoryImpl* factory, QueueImpl* queue, HWND window,
                             const DXGI_SWAP_CHAIN_DESC1& desc)
    : factory_(factory), queue_(queue), window_(window), desc_(desc) {
    NoteCreated(&Creations::swapChains, "swap chain");
    TheRegistry().swapChainsByWindow[window_] = this;
}

SwapChainImpl::~SwapChainImpl() {
    // Frees the window for a later CreateSwapChainForHwnd.
    TheRegistry().swapChainsByWindow.erase(window_);
}

// Used at creation and again by ResizeBuffers; it drops any earlier buffers first.
bool SwapChainImpl::CreateBuffers() {
    buffers_.clear();
    D3D12_HEAP_PROPERTIES heap{};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC desc{};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = desc_.Width;
    desc.Height = desc_.Height;
    desc.DepthOrArraySize = 1;
    desc.MipLevels = 1;
    desc.Format = desc_.Format;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    // Each back buffer is a single-mip, single-sample 2D default-heap texture that allows
    // render-target use and starts in PRESENT.
    desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    for (UINT i = 0; i < desc_.BufferCount; ++i) {
        ComRef<ResourceImpl> buffer;
        if (FAILED(ResourceImpl::Create(queue_->Device(), heap, D3D12_HEAP_FLAG_NONE, desc,
                                        D3D12_RESOURCE_STATE_PRESENT, nullptr, true, buffer))) {
            // All or nothing: one failed buffer clears the partial list, so buffers_ is either
            // complete or empty.
            buffers_.clear();
            return false;
        }
        buffers_.push_back(std::move(buffer));
    }
    // Each successful rebuild starts presenting again from buffer 0.
    current_ = 0;
    return true;
}

HRESULT SwapChainImpl::GetParent(REFIID riid, void** parent) {
    return factory_->QueryInterface(riid, parent);
}

HRESULT SwapChainImpl::GetDevice(REFIID riid, void** device) {
    // Answers through the queue the chain was created for.
    return queue_->QueryInterface(riid, device);
}

HRESULT SwapChainImpl::Present(UINT syncInterval, UINT flags) {
    // The checks sit in a lambda so that every call, failed or not, is recorded below with the
    // current buffer index.
    const HRESULT result = [&]() -> HRESULT {
        // Sync intervals 0 through 4 are valid.
        if (syncInterval > 4) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // Tearing needs a chain made for it and no vertical sync.
        if ((flags & DXGI_PRESENT_ALLOW_TEARING) != 0 &&
            ((desc_.Flags & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) == 0 || syncInterval != 0)) {
            return DXGI_ERROR_INVALID_CALL;
        }
        return S_OK;
    }();

    Records& records = State().records;
    AppendCapped(records.presents, PresentCall{syncInterval, flags, current_, result});
    // A failed call or a DXGI_PRESENT_TEST call stops after the record. It does not advance the
    // buffer, end the frame or bump either count.
    if (FAILED(result) || (flags & DXGI_PRESENT_TEST) != 0) {
        return result;
    }
    // The present follows the frame's work on the queue; the debug layer
    // checks the presented buffer's state as that work leaves it.
    DrainQueues();
    if (current_ < buffers_.size()) {
        ResourceImpl& buffer = *buffers_[current_].Get();
        // Entry 0 is the only subresource of a one-mip, one-slice texture.
        const D3D12_RESOURCE_STATES state = buffer.States()[0].state;
        // A wrong state only records an error; the present still succeeds and moves on.
        if (state != D3D12_RESOURCE_STATE_PRESENT) {
            RecordError("Present: back buffer " + std::to_string(current_) + " (resource " + buffer.DebugName() +
                        ") is in " + StateName(state) + ", not in PRESENT");
        }
    }
    // records.presentCount counts presents of all chains and numbers the trace and the frame
    // record; presentCount_ counts this chain alone, for GetLastPresentCount.
    ++records.presentCount;
    ++presentCount_;
    TracePresent(records.presentCount, syncInterval);
    EndFrame(records.presentCount);
    // With three buffers the index goes 0, 1, 2, 0.
    current_ = (current_ + 1) % desc_.BufferCount;
    return S_OK;
}

HRESULT SwapChainImpl::Present1(UINT syncInterval, UINT flags, const DXGI_PRESENT_PARAMETERS*) {
    // Dirty rectangles and scroll parameters are ignored.
    return Present(syncInterval, flags);
}

HRESULT SwapChainImpl::GetBuffer(UINT buffer, REFIID riid, void** surface) {
    if (surface == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *surface = nullptr;
    // Valid indices run from 0 to the buffer count minus one.
    if (buffer >= buffers_.size()) {
        return DXGI_ERROR_INVALID_CALL;
    }
    return buffers_[buffer]->QueryInterface(riid, surface);
}

HRESULT SwapChainImpl::SetFullscreenState(BOOL fullscreen, IDXGIOutput*) {
    // A headless machine has no output to take over.
    return fullscreen ? DXGI_ERROR_NOT_CURRENTLY_AVAILABLE : S_OK;
}

HRESULT SwapChainImpl::GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) {
    if (fullscreen != nullptr) {
        *fullscreen = FALSE;
    }
    if (target != nullptr) {
        *target = nullptr;
    }
    return S_OK;
}

HRESULT SwapChainImpl::GetDesc(DXGI_SWAP_CHAIN_DESC* desc) {
    if (desc == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *desc = DXGI_SWAP_CHAIN_DESC{};
    desc->BufferDesc.Width = desc_.Width;
    desc->BufferDesc.Height = desc_.Height;
    desc->BufferDesc.Format = desc_.Format;
    desc->SampleDesc = desc_.SampleDesc;
    desc->BufferUsage = desc_.BufferUsage;
    desc->BufferCount = desc_.BufferCount;
    desc->OutputWindow = window_;
    desc->Windowed = TRUE;
    desc->SwapEffect = desc_.SwapEffect;
    desc->Flags = desc_.Flags;
    return S_OK;
}

HRESULT SwapChainImpl::ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format,
                                     UINT flags) {
    // As in Present, every outcome is recorded once below.
    const HRESULT result = [&]() -> HRESULT {
        // A scripted failure returns before any check and leaves the chain untouched.
        const HRESULT scripted = State().script.resizeBuffersResult;
        if (FAILED(scripted)) {
            return scripted;
        }
        // Every reference to a back buffer except the chain's own must be gone.
        for (const ComRef<ResourceImpl>& buffer : buffers_) {
            // A count above 1 means something besides the chain, such as an unreleased GetBuffer
            // result, still holds the buffer.
            if (buffer->ReferenceCount() > 1) {
                return DXGI_ERROR_INVALID_CALL;
            }
        }
        // A bufferCount of 0 keeps the current count; 1 is refused, as at creation. A zero width
        // or height is refused because there is no window size to fall back on.
        if (bufferCount > DXGI_MAX_SWAP_CHAIN_BUFFERS || (bufferCount == 1) || width == 0 || height == 0) {
            return DXGI_ERROR_INVALID_CALL;
        }
        // Tearing support cannot be switched on or off after creation.
        if (((flags ^ desc_.Flags) & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0) {
            return DXGI_ERROR_INVALID_CALL;
        }
        const DXGI_SWAP_CHAIN_DESC1 previous = desc_;
        // 0 keeps the current count, just as DXGI_FORMAT_UNKNOWN keeps the current format below.
        if (bufferCount != 0) {
            desc_.BufferCount = bufferCount;
        }
        if (format != DXGI_FORMAT_UNKNOWN) {
            desc_.Format = format;
        }
        desc_.Width = width;
        desc_.Height = height;
        desc_.Flags = flags;
        // On failure the previous description is restored and its buffers rebuilt before
        // E_OUTOFMEMORY is returned.
        if (!CreateBuffers()) {
            desc_ = previous;
            CreateBuffers();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }();
    AppendCapped(State().records.resizeBuffers,
                 ResizeBuffersCall{bufferCount, width, height, format, flags, result});
    return result;
}

HRESULT SwapChainImpl::GetContainingOutput(IDXGIOutput** output) {
    if (output != nullptr) {
        *output = nullptr;
    }
    return DXGI_ERROR_UNSUPPORTED;
}

HRESULT SwapChainImpl::GetLastPresentCount(UINT* count) {
    if (count == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *count = presentCount_;
    return S_OK;
}

HRESULT SwapChainImpl::GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) {
    if (desc == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *desc = desc_;
    return S_OK;
}

HRESULT SwapChainImpl::GetFullscreenDesc(DXGI_SWAP_CHAIN_FULLSCREEN_DESC* desc) {
    if (desc == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *desc = DXGI_SWAP_CHAIN_FULLSCREEN_DESC{};
    // Always reports windowed, in line with SetFullscreenState refusing full screen.
    desc->Windowed = TRUE;
    return S_OK;
}

HRESULT SwapChainImpl::GetHwnd(HWND* window) {
    if (window == nullptr) {
        return DXGI_ERROR_INVALID_CALL;
    }
    *window = window_;
    return S_OK;
}

HRESULT SwapChainImpl::GetCoreWindow(REFIID, void** window) {
    if (window != nullptr) {
        *window = nullptr;
    }
    return DXGI_ERROR_INVALID_CALL;  // made for a window handle
}

HRESULT SwapChainImpl::GetRestrictToOutput(IDXGIOutput** output) {
    if (output == nullptr) {
        return E_INVALIDARG;
    }
    *output = nullptr;
    return S_OK;
}

HRESULT SwapChainImpl::SetBackgroundColor(const DXGI_RGBA* color) {
    if (color == nullptr) {
        return E_INVALIDARG;
    }
    // Stored only to be returned by GetBackgroundColor; Present does not use it.
    background_ = *color;
    return S_OK;
}

HRESULT SwapChainImpl::GetBackgroundColor(DXGI_RGBA* color) {
    if (color == nullptr) {
        return E_INVALIDARG;
    }
    *color = background_;
    return S_OK;
}

HRESULT SwapChainImpl::GetRotation(DXGI_MODE_ROTATION* rotation) {
    if (rotation == nullptr) {
        return E_INVALIDARG;
    }
    *rotation = DXGI_MODE_ROTATION_IDENTITY;
    return S_OK;
}

HRESULT SwapChainImpl::CheckColorSpaceSupport(DXGI_COLOR_SPACE_TYPE space, UINT* support) {
    if (support == nullptr) {
        return E_INVALIDARG;
    }
    // Only the standard sRGB colour space is presentable here.
    *support = space == DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709 ? 1u : 0u;
    return S_OK;
}

HRESULT SwapChainImpl::SetColorSpace1(DXGI_COLOR_SPACE_TYPE space) {
    // Accepts the same single colour space that CheckColorSpaceSupport reports.
    return space == DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709 ? S_OK : E_INVALIDARG;
}

}  // namespace headless
