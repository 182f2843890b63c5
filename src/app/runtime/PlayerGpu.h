// PlayerGpu.h: the small Direct3D 12 steps the player's frame repeats: state
// transitions, textures of the render size, views of R8G8B8A8 pictures,
// descriptor addressing and the copy of a picture into a one-slice texture.
//
// Internal to the player (src/app/runtime). Failed creations are logged on
// standard error with the call and its HRESULT and returned as false or
// null; nothing here reports a player error code.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>

namespace player_gpu {

inline constexpr DXGI_FORMAT kPictureFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

// True for a success; otherwise writes "DemoPlayer: <call> failed (0x........)".
bool Succeeded(HRESULT result, const char* call);

D3D12_RESOURCE_BARRIER TransitionBarrier(ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                                         D3D12_RESOURCE_STATES after);

// One barrier call moving `resource` (all subresources) between two states.
void Transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                D3D12_RESOURCE_STATES after);

struct TextureShape {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t arraySize = 1;
    D3D12_RESOURCE_FLAGS flags = D3D12_RESOURCE_FLAG_NONE;
    D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    bool clearToOpaqueBlack = false;  // optimised clear colour (0, 0, 0, 1)
};

// A committed one-mip, one-sample R8G8B8A8 texture in the default heap.
// Null (after a logged failure) when the device refuses it.
ComRef<ID3D12Resource> CreatePictureTexture(ID3D12Device* device, const TextureShape& shape);

// A descriptor heap; shader-visible when asked. Null after a logged failure.
ComRef<ID3D12DescriptorHeap> CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count,
                                        bool shaderVisible);

// Whether `texture` is a 2D texture of exactly width x height.
bool HasSize(ID3D12Resource* texture, std::uint32_t width, std::uint32_t height);

// Handles of slot `index` of a heap whose first handles are given.
inline D3D12_CPU_DESCRIPTOR_HANDLE Slot(D3D12_CPU_DESCRIPTOR_HANDLE first, UINT increment, UINT index) {
    return {first.ptr + static_cast<SIZE_T>(increment) * index};
}
inline D3D12_GPU_DESCRIPTOR_HANDLE Slot(D3D12_GPU_DESCRIPTOR_HANDLE first, UINT increment, UINT index) {
    return {first.ptr + static_cast<UINT64>(increment) * index};
}

// A shader-resource view of `dimension` (2D, cube or 3D) in R8G8B8A8, one
// mip from mip 0, the default component mapping. A 2D view of a texture with
// several slices shows slice 0.
D3D12_SHADER_RESOURCE_VIEW_DESC PictureView(D3D12_SRV_DIMENSION dimension = D3D12_SRV_DIMENSION_TEXTURE2D,
                                            DXGI_FORMAT format = kPictureFormat);

// Writes a 2D view of `texture` (null: a null view) at `slot`.
void WritePictureView(ID3D12Device* device, ID3D12Resource* texture, D3D12_CPU_DESCRIPTOR_HANDLE slot);

// Copies `source` into `destination`, both kept in the pixel-shader-resource
// state between uses: the whole resource when their slice counts agree,
// otherwise slice 0 of `source` into the one-slice `destination` (a cube
// scene's picture keeps its first face in the effect chains).
void CopyPicture(ID3D12GraphicsCommandList* list, ID3D12Resource* destination, ID3D12Resource* source);

}  // namespace player_gpu
