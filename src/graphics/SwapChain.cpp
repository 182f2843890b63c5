// SwapChain.cpp: the flip-model swap chain, its render-target views, present
// and resize.
#include "graphics/SwapChain.h"

#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"

namespace {

constexpr DXGI_FORMAT kBackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

}  // namespace

SwapChain::~SwapChain() {
    Shutdown();
}

bool SwapChain::Initialize(GpuDevice* gpu, CommandContext* commandContext, HWND window,
                           std::uint32_t newWidth, std::uint32_t newHeight) {
    Shutdown();
    if (gpu == nullptr || !gpu->device || !gpu->factory || commandContext == nullptr || !window) {
        return false;
    }
    device = gpu;
    context = commandContext;
    width = newWidth;
    height = newHeight;
    hwnd = window;
    tearingSupported = false;

    // Tearing (presenting without vsync uncapped) needs DXGI 1.5 and a system that allows it.
    ComRef<IDXGIFactory5> factory5;
    if (SUCCEEDED(gpu->factory.As(&factory5))) {
        BOOL allowTearing = FALSE;
        if (SUCCEEDED(factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowTearing,
                                                    sizeof(allowTearing))) &&
            allowTearing) {
            tearingSupported = true;
        }
    }

    // Describe and create the swap chain.
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.Format = kBackBufferFormat;
    desc.Stereo = FALSE;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = kBufferCount;
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    desc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    desc.Flags = tearingSupported ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0;

    // A Direct3D 12 swap chain presents through the command queue.
    ComRef<IDXGISwapChain1> chain1;
    if (FAILED(gpu->factory->CreateSwapChainForHwnd(context->queue.Get(), hwnd, &desc, nullptr, nullptr,
                                                    &chain1)) ||
        FAILED(chain1.As(&swapChain))) {
        return false;
    }

    // The player switches to full screen itself; DXGI's Alt+Enter stays off.
    gpu->factory->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER);

    currentIndex = swapChain->GetCurrentBackBufferIndex();

    // Describe and create the render-target-view heap.
    D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {};
    heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
    heapDesc.NumDescriptors = kBufferCount;
    heapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    heapDesc.NodeMask = 0;
    if (FAILED(gpu->device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&rtvHeap)))) {
        return false;
    }
    rtvDescriptorSize = gpu->device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);

    CreateRenderTargets();
    return true;
}

void SwapChain::CreateRenderTargets() {
    if (device == nullptr || !device->device || !swapChain || !rtvHeap) {
        return;
    }
    D3D12_CPU_DESCRIPTOR_HANDLE handle = rtvHeap->GetCPUDescriptorHandleForHeapStart();
    for (UINT i = 0; i < kBufferCount; ++i) {
        backBuffers[i].Reset();
        // A buffer DXGI cannot hand out keeps no view: its slot stays null.
        if (SUCCEEDED(swapChain->GetBuffer(i, IID_PPV_ARGS(&backBuffers[i])))) {
            device->device->CreateRenderTargetView(backBuffers[i].Get(), nullptr, handle);
        }
        handle.ptr += rtvDescriptorSize;
    }
}

ID3D12Resource* SwapChain::GetCurrentBackBuffer() const {
    return currentIndex < kBufferCount ? backBuffers[currentIndex].Get() : nullptr;
}

D3D12_CPU_DESCRIPTOR_HANDLE SwapChain::GetCurrentRtv() const {
    if (!rtvHeap) {
        return D3D12_CPU_DESCRIPTOR_HANDLE{0};
    }
    D3D12_CPU_DESCRIPTOR_HANDLE handle = rtvHeap->GetCPUDescriptorHandleForHeapStart();
    handle.ptr += static_cast<SIZE_T>(rtvDescriptorSize) * currentIndex;
    return handle;
}

void SwapChain::Present(bool vsync) {
    if (!swapChain) {
        return;
    }
    const UINT syncInterval = vsync ? 1 : 0;
    const UINT flags = (!vsync && tearingSupported) ? DXGI_PRESENT_ALLOW_TEARING : 0;
    swapChain->Present(syncInterval, flags);
    currentIndex = swapChain->GetCurrentBackBufferIndex();
}

void SwapChain::Resize(std::uint32_t newWidth, std::uint32_t newHeight) {
    if (!swapChain || (newWidth == width && newHeight == height)) {
        return;
    }
    context->WaitForIdle();
    // DXGI resizes only when nothing else references the back buffers.
    for (ComRef<ID3D12Resource>& buffer : backBuffers) {
        buffer.Reset();
    }
    const UINT flags = tearingSupported ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0;
    if (FAILED(swapChain->ResizeBuffers(kBufferCount, newWidth, newHeight, kBackBufferFormat, flags))) {
        // The chain still owns its old buffers: take them back at the old
        // size, so the next frame records against live buffers.
        currentIndex = swapChain->GetCurrentBackBufferIndex();
        CreateRenderTargets();
        return;
    }
    width = newWidth;
    height = newHeight;
    currentIndex = swapChain->GetCurrentBackBufferIndex();
    CreateRenderTargets();
}

void SwapChain::Shutdown() {
    for (ComRef<ID3D12Resource>& buffer : backBuffers) {
        buffer.Reset();
    }
    rtvHeap.Reset();
    swapChain.Reset();
    hwnd = HWND{};
}
