// d3dcompile_posix.cpp: D3DCompile on POSIX hosts, over the compiler
// stand-in's export. Windows links the system's D3DCompiler_47 instead, so
// this file has no Windows twin.
//
// The library is looked up at each call (a test may point the loader at
// another folder) and every library that answered stays loaded for the rest
// of the process: the blobs it hands out carry its code.
#include "platform/D3DCompilerApi.h"

#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex gKeptMutex;
std::vector<platform::LibraryHandle> gKept;  // one reference each, never released

D3DCompileFunction FindD3DCompile() {
    platform::LibraryHandle library = platform::LoadProgramLibrary("dxcompiler");
    if (!library) {
        return nullptr;
    }
    const auto function =
        reinterpret_cast<D3DCompileFunction>(platform::LibrarySymbol(library, kD3DCompileExport));
    const std::lock_guard<std::mutex> lock(gKeptMutex);
    if (!function || std::find(gKept.begin(), gKept.end(), library) != gKept.end()) {
        platform::FreeProgramLibrary(library);  // unusable, or already held
    } else {
        gKept.push_back(library);
    }
    return function;
}

}  // namespace

HRESULT D3DCompile(LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, const D3D_SHADER_MACRO* pDefines,
                   ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT Flags2,
                   ID3DBlob** ppCode, ID3DBlob** ppErrorMsgs) {
    if (ppCode) {
        *ppCode = nullptr;
    }
    if (ppErrorMsgs) {
        *ppErrorMsgs = nullptr;
    }
    const D3DCompileFunction compile = FindD3DCompile();
    if (!compile) {
        return E_FAIL;
    }
    return compile(pSrcData, SrcDataSize, pSourceName, pDefines, pInclude, pEntrypoint, pTarget, Flags1, Flags2,
                   ppCode, ppErrorMsgs);
}
