// stage_dxcompiler.cpp: a dxcompiler.dll for running the Windows IDE under
// Wine, which has no DXIL compiler: the shared DXC objects over D3DCompile at
// shader model 5.0 (a *_6_x target is compiled as *_5_0), so the IDE gets
// DXBC, which Wine's Direct3D 12 takes, and DXC's message lines. Built by the
// Windows preset into its own folder; never shipped with the product.
#include "DxcObjects.h"
#include "platform/D3DCompilerApi.h"

#include <cstdio>
#include <list>
#include <string>

namespace {

// The caller's DXC include handler as D3DCompile's include interface. The
// texts it hands out live as long as the bridge, which outlives the compile.
class IncludeBridge final : public ID3DInclude {
public:
    explicit IncludeBridge(IDxcIncludeHandler* handler) : handler_(handler) {}

    HRESULT STDMETHODCALLTYPE Open(D3D_INCLUDE_TYPE, const char* name, const void*, const void** data,
                                   UINT* bytes) override {
        if (!name || !data || !bytes) {
            return E_INVALIDARG;
        }
        std::optional<std::string> text = dxccom::LoadInclude(handler_, name);
        if (!text || text->size() > 0xFFFFFFFFu) {
            return E_FAIL;
        }
        const std::string& kept = texts_.emplace_back(std::move(*text));
        *data = kept.data();
        *bytes = static_cast<UINT>(kept.size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Close(const void*) override { return S_OK; }

private:
    IDxcIncludeHandler* handler_;
    std::list<std::string> texts_;
};

dxccom::DxcCompileOutput CompileWithD3DCompile(const dxccom::DxcCompileRequest& request) {
    dxccom::DxcCompileOutput output;
    const std::string target = request.profile.substr(0, 3) + "5_0";
    const UINT flags = request.optimize ? D3DCOMPILE_OPTIMIZATION_LEVEL3
                                        : D3DCOMPILE_SKIP_OPTIMIZATION | (request.debugInfo ? D3DCOMPILE_DEBUG : 0u);
    IncludeBridge includes(request.includes);
    ComRef<ID3DBlob> code;
    ComRef<ID3DBlob> errors;
    const HRESULT hr = D3DCompile(request.source.data(), request.source.size(), "hlsl.hlsl", nullptr,
                                  request.includes ? &includes : nullptr, request.entry.c_str(), target.c_str(),
                                  flags, 0, code.GetAddressOf(), errors.GetAddressOf());
    if (errors && errors->GetBufferSize() > 0) {
        output.messages = dxccom::ReadD3DCompileMessages(
            std::string_view(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()));
    }
    if (SUCCEEDED(hr) && code && code->GetBufferSize() > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(code->GetBufferPointer());
        output.bytecode.assign(bytes, bytes + code->GetBufferSize());
        output.success = true;
    } else if (output.messages.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "D3DCompile failed (0x%08X)", static_cast<unsigned>(hr));
        output.messages.push_back({dxccom::Severity::Error, {}, 0, 0, text});
    }
    return output;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DxcCreateInstance(REFCLSID clsid, REFIID iid,
                                                                             LPVOID* object) {
    return dxccom::CreateDxcInstance(clsid, iid, object, CompileWithD3DCompile);
}
