// DxcContext.cpp: loading the compiler library, creating its objects and
// compiling one source text. The error text parser is in DxcDiagnostics.cpp.
#include "shader/DxcContext.h"

#include "WideText.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

constexpr const char* kCompilerLibrary = "dxcompiler";

// Every failed compiler call is named on standard error with its code; what
// the caller sees is the result record.
void LogFailure(const char* call, HRESULT hr) {
    std::fprintf(stderr, "DxcContext: %s failed (0x%08X)\n", call, static_cast<unsigned>(hr));
}

template <typename T>
void ReleaseAndClear(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

ShaderDiagnostic ErrorDiagnostic(std::string message, std::string file = {}) {
    ShaderDiagnostic diagnostic;
    diagnostic.message = std::move(message);
    diagnostic.file = std::move(file);
    diagnostic.isError = true;
    return diagnostic;
}

// Entry and profile names are ASCII; each byte becomes one UTF-16 unit.
std::wstring WidenAscii(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (unsigned char c : text) {
        wide += static_cast<wchar_t>(c);
    }
    return wide;
}

// The compile's COM objects, released when the compile returns.
struct CompileObjects {
    IDxcBlobEncoding* source = nullptr;
    IDxcResult* result = nullptr;
    IDxcBlobUtf8* errors = nullptr;
    IDxcBlob* object = nullptr;
    ~CompileObjects() {
        ReleaseAndClear(object);
        ReleaseAndClear(errors);
        ReleaseAndClear(result);
        ReleaseAndClear(source);
    }
};

}  // namespace

DxcContext::~DxcContext() {
    ReleaseObjects();
}

void DxcContext::ReleaseObjects() {
    ReleaseAndClear(includeHandler_);
    ReleaseAndClear(compiler_);
    ReleaseAndClear(utils_);
}

bool DxcContext::Load() {
    Unload();

    library_ = platform::LoadProgramLibrary(kCompilerLibrary);
    if (!library_) {
        return false;
    }
    createInstance_ = reinterpret_cast<DxcCreateInstanceProc>(
        platform::LibrarySymbol(library_, "DxcCreateInstance"));
    if (!createInstance_) {
        platform::FreeProgramLibrary(library_);
        library_ = nullptr;
        return false;
    }

    HRESULT hr = createInstance_(CLSID_DxcUtils, IID_IDxcUtils, reinterpret_cast<void**>(&utils_));
    if (FAILED(hr)) {
        utils_ = nullptr;
        LogFailure("DxcCreateInstance(CLSID_DxcUtils)", hr);
        return false;
    }
    hr = createInstance_(CLSID_DxcCompiler, IID_IDxcCompiler3, reinterpret_cast<void**>(&compiler_));
    if (FAILED(hr)) {
        compiler_ = nullptr;
        LogFailure("DxcCreateInstance(CLSID_DxcCompiler)", hr);
        return false;
    }
    hr = utils_->CreateDefaultIncludeHandler(&includeHandler_);
    if (FAILED(hr)) {
        includeHandler_ = nullptr;
        LogFailure("IDxcUtils::CreateDefaultIncludeHandler", hr);
        return false;
    }
    return true;
}

void DxcContext::Unload() {
    ReleaseObjects();
    createInstance_ = nullptr;
    if (library_) {
        platform::FreeProgramLibrary(library_);
        library_ = nullptr;
    }
}

CompileResult DxcContext::Compile(const std::string& source, const std::string& entry,
                                  const std::string& profile, const std::wstring& sourceName,
                                  bool optimize) {
    CompileResult result;
    if (!utils_ || !compiler_ || !includeHandler_) {
        result.diagnostics.push_back(ErrorDiagnostic("Shader compiler is not initialized", WideToUtf8(sourceName)));
        return result;
    }

    CompileObjects objects;
    // The blob's size is a 32-bit count: a larger source would be cut short
    // silently, so it is refused instead.
    HRESULT hr = E_INVALIDARG;
    if (source.size() <= std::numeric_limits<UINT32>::max()) {
        hr = utils_->CreateBlob(source.data(), static_cast<UINT32>(source.size()), DXC_CP_ACP, &objects.source);
    }
    if (FAILED(hr) || !objects.source) {
        LogFailure("IDxcUtils::CreateBlob", hr);
        result.diagnostics.push_back(ErrorDiagnostic("Failed to create source blob"));
        return result;
    }

    std::vector<std::wstring> arguments = BuildDxcArguments(optimize);
    arguments[1] = WidenAscii(entry);
    arguments[3] = WidenAscii(profile);
    std::vector<LPCWSTR> argumentPointers;
    argumentPointers.reserve(arguments.size());
    for (const std::wstring& argument : arguments) {
        argumentPointers.push_back(argument.c_str());
    }

    const DxcBuffer buffer{objects.source->GetBufferPointer(), objects.source->GetBufferSize(), 0};
    hr = compiler_->Compile(&buffer, argumentPointers.data(), static_cast<UINT32>(argumentPointers.size()),
                            includeHandler_, IID_IDxcResult, reinterpret_cast<void**>(&objects.result));
    if (FAILED(hr) || !objects.result) {
        LogFailure("IDxcCompiler3::Compile", hr);
        result.diagnostics.push_back(ErrorDiagnostic("Shader compilation failed"));
        return result;
    }

    HRESULT status = E_FAIL;
    hr = objects.result->GetStatus(&status);
    if (FAILED(hr)) {
        LogFailure("IDxcResult::GetStatus", hr);
        status = hr;
    }

    // Warnings come with a successful compile too, so the error text is read
    // whatever the status. The text is taken without the blob's terminating
    // zero byte, which would otherwise become a diagnostic of its own.
    hr = objects.result->GetOutput(DXC_OUT_ERRORS, IID_IDxcBlobUtf8, reinterpret_cast<void**>(&objects.errors),
                                   nullptr);
    if (SUCCEEDED(hr) && objects.errors && objects.errors->GetStringLength() != 0) {
        ParseDxcDiagnostics(std::string_view(objects.errors->GetStringPointer(), objects.errors->GetStringLength()),
                            result.diagnostics);
    }

    if (SUCCEEDED(status)) {
        hr = objects.result->GetOutput(DXC_OUT_OBJECT, IID_IDxcBlob, reinterpret_cast<void**>(&objects.object),
                                       nullptr);
        // An empty object is no bytecode: success means there is something to use.
        if (SUCCEEDED(hr) && objects.object && objects.object->GetBufferSize() > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(objects.object->GetBufferPointer());
            result.bytecode.assign(bytes, bytes + objects.object->GetBufferSize());
            result.success = true;
        } else if (FAILED(hr)) {
            LogFailure("IDxcResult::GetOutput(DXC_OUT_OBJECT)", hr);
        }
    }
    return result;
}

std::vector<std::wstring> BuildDxcArguments(bool optimize) {
    std::vector<std::wstring> arguments = {L"-E", L"main", L"-T", L"ps_6_0", L"-HV", L"2021"};
    if (optimize) {
        arguments.insert(arguments.end(), {L"-O3", L"-Qstrip_debug", L"-Qstrip_reflect", L"-Qstrip_priv"});
    } else {
        arguments.insert(arguments.end(), {L"-Od", L"-Zi", L"-Qembed_debug"});
    }
    return arguments;
}

std::string WideToUtf8(std::wstring_view text) {
    return shader_text::WideToUtf8(text);
}
