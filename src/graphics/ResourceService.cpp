// ResourceService.cpp: committed textures and buffers from description records.
#include "graphics/ResourceService.h"

namespace Quorvalin {

namespace {

// Every resource of the service: a committed resource with no heap flags and
// no optimised clear value, on a heap of `heapType` with unknown CPU page
// property and memory pool.
bool CreateCommitted(ID3D12Device* device, D3D12_HEAP_TYPE heapType, const D3D12_RESOURCE_DESC& desc,
                     std::uint32_t initialState, ComRef<ID3D12Resource>& resource) {
    // Returns only success or failure. `resource` is released before the call, so a failed call
    // never leaves an older resource in place.
    D3D12_HEAP_PROPERTIES heap = {};
    heap.Type = heapType;
    heap.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_UNKNOWN;
    heap.MemoryPoolPreference = D3D12_MEMORY_POOL_UNKNOWN;
    heap.CreationNodeMask = 0;
    heap.VisibleNodeMask = 0;
    // The state is stored as a plain 32-bit integer in the records and cast back to the state enum
    // here.
    return SUCCEEDED(device->CreateCommittedResource(
        &heap, D3D12_HEAP_FLAG_NONE, &desc, static_cast<D3D12_RESOURCE_STATES>(initialState), nullptr,
        IID_PPV_ARGS(resource.ReleaseAndGetAddressOf())));
}

}  // namespace

// Copies every field of the record into the resource description unchanged, casting dimension,
// format, layout and flags straight to the Direct3D enums. A zero width, height or depth is
// rejected before the device is called, and the output is reset so a false result always leaves it
// empty.
bool Dx12ResourceService::CreateTexture(const TextureDesc& desc, ComRef<ID3D12Resource>& resource) {
    resource.Reset();
    if (device_ == nullptr || desc.width == 0 || desc.height == 0 || desc.depthOrArraySize == 0) {
        return false;
    }
    D3D12_RESOURCE_DESC textureDesc = {};
    textureDesc.Dimension = static_cast<D3D12_RESOURCE_DIMENSION>(desc.dimension);
    textureDesc.Alignment = 0;
    textureDesc.Width = desc.width;
    textureDesc.Height = desc.height;
    textureDesc.DepthOrArraySize = desc.depthOrArraySize;
    textureDesc.MipLevels = desc.mipLevels;  // 0 asks Direct3D for the full chain
    textureDesc.Format = static_cast<DXGI_FORMAT>(desc.format);
    textureDesc.SampleDesc.Count = desc.sampleCount;
    textureDesc.SampleDesc.Quality = desc.sampleQuality;
    textureDesc.Layout = static_cast<D3D12_TEXTURE_LAYOUT>(desc.layout);
    textureDesc.Flags = static_cast<D3D12_RESOURCE_FLAGS>(desc.flags);
    return CreateCommitted(device_, D3D12_HEAP_TYPE_DEFAULT, textureDesc, desc.initialState, resource);
}

// Narrower than CreateTexture: it always creates a 2D texture with one slice, one mip, one sample
// and the driver's layout. Only size, format, flags and initial state come from the record.
bool Dx12ResourceService::CreateTexture2D(const Texture2DDesc& desc, ComRef<ID3D12Resource>& resource) {
    resource.Reset();
    if (device_ == nullptr || desc.width == 0 || desc.height == 0) {
        return false;
    }
    D3D12_RESOURCE_DESC textureDesc = {};
    textureDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    textureDesc.Alignment = 0;
    textureDesc.Width = desc.width;
    textureDesc.Height = desc.height;
    textureDesc.DepthOrArraySize = 1;
    textureDesc.MipLevels = 1;
    textureDesc.Format = static_cast<DXGI_FORMAT>(desc.format);
    textureDesc.SampleDesc.Count = 1;
    textureDesc.SampleDesc.Quality = 0;
    textureDesc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    textureDesc.Flags = static_cast<D3D12_RESOURCE_FLAGS>(desc.flags);
    return CreateCommitted(device_, D3D12_HEAP_TYPE_DEFAULT, textureDesc, desc.initialState, resource);
}

// The record's size in bytes becomes Width, and its heap type is used as given, so this can create
// default, upload or read-back buffers. A zero size is rejected. Direct3D 12 requires a buffer to
// use UNKNOWN format and row-major layout.
bool Dx12ResourceService::CreateBuffer(const BufferDesc& desc, ComRef<ID3D12Resource>& resource) {
    resource.Reset();
    if (device_ == nullptr || desc.size == 0) {
        return false;
    }
    D3D12_RESOURCE_DESC bufferDesc = {};
    bufferDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    bufferDesc.Alignment = 0;
    bufferDesc.Width = desc.size;
    bufferDesc.Height = 1;
    bufferDesc.DepthOrArraySize = 1;
    bufferDesc.MipLevels = 1;
    bufferDesc.Format = DXGI_FORMAT_UNKNOWN;
    bufferDesc.SampleDesc.Count = 1;
    bufferDesc.SampleDesc.Quality = 0;
    bufferDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    bufferDesc.Flags = static_cast<D3D12_RESOURCE_FLAGS>(desc.flags);
    return CreateCommitted(device_, static_cast<D3D12_HEAP_TYPE>(desc.heapType), bufferDesc,
                           desc.initialState, resource);
}

}  // namespace Quorvalin
