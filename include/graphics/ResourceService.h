// ResourceService.h: creation of GPU textures and buffers as committed
// Direct3D 12 resources from plain description records.
//
// The IDE builds a Dx12ResourceService on the spot around the device of its
// GpuDevice for preview, scene, post-effect and compute targets, constant
// buffers and default textures; the player and the build tool do not use it.
// Nothing is logged: callers report their own messages. Main thread only.
#pragma once

#include "platform/D3D12Api.h"

#include <cstdint>

// Input of CreateTexture: every field of a texture's resource description.
struct TextureDesc {
    std::uint32_t dimension = 0;  // D3D12_RESOURCE_DIMENSION
    std::uint64_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t depthOrArraySize = 0;
    std::uint16_t mipLevels = 0;  // 0: a full mip chain
    std::uint32_t format = 0;     // DXGI_FORMAT
    std::uint32_t sampleCount = 0;
    std::uint32_t sampleQuality = 0;
    std::uint32_t layout = 0;        // D3D12_TEXTURE_LAYOUT
    std::uint32_t flags = 0;         // D3D12_RESOURCE_FLAGS
    std::uint32_t initialState = 0;  // D3D12_RESOURCE_STATES
};

// Input of CreateTexture2D: a one-mip, one-sample 2D texture.
struct Texture2DDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;        // DXGI_FORMAT
    std::uint32_t flags = 0;         // D3D12_RESOURCE_FLAGS
    std::uint32_t initialState = 0;  // D3D12_RESOURCE_STATES
};

// Input of CreateBuffer.
struct BufferDesc {
    std::uint64_t size = 0;          // bytes
    std::uint32_t heapType = 0;      // D3D12_HEAP_TYPE
    std::uint32_t flags = 0;         // D3D12_RESOURCE_FLAGS
    std::uint32_t initialState = 0;  // D3D12_RESOURCE_STATES
};

namespace Quorvalin {

// Each operation first empties `resource` (releasing what it held) and
// returns true only when a new committed resource was created into it; after
// a false result `resource` is empty.
class IResourceService {
public:
    virtual ~IResourceService() = default;
    virtual bool CreateTexture(const TextureDesc& desc, ComRef<ID3D12Resource>& resource) = 0;
    virtual bool CreateTexture2D(const Texture2DDesc& desc, ComRef<ID3D12Resource>& resource) = 0;
    virtual bool CreateBuffer(const BufferDesc& desc, ComRef<ID3D12Resource>& resource) = 0;
};

class Dx12ResourceService final : public IResourceService {
public:
    // `device` is borrowed: no reference is added or released. A service
    // without a device fails every operation.
    explicit Dx12ResourceService(ID3D12Device* device) : device_(device) {}

    // A default-heap texture exactly as described (alignment 0, no clear
    // value). False without a device or with width, height or
    // depthOrArraySize 0.
    bool CreateTexture(const TextureDesc& desc, ComRef<ID3D12Resource>& resource) override;

    // A default-heap 2D texture: array size 1, one mip, one sample of quality
    // 0, layout unknown. False without a device or with width or height 0.
    bool CreateTexture2D(const Texture2DDesc& desc, ComRef<ID3D12Resource>& resource) override;

    // A row-major buffer of `size` bytes on a heap of `heapType`. False
    // without a device or with size 0.
    bool CreateBuffer(const BufferDesc& desc, ComRef<ID3D12Resource>& resource) override;

private:
    ID3D12Device* device_;
};

}  // namespace Quorvalin
