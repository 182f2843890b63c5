// PictureGpu.cpp: transitions, textures, heaps, views and copies of pictures.
#include "graphics/PictureGpu.h"

namespace picture_gpu {

// Builds a transition barrier with no flags that covers every subresource of `resource`. Callers
// can record it alone, as Transition does, or batch several into one ResourceBarrier call, as
// CopyPicture does.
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

// Records a single barrier. `before` must be the state the resource actually holds at this point
// in the list; the barrier only declares a state change and does not check it.
void Transition(ID3D12GraphicsCommandList* list, ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                D3D12_RESOURCE_STATES after) {
    const D3D12_RESOURCE_BARRIER barrier = TransitionBarrier(resource, before, after);
    list->ResourceBarrier(1, &barrier);
}

// Creates a committed texture on the default heap with one mip, one sample, kPictureFormat and a
// layout the driver chooses. Size, array size, flags and the initial state come from `shape`. The
// output is cleared first, so on any failure the caller gets a null texture together with the
// failing HRESULT.
HRESULT CreatePictureTexture(ID3D12Device* device, const TextureShape& shape, ComRef<ID3D12Resource>& texture) {
    texture.Reset();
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
    // The value is zero-initialised, so setting only alpha gives the optimised clear colour (0, 0,
    // 0, 1), opaque black. It is passed only when shape.clearToOpaqueBlack is set.
    clear.Color[3] = 1.0f;
    const HRESULT result = device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, shape.state,
                                                           shape.clearToOpaqueBlack ? &clear : nullptr,
                                                           IID_PPV_ARGS(&texture));
    // Keeps the promise that a failed call leaves `texture` empty, whatever the device wrote
    // through the out pointer.
    if (FAILED(result)) {
        texture.Reset();
    }
    return result;
}

// Creates a descriptor heap with `count` slots. `shaderVisible` decides whether shaders can index
// it directly through a table. As with the textures, a failure leaves `heap` null and returns the
// HRESULT.
HRESULT CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count, bool shaderVisible,
                   ComRef<ID3D12DescriptorHeap>& heap) {
    heap.Reset();
    D3D12_DESCRIPTOR_HEAP_DESC desc = {};
    desc.Type = type;
    desc.NumDescriptors = count;
    desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    const HRESULT result = device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap));
    if (FAILED(result)) {
        heap.Reset();
    }
    return result;
}

// A null texture returns the shape's default values. For a volume texture, arraySize receives the
// depth, because DepthOrArraySize holds depth for 3D resources and the slice count otherwise.
ChannelSourceShape ShapeOf(ID3D12Resource* texture) {
    ChannelSourceShape shape;
    if (texture != nullptr) {
        const D3D12_RESOURCE_DESC desc = texture->GetDesc();
        shape.exists = true;
        shape.volume = desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
        shape.arraySize = desc.DepthOrArraySize;
    }
    return shape;
}

// Maps the program's texture type to an SRV dimension. Cube and 3D map to their own dimensions;
// every other value, including unknown ones, maps to TEXTURE2D.
D3D12_SRV_DIMENSION ViewDimension(int textureType) {
    switch (textureType) {
    case TextureType::TextureCube:
        return D3D12_SRV_DIMENSION_TEXTURECUBE;
    case TextureType::Texture3D:
        return D3D12_SRV_DIMENSION_TEXTURE3D;
    default:
        return D3D12_SRV_DIMENSION_TEXTURE2D;
    }
}

// Writes a shader-resource view into `slot` using PictureView's description for that dimension and
// the format PictureView defaults to when it is called with one argument.
void WriteChannelView(ID3D12Device* device, ID3D12Resource* texture, int textureType,
                      D3D12_CPU_DESCRIPTOR_HANDLE slot) {
    const D3D12_SHADER_RESOURCE_VIEW_DESC view = PictureView(ViewDimension(textureType));
    device->CreateShaderResourceView(texture, &view, slot);
}

// Returns false for a null texture. It compares only width and height, so a texture of the right
// size but a different format or array size still counts as matching.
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
    // The default mapping passes red, green, blue and alpha through unchanged.
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    // One mip from mip 0, written through the member of the dimension in use.
    switch (dimension) {
    case D3D12_SRV_DIMENSION_TEXTURECUBE:
        view.TextureCube.MipLevels = 1;
        break;
    case D3D12_SRV_DIMENSION_TEXTURE3D:
        view.Texture3D.MipLevels = 1;
        break;
    // TEXTURE2D, and any other dimension passed in, writes the Texture2D member.
    default:
        view.Texture2D.MipLevels = 1;
        break;
    }
    return view;
}

// Writes a plain 2D view with PictureView's default dimension and format, for pictures that are
// not channel inputs.
void WritePictureView(ID3D12Device* device, ID3D12Resource* texture, D3D12_CPU_DESCRIPTOR_HANDLE slot) {
    const D3D12_SHADER_RESOURCE_VIEW_DESC view = PictureView();
    device->CreateShaderResourceView(texture, &view, slot);
}

// Both textures must be in PIXEL_SHADER_RESOURCE when this is recorded, and both are returned to
// that state afterwards. Callers therefore need no barriers of their own around it.
void CopyPicture(ID3D12GraphicsCommandList* list, ID3D12Resource* destination, ID3D12Resource* source) {
    const D3D12_RESOURCE_BARRIER before[] = {
        TransitionBarrier(source, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE),
        TransitionBarrier(destination, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, D3D12_RESOURCE_STATE_COPY_DEST),
    };
    // Both transitions go in one ResourceBarrier call rather than two.
    list->ResourceBarrier(2, before);
    // Equal array sizes allow a whole-resource copy. Otherwise only subresource 0 is copied, to
    // subresource 0 of the destination at (0, 0, 0), and a null box means the whole subresource.
    // For example, a six-slice source copied into a one-slice destination copies only slice 0, mip
    // 0.
    if (source->GetDesc().DepthOrArraySize == destination->GetDesc().DepthOrArraySize) {
        list->CopyResource(destination, source);
    } else {
        D3D12_TEXTURE_COPY_LOCATION to = {};
        to.pResource = destination;
        to.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
        // Copying `to` gives `from` the same type and subresource index 0; only the resource
        // differs.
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

}  // namespace picture_gpu
