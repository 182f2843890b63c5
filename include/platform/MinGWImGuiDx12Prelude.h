// MinGWImGuiDx12Prelude.h: what MinGW-w64's d3d12.h lacks for Dear ImGui's
// Direct3D 12 backend, which looks D3D12SerializeRootSignature up at run time
// through its function-pointer type. The build force-includes this header into
// that one backend file when compiling with MinGW; nothing else includes it.
#pragma once

#include <d3d12.h>

#if defined(__MINGW32__)
typedef HRESULT(WINAPI* PFN_D3D12_SERIALIZE_ROOT_SIGNATURE)(
    const D3D12_ROOT_SIGNATURE_DESC* rootSignature, D3D_ROOT_SIGNATURE_VERSION version,
    ID3DBlob** blob, ID3DBlob** errorBlob);
#endif
