// DxcObjects.h: the DXC objects of our DXC-compatible compiler libraries
// (IDxcUtils, IDxcCompiler3, IDxcResult, the default include handler) over a
// compile function each library supplies.
//
// They implement what the product calls: IDxcUtils::CreateBlob and
// CreateDefaultIncludeHandler, IDxcCompiler3::Compile with the arguments the
// product passes (a shader model 6 target, as DXC requires), and the result's
// status, object and error text in DXC's line form. Other methods return
// E_NOTIMPL.
#pragma once

#include "CompilerMessages.h"
#include "shader/DxcApi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dxccom {

// One compile, its arguments read and checked.
struct DxcCompileRequest {
    std::string_view source;
    std::string entry;
    std::string profile;  // as given, e.g. "ps_6_0"
    Profile target;       // the same, read
    bool optimize = true;
    bool debugInfo = false;
    IDxcIncludeHandler* includes = nullptr;  // may be null: every #include fails
};

struct DxcCompileOutput {
    std::vector<std::uint8_t> bytecode;  // empty on failure
    std::vector<Message> messages;
    bool success = false;
};

using DxcCompileFunction = DxcCompileOutput (*)(const DxcCompileRequest& request);

// The text of an #include'd file through `handler`; nullopt when it cannot
// be loaded.
std::optional<std::string> LoadInclude(IDxcIncludeHandler* handler, const std::string& name);

// DxcCreateInstance over `compile`: CLSID_DxcUtils and CLSID_DxcCompiler.
HRESULT CreateDxcInstance(REFCLSID clsid, REFIID iid, LPVOID* object, DxcCompileFunction compile);

}  // namespace dxccom
