// D3D12Api.h: the Direct3D 12 headers and COM smart pointer for both builds.
//
// Windows compiles against the SDK's (or MinGW's) d3d12.h. Linux compiles the
// same code against Debian's DirectX-Headers and links the project's own
// headless runtime. Include this header instead of <d3d12.h> anywhere.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <d3d12.h>
#include <wrl/client.h>
#else
#include <wsl/winadapter.h>
#include <directx/d3d12.h>
#include <wsl/wrladapter.h>
#endif

// DXGI: the SDK's header on Windows; on Linux our own declarations of the
// interfaces the product uses (they also bring __uuidof for the D3D12 ones).
#ifdef _WIN32
#include <dxgi1_6.h>
#if defined(__MINGW32__)
// MinGW's d3d12.h declares the function but not its pointer type.
typedef HRESULT(WINAPI* PFN_D3D12_SERIALIZE_ROOT_SIGNATURE)(const D3D12_ROOT_SIGNATURE_DESC* pRootSignature,
                                                            D3D_ROOT_SIGNATURE_VERSION Version, ID3DBlob** ppBlob,
                                                            ID3DBlob** ppErrorBlob);
#endif
#else
#include "graphics/headless/DxgiDeclarations.h"
#endif

// Owning reference to a COM object: copying adds a reference, moving
// transfers it, destruction releases it.
template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;
