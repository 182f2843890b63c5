// SwapChain.h: the window's flip-model swap chain of two back buffers with
// their render-target views, presenting with or without vertical sync.
//
// Borrows the GpuDevice and the CommandContext (whose queue it presents on);
// the window comes from the platform layer. Main thread only. Knows nothing
// of full-screen modes: DXGI's own Alt+Enter switch is turned off.
#pragma once

#include "platform/D3D12Api.h"

#include <array>
#include <cstdint>

class CommandContext;
class GpuDevice;

class SwapChain {
public:
    static constexpr std::uint32_t kBufferCount = 2;

    SwapChain() = default;
    ~SwapChain();
    SwapChain(const SwapChain&) = delete;
    SwapChain& operator=(const SwapChain&) = delete;

    // Creates the swap chain for `window` at width x height
    // (DXGI_FORMAT_R8G8B8A8_UNORM, flip-discard, tearing allowed when the
    // system supports it), its render-target-view heap and the views of both
    // back buffers. False without device, context or window, or when DXGI or
    // the device refuses. An initialised chain is shut down first.
    bool Initialize(GpuDevice* device, CommandContext* context, HWND window, std::uint32_t width,
                    std::uint32_t height);

    // (Re)acquires both back buffers and writes their render-target views.
    // Does nothing without device, swap chain or heap.
    void CreateRenderTargets();

    // The back buffer at `currentIndex` (null when it could not be acquired).
    ID3D12Resource* GetCurrentBackBuffer() const;
    // The render-target view of that buffer.
    D3D12_CPU_DESCRIPTOR_HANDLE GetCurrentRtv() const;

    // Presents with sync interval 1 (vsync) or 0; without vsync it tears when
    // the system allows it. The result is ignored; `currentIndex` follows DXGI.
    void Present(bool vsync);

    // Waits for the GPU and resizes the buffers. Nothing when there is no
    // swap chain or the size is unchanged. When DXGI refuses, the old buffers
    // are acquired again and the old size stays, so the next frame never
    // records against released buffers.
    void Resize(std::uint32_t width, std::uint32_t height);

    // Releases back buffers, heap and swap chain and forgets the window.
    void Shutdown();

    GpuDevice* device = nullptr;        // borrowed
    CommandContext* context = nullptr;  // borrowed
    ComRef<IDXGISwapChain3> swapChain;
    ComRef<ID3D12DescriptorHeap> rtvHeap;  // kBufferCount render-target views, not shader-visible
    std::array<ComRef<ID3D12Resource>, kBufferCount> backBuffers;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t currentIndex = 0;
    std::uint32_t rtvDescriptorSize = 0;
    HWND hwnd{};
    bool tearingSupported = false;
};
