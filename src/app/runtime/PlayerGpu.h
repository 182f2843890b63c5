// PlayerGpu.h: the player's use of the shared picture steps
// (graphics/PictureGpu.h), with its own failure lines for creations.
//
// Internal to the player (src/app/runtime). Failed creations are logged on
// standard error with the call and its HRESULT and returned as false or
// null; nothing here reports a player error code.
#pragma once

#include "graphics/PictureGpu.h"
#include "platform/D3D12Api.h"

#include <cstdint>

namespace player_gpu {

using picture_gpu::CopyPicture;
using picture_gpu::HasSize;
using picture_gpu::kPictureFormat;
using picture_gpu::PictureView;
using picture_gpu::Slot;
using picture_gpu::TextureShape;
using picture_gpu::Transition;
using picture_gpu::TransitionBarrier;
using picture_gpu::WritePictureView;

// The clear colour of back buffers and targets before anything is drawn.
inline constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// True for a success; otherwise writes "DemoPlayer: <call> failed (0x........)".
bool Succeeded(HRESULT result, const char* call);

// A committed one-mip, one-sample R8G8B8A8 texture in the default heap.
// Null (after a logged failure) when the device refuses it.
ComRef<ID3D12Resource> CreatePictureTexture(ID3D12Device* device, const TextureShape& shape);

// A descriptor heap; shader-visible when asked. Null after a logged failure.
ComRef<ID3D12DescriptorHeap> CreateHeap(ID3D12Device* device, D3D12_DESCRIPTOR_HEAP_TYPE type, UINT count,
                                        bool shaderVisible);

}  // namespace player_gpu
