// DxcStandin.cpp: DxcCreateInstance of the Linux compiler stand-in: the shared
// DXC objects (dxccom/DxcObjects.h) over a glslang compile in a child
// process. Bytecode is a StandinBytecode container, not DXIL.
#include "ChildCompile.h"
#include "DxcObjects.h"
#include "HlslCompiler.h"

namespace {

dxccom::DxcCompileOutput CompileWithGlslang(const dxccom::DxcCompileRequest& dxc) {
    standin::CompileRequest request;
    request.source = dxc.source;
    request.sourceName = "hlsl.hlsl";  // the compiler's name for an unnamed source
    request.entry = dxc.entry;
    request.stage = dxc.target.stage;
    request.optimize = dxc.optimize;
    request.debugInfo = dxc.debugInfo;
    if (IDxcIncludeHandler* handler = dxc.includes) {
        request.includes = [handler](const std::string& name) { return dxccom::LoadInclude(handler, name); };
    }
    standin::CompileOutput output = standin::CompileHlslInChild(request);
    return {std::move(output.bytecode), std::move(output.messages), output.success};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DxcCreateInstance(REFCLSID clsid, REFIID iid,
                                                                            LPVOID* object) {
    // The library is being set up for compiling: the worker of the first
    // compile starts now, not when that compile is asked for.
    standin::StartWorkerAhead();
    return dxccom::CreateDxcInstance(clsid, iid, object, CompileWithGlslang);
}
