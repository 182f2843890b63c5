// D3DCompilerApi.h: D3DCompile, the shader model 5 compiler the player uses
// for compute effects, for both builds.
//
// Windows compiles against the SDK's (or MinGW's) d3dcompiler.h and links
// D3DCompiler_47, a system library. Linux declares the one function and flag
// the product uses here; its D3DCompile (d3dcompile_posix.cpp) reaches the
// project's compiler stand-in, libdxcompiler.so, only when a shader is
// compiled, so a program that compiles nothing starts without the library.
// Include this header instead of <d3dcompiler.h>; link `quorvalin_d3dcompiler`.
#pragma once

#include "platform/D3D12Api.h"  // ID3DBlob, ID3DInclude, D3D_SHADER_MACRO (d3dcommon.h)

#ifdef _WIN32
#include <d3dcompiler.h>
#else
// Forbids deprecated syntax.
#define D3DCOMPILE_ENABLE_STRICTNESS (1u << 11)

// D3DCompile as the stand-in library exports it (the name it exports it under).
using D3DCompileFunction = HRESULT (*)(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName,
                                       const D3D_SHADER_MACRO* pDefines, ID3DInclude* pInclude, LPCSTR pEntrypoint,
                                       LPCSTR pTarget, UINT Flags1, UINT Flags2, ID3DBlob** ppCode,
                                       ID3DBlob** ppErrorMsgs);
inline constexpr char kD3DCompileExport[] = "D3DCompile";

// Loads libdxcompiler.so by full path from the program's folder (the
// platform's dynamic-library service) at the first call and keeps it loaded,
// since the blobs it returns live in it; then compiles as its D3DCompile
// does. The stand-in refuses macros and include handlers (E_NOTIMPL): the
// product passes neither. Without the library, or without its export, the
// compile fails as a failed compile does: E_FAIL, no code and no messages.
// Any thread may call it.
HRESULT D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, const D3D_SHADER_MACRO* pDefines,
                   ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                   ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs);
#endif
