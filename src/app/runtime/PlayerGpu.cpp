// PlayerGpu.cpp: the player's repeated Direct3D 12 steps (see PlayerGpu.h).
#include "PlayerGpu.h"

#include <cstdio>

namespace player_gpu {

// Prints the call's name and the HRESULT as eight hex digits, so each creation below only adds the
// name of the Direct3D call it wraps.
bool Succeeded(HRESULT result, const char* call) {
    if (SUCCEEDED(result)) {
        return true;
    }
    std::fprintf(stderr, "DemoPlayer: %s failed (0x%08X)\n", call, static_cast<unsigned>(result));
    return false;
}

ComRef<ID3D12Resource> CreatePictureTexture(ID3D12Device* device, const TextureShape& shape) {
    ComRef<ID3D12Resource> texture;
    // The HRESULT is only logged here, so the caller must check the returned reference to tell a
    // failure apart.
    Succeeded(picture_gpu::CreatePictureTexture(device, shape, texture), "ID3D12Device::CreateCommittedResource");
    return texture;
}

ComRef<ID3D12DescriptorHeap> CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count,
                                        bool shaderVisible) {
    ComRef<ID3D12DescriptorHeap> heap;
    // As with textures, failure is logged but not returned; callers test the heap itself before
    // using it.
    Succeeded(picture_gpu::CreateHeap(device, type, count, shaderVisible, heap), "ID3D12Device::CreateDescriptorHeap");
    return heap;
}

}  // namespace player_gpu
