// PlayerGpu.cpp: the player's repeated Direct3D 12 steps (see PlayerGpu.h).
#include "PlayerGpu.h"

#include <cstdio>

namespace player_gpu {

bool Succeeded(HRESULT result, const char* call) {
    if (SUCCEEDED(result)) {
        return true;
    }
    std::fprintf(stderr, "DemoPlayer: %s failed (0x%08X)\n", call, static_cast<unsigned>(result));
    return false;
}

D3D12_RESOURCE_BARRIER TransitionBarrier(ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                                         D3D12_RESOURCE_STATES after) {
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = resource;
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = before;
    barrier.Transition.StateAfter = after;
    return barrier;
}

void Transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                D3D12_RESOURCE_STATES after) {
    const D3D12_RESOURCE_BARRIER barrier = TransitionBarrier(resource, before, after);
    list->ResourceBarrier(1, &barrier);
}

ComRef<ID3D12Resource> CreatePictureTexture(ID3D12Device* device, const TextureShape& shape) {
    D3D12_HEAP_PROPERTIES heap = {};
    heap.Type = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = shape.width;
    desc.Height = shape.height;
    desc.DepthOrArraySize = shape.arraySize;
    desc.MipLevels = 1;
    desc.Format = kPictureFormat;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    desc.Flags = shape.flags;
    D3D12_CLEAR_VALUE clear = {};
    clear.Format = kPictureFormat;
    clear.Color[3] = 1.0f;
    ComRef<ID3D12Resource> texture;
    const HRESULT result = device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, shape.state,
                                                           shape.clearToOpaqueBlack ? &clear : nullptr,
                                                           IID_PPV_ARGS(&texture));
    if (!Succeeded(result, "ID3D12Device::CreateCommittedResource")) {
        texture.Reset();
    }
    return texture;
}

ComRef<ID3D12DescriptorHeap> CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count,
                                        bool shaderVisible) {
    D3D12_DESCRIPTOR_HEAP_DESC desc = {};
    desc.Type = type;
    desc.NumDescriptors = count;
    desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    ComRef<ID3D12DescriptorHeap> heap;
    if (!Succeeded(device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), "ID3D12Device::CreateDescriptorHeap")) {
        heap.Reset();
    }
    return heap;
}

bool HasSize(ID3D12Resource* texture, std::uint32_t width, std::uint32_t height) {
    if (texture == nullptr) {
        return false;
    }
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    return desc.Width == width && desc.Height == height;
}

D3D12_SHADER_RESOURCE_VIEW_DESC PictureView(D3D12_SRV_DIMENSION dimension, DXGI_FORMAT format) {
    D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = format;
    view.ViewDimension = dimension;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    // One mip from mip 0, written through the member of the dimension in use.
    switch (dimension) {
    case D3D12_SRV_DIMENSION_TEXTURECUBE:
        view.TextureCube.MipLevels = 1;
        break;
    case D3D12_SRV_DIMENSION_TEXTURE3D:
        view.Texture3D.MipLevels = 1;
        break;
    default:
        view.Texture2D.MipLevels = 1;
        break;
    }
    return view;
}

void WritePictureView(ID3D12Device* device, ID3D12Resource* texture, D3D12_CPU_DESCRIPTOR_HANDLE slot) {
    const D3D12_SHADER_RESOURCE_VIEW_DESC view = PictureView();
    device->CreateShaderResourceView(texture, &view, slot);
}

void CopyPicture(ID3D12GraphicsCommandList* list, ID3D12Resource* destination, ID3D12Resource* source) {
    const D3D12_RESOURCE_BARRIER before[] = {
        TransitionBarrier(source, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE),
        TransitionBarrier(destination, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST),
    };
    list->ResourceBarrier(2, before);
    if (source->GetDesc().DepthOrArraySize == destination->GetDesc().DepthOrArraySize) {
        list->CopyResource(destination, source);
    } else {
        D3D12_TEXTURE_COPY_LOCATION to = {};
        to.pResource = destination;
        to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        D3D12_TEXTURE_COPY_LOCATION from = to;
        from.pResource = source;
        list->CopyTextureRegion(&to, 0, 0, 0, &from, nullptr);
    }
    const D3D12_RESOURCE_BARRIER after[] = {
        TransitionBarrier(source, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE),
        TransitionBarrier(destination, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE),
    };
    list->ResourceBarrier(2, after);
}

}  // namespace player_gpu
