// D3DCompileStandin.cpp: D3DCompile of the Linux compiler stand-in, for the
// player's compute effects (shader model 5).
//
// Same compiler as the DXC side, D3DCompile's conventions: targets of shader
// model 4 and 5 only, errors as "file(line,col): error: text" in a
// zero-terminated ID3DBlob, E_FAIL for a shader error. Macros and include
// handlers are refused with E_NOTIMPL (the product passes neither).
#include "Blobs.h"
#include "ChildCompile.h"
#include "HlslCompiler.h"
#include "platform/D3DCompilerApi.h"

#include <string>
#include <type_traits>

namespace {

constexpr UINT kCompileDebug = 1u << 0;
constexpr UINT kCompileSkipOptimization = 1u << 2;

void SetErrors(ID3DBlob** errors, const std::string& text) {
    if (errors && !text.empty()) {
        *errors = new dxccom::D3DBlob(text.c_str(), text.size() + 1);
    }
}

}  // namespace

// The library's export, named as Windows' D3DCompile. Programs reach it
// through their own D3DCompile (D3DCompilerApi.h), which loads this library
// when it first compiles; the namespace keeps the two apart in this file.
namespace exported {

extern "C" __attribute__((visibility("default"))) HRESULT D3DCompile(
    LPCVOID pSrcData, SIZE_T SrcDataSize, LPCSTR pSourceName, const D3D_SHADER_MACRO* pDefines,
    ID3DInclude* pInclude, LPCSTR pEntrypoint, LPCSTR pTarget, UINT Flags1, UINT /*Flags2*/, ID3DBlob** ppCode,
    ID3DBlob** ppErrorMsgs) {
    if (ppErrorMsgs) {
        *ppErrorMsgs = nullptr;
    }
    if (!ppCode) {
        return E_INVALIDARG;
    }
    *ppCode = nullptr;
    if ((!pSrcData && SrcDataSize != 0) || !pTarget || !pEntrypoint) {
        return E_INVALIDARG;
    }
    if ((pDefines && pDefines->Name) || pInclude) {
        return E_NOTIMPL;
    }

    const std::optional<standin::Profile> profile = standin::ParseProfile(pTarget);
    if (!profile || profile->major < 4 || profile->major > 5 || profile->minor > 1) {
        SetErrors(ppErrorMsgs, std::string("error: invalid target '") + pTarget + "'\n");
        return E_FAIL;
    }

    standin::CompileRequest request;
    request.source = std::string_view(static_cast<const char*>(pSrcData), SrcDataSize);
    request.sourceName = pSourceName ? pSourceName : "hlsl.hlsl";
    request.entry = pEntrypoint;
    request.stage = profile->stage;
    request.optimize = (Flags1 & kCompileSkipOptimization) == 0;
    request.debugInfo = (Flags1 & kCompileDebug) != 0;

    const standin::CompileOutput output = standin::CompileHlslInChild(request);
    SetErrors(ppErrorMsgs, standin::FormatFxcMessages(output.messages));
    if (!output.success) {
        return E_FAIL;
    }
    *ppCode = new dxccom::D3DBlob(output.bytecode.data(), output.bytecode.size());
    return S_OK;
}

}  // namespace exported

static_assert(std::is_same_v<decltype(&exported::D3DCompile), D3DCompileFunction>,
              "the export has the signature programs look it up with");
