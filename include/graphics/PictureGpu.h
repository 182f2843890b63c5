// PictureGpu.h: the small Direct3D 12 steps the player's and the IDE's
// renderers repeat on R8G8B8A8 pictures: state transitions, committed
// textures and descriptor heaps, descriptor addressing, shader-resource
// views of a channel's shape and the copy of one picture into another.
//
// Nothing here logs; creations return the device's HRESULT and callers
// report failures their own way.
#pragma once

#include "core/ChannelViews.h"
#include "platform/D3D12Api.h"

#include <cstdint>

namespace picture_gpu {

inline constexpr DXGI_FORMAT kPictureFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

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

// A committed one-mip, one-sample R8G8B8A8 texture in the default heap;
// `texture` is empty unless the result succeeded.
HRESULT CreatePictureTexture(ID3D12Device* device, const TextureShape& shape, ComRef<ID3D12Resource>& texture);

// A descriptor heap, shader-visible when asked; empty unless the result succeeded.
HRESULT CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count, bool shaderVisible,
                   ComRef<ID3D12DescriptorHeap>& heap);

// Whether `texture` is a texture of exactly width x height.
bool HasSize(ID3D12Resource* texture, std::uint32_t width, std::uint32_t height);

// What a channel could show of `texture` (null: nothing).
ChannelSourceShape ShapeOf(ID3D12Resource* texture);

// Handles of slot `index` of a heap whose first handles are given.
inline D3D12_CPU_DESCRIPTOR_HANDLE Slot(D3D12_CPU_DESCRIPTOR_HANDLE first, UINT increment, UINT index) {
    return {first.ptr + static_cast<SIZE_T>(increment) * index};
}
inline D3D12_GPU_DESCRIPTOR_HANDLE Slot(D3D12_GPU_DESCRIPTOR_HANDLE first, UINT increment, UINT index) {
    return {first.ptr + static_cast<UINT64>(increment) * index};
}

// The view dimension of a texture type (TextureType; unknown counts as 2D).
D3D12_SRV_DIMENSION ViewDimension(int textureType);

// A shader-resource view of `dimension` in R8G8B8A8, one mip from mip 0,
// the default component mapping. A 2D view of a texture with several slices
// shows slice 0.
D3D12_SHADER_RESOURCE_VIEW_DESC PictureView(D3D12_SRV_DIMENSION dimension = D3D12_SRV_DIMENSION_TEXTURE2D,
                                            DXGI_FORMAT format = kPictureFormat);

// Writes a 2D view of `texture` (null: a null view) at `slot`.
void WritePictureView(ID3D12Device* device, ID3D12Resource* texture, D3D12_CPU_DESCRIPTOR_HANDLE slot);

// Writes a view of the shape of `textureType` of `texture` (null: a null view) at `slot`.
void WriteChannelView(ID3D12Device* device, ID3D12Resource* texture, int textureType,
                      D3D12_CPU_DESCRIPTOR_HANDLE slot);

// Copies `source` into `destination`, both kept in the pixel-shader-resource
// state between uses: the whole resource when their slice counts agree,
// otherwise slice 0 of `source` into the one-slice `destination`.
void CopyPicture(ID3D12GraphicsCommandList* list, ID3D12Resource* destination, ID3D12Resource* source);

}  // namespace picture_gpu
