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

// Owning reference to a COM object: copying adds a reference, moving
// transfers it, destruction releases it.
template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;
