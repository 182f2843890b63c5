// TextureUpload.cpp: textures made from pixels or image files, uploaded on a
// copy queue of their own, and the 1 x 1 black textures unbound channels read.
#include "editor/shell/QuorvalinIDE.h"

#include "core/PathText.h"
#include "graphics/GpuDevice.h"
#include "platform/Event.h"

#include <stb/stb_image.h>

#include <fstream>
#include <iterator>
#include <limits>

namespace Quorvalin {

namespace {

// Creates `desc` in the default heap and fills each subresource from
// `subresources` (tightly packed RGBA rows), leaving it in the pixel-shader-
// resource state. Waits until the copy has finished. Null on any failure.
ComRef<ID3D12Resource> UploadTexture(ID3D12Device* device, const D3D12_RESOURCE_DESC& desc,
                                     const std::vector<const std::uint8_t*>& subresources) {
    // Each entry of `subresources` is one subresource in index order: a 2D array or cube gives one
    // per layer, and a volume gives one for all its depth slices.
    const auto count = static_cast<UINT>(subresources.size());
    D3D12_HEAP_PROPERTIES defaultHeap = {};
    defaultHeap.Type = D3D12_HEAP_TYPE_DEFAULT;
    ComRef<ID3D12Resource> texture;
    if (FAILED(device->CreateCommittedResource(&defaultHeap, D3D12_HEAP_FLAG_NONE, &desc,
                                               D3D12_RESOURCE_STATE_COPY_DEST, nullptr, IID_PPV_ARGS(&texture)))) {
        return nullptr;
    }
    std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> layouts(count);
    std::vector<UINT> rows(count);
    std::vector<UINT64> rowBytes(count);
    UINT64 uploadSize = 0;
    // The device reports where each subresource sits in a linear upload buffer: its placed offset,
    // its row pitch (rows padded to the 256-byte pitch alignment), its row count, and the total
    // size the buffer needs. For a 1 x 1 texture, each row is 4 bytes of data padded to 256.
    device->GetCopyableFootprints(&desc, 0, count, 0, layouts.data(), rows.data(), rowBytes.data(), &uploadSize);

    D3D12_HEAP_PROPERTIES uploadHeap = {};
    uploadHeap.Type = D3D12_HEAP_TYPE_UPLOAD;
    D3D12_RESOURCE_DESC bufferDesc = {};
    bufferDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    // The buffer is sized from the footprints rather than from width x height x 4, so the padding
    // between rows and between subresources fits.
    bufferDesc.Width = uploadSize;
    bufferDesc.Height = 1;
    bufferDesc.DepthOrArraySize = 1;
    bufferDesc.MipLevels = 1;
    bufferDesc.SampleDesc.Count = 1;
    bufferDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    ComRef<ID3D12Resource> upload;
    if (FAILED(device->CreateCommittedResource(&uploadHeap, D3D12_HEAP_FLAG_NONE, &bufferDesc,
                                               D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&upload)))) {
        return nullptr;
    }
    std::uint8_t* mapped = nullptr;
    // An empty read range tells the runtime the CPU reads nothing back; the null range at Unmap
    // marks the whole buffer as written.
    const D3D12_RANGE noRead = {0, 0};
    if (FAILED(upload->Map(0, &noRead, reinterpret_cast<void**>(&mapped))) || mapped == nullptr) {
        return nullptr;
    }
    for (UINT i = 0; i < count; ++i) {
        // Source rows are tightly packed at Width x 4 bytes, while destination rows start RowPitch
        // apart, so each row is copied on its own. For example, a 1 x 1 texture copies 4 bytes
        // into a 256-byte row. A volume's slices follow one another, rows[i] rows per slice.
        const std::size_t packedRow = static_cast<std::size_t>(desc.Width) * 4;
        const UINT depth = layouts[i].Footprint.Depth;
        for (UINT slice = 0; slice < depth; ++slice) {
            for (UINT row = 0; row < rows[i]; ++row) {
                std::memcpy(mapped + layouts[i].Offset +
                                (static_cast<std::size_t>(slice) * rows[i] + row) * layouts[i].Footprint.RowPitch,
                            subresources[i] + (static_cast<std::size_t>(slice) * rows[i] + row) * packedRow,
                            packedRow);
            }
        }
    }
    upload->Unmap(0, nullptr);

    D3D12_COMMAND_QUEUE_DESC queueDesc = {};
    queueDesc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
    ComRef<ID3D12CommandQueue> queue;
    ComRef<ID3D12CommandAllocator> allocator;
    ComRef<ID3D12GraphicsCommandList> list;
    ComRef<ID3D12Fence> fence;
    if (FAILED(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue))) ||
        FAILED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator))) ||
        FAILED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                         IID_PPV_ARGS(&list))) ||
        FAILED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)))) {
        return nullptr;
    }
    for (UINT i = 0; i < count; ++i) {
        D3D12_TEXTURE_COPY_LOCATION destination = {};
        destination.pResource = texture.Get();
        destination.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        destination.SubresourceIndex = i;
        D3D12_TEXTURE_COPY_LOCATION source = {};
        source.pResource = upload.Get();
        source.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
        source.PlacedFootprint = layouts[i];
        list->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
    }
    // One barrier moves every subresource at once from the copy-destination state it was created
    // in to the state pixel shaders read.
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = texture.Get();
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_COPY_DEST;
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    list->ResourceBarrier(1, &barrier);
    if (FAILED(list->Close())) {
        return nullptr;
    }
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
    if (FAILED(queue->Signal(fence.Get(), 1))) {
        return nullptr;
    }
    // The copy reads the upload buffer, a local of this function, so it must finish before the
    // function returns. When the fence has already reached 1 the wait is skipped; otherwise an
    // event fires on completion. Failing to create or attach the event yields null.
    if (fence->GetCompletedValue() < 1) {
        platform::EventHandle event = platform::CreateAutoResetEvent();
        if (event == nullptr || FAILED(fence->SetEventOnCompletion(1, event))) {
            platform::CloseEvent(event);
            return nullptr;
        }
        platform::WaitForEvent(event);
        platform::CloseEvent(event);
    }
    return texture;
}

// Describes a single-mip RGBA8 texture; the unknown layout lets the driver choose its memory
// arrangement. For a 2D texture `depthOrArray` counts array layers (6 for a cube), and for a 3D
// texture it counts depth slices.
D3D12_RESOURCE_DESC TextureDesc(D3D12_RESOURCE_DIMENSION dimension, UINT64 width, UINT height, UINT16 depthOrArray) {
    D3D12_RESOURCE_DESC desc = {};
    desc.Dimension = dimension;
    desc.Width = width;
    desc.Height = height;
    desc.DepthOrArraySize = depthOrArray;
    desc.MipLevels = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    return desc;
}

}  // namespace

void QuorvalinIDE::CreateTextureFromPixels(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                           std::int32_t bytesPerPixel, ComRef<ID3D12Resource>& texture) {
    // Cleared first, so every rejected input and every failed upload leaves `texture` empty.
    texture.Reset();
    // Only 4-byte pixels are accepted, because the upload copies width x 4 bytes per row. Sizes
    // above the Direct3D 12 2D limit and a missing device are rejected before any GPU call.
    if (pixels == nullptr || width <= 0 || height <= 0 || bytesPerPixel != 4 || gpu.device == nullptr ||
        !gpu.device->device || width > D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
        height > D3D12_REQ_TEXTURE2D_U_OR_V_DIMENSION) {
        return;
    }
    texture = UploadTexture(gpu.device->device.Get(),
                            TextureDesc(D3D12_RESOURCE_DIMENSION_TEXTURE2D, static_cast<UINT64>(width),
                                        static_cast<UINT>(height), 1),
                            {pixels});
}

bool QuorvalinIDE::LoadTextureFromFile(const std::string& path, ComRef<ID3D12Resource>& texture) {
    if (path.empty()) {
        return false;
    }
    std::ifstream stream(PathFromUtf8(path), std::ios::binary);
    if (!stream) {
        return false;
    }
    // The whole file is read into memory in binary mode so stb_image can decode it from a buffer.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // stbi_load_from_memory takes an int length, so a file larger than INT_MAX bytes is refused
    // here rather than truncated by the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument, 4, makes stb_image return RGBA whatever `channels` reports, which is what
    // CreateTextureFromPixels demands.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    ComRef<ID3D12Resource> created;
    CreateTextureFromPixels(pixels, width, height, 4, created);
    // The pixels were already copied into the upload buffer during the call, so the decoded image
    // can be freed right away.
    stbi_image_free(pixels);
    // A failed upload leaves `texture` as it was. The result then reports whether it still holds
    // an earlier resource, so a call over an existing texture can return true without a new image.
    if (created) {
        texture = created;
    }
    return static_cast<bool>(texture);
}

// Creates opaque black 1 x 1 textures for the 2D, cube and volume channels, each with a one-entry
// descriptor heap holding its view. Filled slots are skipped, so a later call only retries the
// empty ones.
void QuorvalinIDE::CreateDefaultChannelTextures() {
    if (gpu.device == nullptr || !gpu.device->device) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    // One RGBA texel. With width 1 a packed row is exactly these 4 bytes, so the same pointer
    // serves every subresource.
    static const std::uint8_t kBlack[4] = {0, 0, 0, 255};
    struct Shape {
        DefaultChannelTexture* slot;
        D3D12_RESOURCE_DIMENSION dimension;
        UINT16 depthOrArray;
        D3D12_SRV_DIMENSION view;
    };
    const Shape shapes[] = {
        {&gpu.defaultChannels.texture2D, D3D12_RESOURCE_DIMENSION_TEXTURE2D, 1, D3D12_SRV_DIMENSION_TEXTURE2D},
        {&gpu.defaultChannels.cube, D3D12_RESOURCE_DIMENSION_TEXTURE2D, 6, D3D12_SRV_DIMENSION_TEXTURECUBE},
        {&gpu.defaultChannels.volume, D3D12_RESOURCE_DIMENSION_TEXTURE3D, 1, D3D12_SRV_DIMENSION_TEXTURE3D},
    };
    for (const Shape& shape : shapes) {
        if (shape.slot->texture) {
            continue;
        }
        // For 2D resources DepthOrArraySize counts subresources, so the cube needs 6 pointers; a
        // volume's depth lies inside its single subresource, so it gets one.
        const bool array = shape.dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        const std::vector<const std::uint8_t*> subresources(array ? shape.depthOrArray : 1, kBlack);
        ComRef<ID3D12Resource> texture =
            UploadTexture(device, TextureDesc(shape.dimension, 1, 1, shape.depthOrArray), subresources);
        D3D12_DESCRIPTOR_HEAP_DESC heapDesc = {};
        heapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        heapDesc.NumDescriptors = 1;
        ComRef<ID3D12DescriptorHeap> heap;
        // On a failed upload or heap the slot stays empty and neither of its fields is written.
        if (!texture || FAILED(device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&heap)))) {
            continue;
        }
        D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
        view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        view.ViewDimension = shape.view;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        // MipLevels lives in the union member that matches the view dimension, so the member
        // written must follow `shape.view`.
        if (shape.view == D3D12_SRV_DIMENSION_TEXTURECUBE) {
            view.TextureCube.MipLevels = 1;
        } else if (shape.view == D3D12_SRV_DIMENSION_TEXTURE3D) {
            view.Texture3D.MipLevels = 1;
        } else {
            view.Texture2D.MipLevels = 1;
        }
        device->CreateShaderResourceView(texture.Get(), &view, heap->GetCPUDescriptorHandleForHeapStart());
        shape.slot->texture = texture;
        shape.slot->srvHeap = heap;
    }
}

}  // namespace Quorvalin
