// D3DCompilerApi.h: D3DCompile, the shader model 5 compiler the player uses
// for compute effects, for both builds.
//
// Windows compiles against the SDK's (or MinGW's) d3dcompiler.h and links
// D3DCompiler_47. Linux declares the one function and flag the product uses
// here and links the project's compiler stand-in, which exports D3DCompile.
// Include this header instead of <d3dcompiler.h>; link `quorvalin_d3dcompiler`.
#pragma once

#include "platform/D3D12Api.h"  // ID3DBlob, ID3DInclude, D3D_SHADER_MACRO (d3dcommon.h)

#ifdef _WIN32
#include <d3dcompiler.h>
#else
// Forbids deprecated syntax.
#define D3DCOMPILE_ENABLE_STRICTNESS (1u << 11)

// The stand-in refuses macros and include handlers (E_NOTIMPL): the product
// passes neither.
extern "C" HRESULT D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName,
                              const D3D_SHADER_MACRO* pDefines, ID3DInclude* pInclude, LPCSTR pEntrypoint,
                              LPCSTR pTarget, UINT Flags1, UINT Flags2, ID3DBlob** ppCode,
                              ID3DBlob** ppErrorMsgs);
#endif
