// DxcObjects.cpp: the DXC objects of our DXC-compatible compiler libraries.
//
// [SECTION] Include handler
// [SECTION] Result
// [SECTION] Arguments
// [SECTION] Compiler
// [SECTION] Utilities
// [SECTION] Entry point
#include "DxcObjects.h"

#include "Blobs.h"
#include "ComObject.h"
#include "WideText.h"
#include "core/PathText.h"

#include <array>
#include <fstream>
#include <iterator>

namespace dxccom {

namespace {

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002);  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
// Returned by CreateDxcInstance for any class other than the utilities and the compiler.
constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154);

// [SECTION] Include handler

// Reads #include'd files from disk by the name given, as the compiler's
// default handler does.
class FileIncludeHandler final : public ComObject<IDxcIncludeHandler> {
public:
    // The wide name goes to UTF-8 and then to a path, so non-ASCII names reach the file system
    // intact. The whole file is read in binary and wrapped with DXC_CP_ACP, so the blob reports
    // its encoding as not known; the caller gets its single creation reference.
    HRESULT STDMETHODCALLTYPE LoadSource(LPCWSTR fileName, IDxcBlob** source) override {
        if (!fileName || !source) {
            return E_POINTER;
        }
        *source = nullptr;
        std::ifstream in(PathFromUtf8(shader_text::WideToUtf8(fileName)), std::ios::binary);
        if (!in) {
            return kFileNotFound;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            return kFileNotFound;
        }
        *source = new DataBlob(bytes.data(), bytes.size(), DXC_CP_ACP);
        return S_OK;
    }

private:
    bool Implements(REFIID iid) const override { return SameGuid(iid, IID_IDxcIncludeHandler); }
};

// [SECTION] Result

class CompileResultObject final : public ComObject<IDxcResult> {
public:
    // object is null when compilation failed; MakeResult always gives errors, possibly as empty
    // text.
    CompileResultObject(HRESULT status, IDxcBlob* object, IDxcBlobUtf8* errors)
        : status_(status), object_(object), errors_(errors) {}

    HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) override {
        if (!status) {
            return E_POINTER;
        }
        *status = status_;
        return S_OK;
    }
    // After a failed compile this succeeds with *result null, so callers must check the pointer as
    // well as the HRESULT.
    HRESULT STDMETHODCALLTYPE GetResult(IDxcBlob** result) override {
        if (!result) {
            return E_POINTER;
        }
        *result = object_.Get();
        if (*result) {
            (*result)->AddRef();
        }
        return S_OK;
    }
    // Never null here, because every result comes from MakeResult, which always makes an error
    // blob.
    HRESULT STDMETHODCALLTYPE GetErrorBuffer(IDxcBlobEncoding** errors) override {
        if (!errors) {
            return E_POINTER;
        }
        *errors = errors_.Get();
        (*errors)->AddRef();
        return S_OK;
    }
    BOOL STDMETHODCALLTYPE HasOutput(DXC_OUT_KIND kind) override { return Output(kind) != nullptr; }
    // The output is handed out through its own QueryInterface, so the errors output can be asked
    // for as IDxcBlob, IDxcBlobEncoding or IDxcBlobUtf8. A kind with no output gives E_INVALIDARG,
    // and outputName is cleared since no output has a name.
    HRESULT STDMETHODCALLTYPE GetOutput(DXC_OUT_KIND kind, REFIID iid, void** object,
                                        IDxcBlobWide** outputName) override {
        if (outputName) {
            *outputName = nullptr;
        }
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        IUnknown* output = Output(kind);
        return output ? output->QueryInterface(iid, object) : E_INVALIDARG;
    }
    UINT32 STDMETHODCALLTYPE GetNumOutputs() override { return object_ ? 2 : 1; }
    // The object comes first, then the errors; without an object the errors move to index 0, and
    // any index past the end gives DXC_OUT_NONE.
    DXC_OUT_KIND STDMETHODCALLTYPE GetOutputByIndex(UINT32 index) override {
        if (object_) {
            return index == 0 ? DXC_OUT_OBJECT : index == 1 ? DXC_OUT_ERRORS : DXC_OUT_NONE;
        }
        return index == 0 ? DXC_OUT_ERRORS : DXC_OUT_NONE;
    }
    // Reported even when a failed compile left no object.
    DXC_OUT_KIND STDMETHODCALLTYPE PrimaryOutput() override { return DXC_OUT_OBJECT; }

private:
    bool Implements(REFIID iid) const override { return OneOf(iid, {IID_IDxcOperationResult, IID_IDxcResult}); }

    IUnknown* Output(DXC_OUT_KIND kind) const {
        switch (kind) {
        case DXC_OUT_OBJECT:
            return object_.Get();
        case DXC_OUT_ERRORS:
            return errors_.Get();
        default:
            return nullptr;
        }
    }

    HRESULT status_;
    ComRef<IDxcBlob> object_;
    ComRef<IDxcBlobUtf8> errors_;
};

// [SECTION] Arguments

struct Arguments {
    // Defaults that hold until -E, -O or -Od appears.
    std::string entry = "main";
    std::string profile;
    bool optimize = true;  // the compiler's default level is -O3
    bool debugInfo = false;
};

// Options the product passes that need no value; each sets nothing or one flag.
struct Flag {
    std::string_view name;
    void (*apply)(Arguments&);
};

// Only on or off survives from the levels. The -Q options are accepted so that argument lists
// carrying them are not rejected, but they change nothing.
constexpr std::array<Flag, 10> kFlags = {{
    {"-O0", [](Arguments& a) { a.optimize = false; }},
    {"-O1", [](Arguments& a) { a.optimize = true; }},
    {"-O2", [](Arguments& a) { a.optimize = true; }},
    {"-O3", [](Arguments& a) { a.optimize = true; }},
    {"-Od", [](Arguments& a) { a.optimize = false; }},
    {"-Zi", [](Arguments& a) { a.debugInfo = true; }},
    {"-Qembed_debug", [](Arguments&) {}},
    {"-Qstrip_debug", [](Arguments&) {}},
    {"-Qstrip_reflect", [](Arguments&) {}},
    {"-Qstrip_priv", [](Arguments&) {}},
}};

// Values taken after -HV; the version is checked but not stored.
constexpr std::array<std::string_view, 4> kLanguageVersions = {"2016", "2017", "2018", "2021"};

// Reads the argument list; an error text when it holds something this
// compiler does not take.
std::optional<std::string> ReadArguments(LPCWSTR* arguments, UINT32 count, Arguments& out) {
    // Arguments are read in order, later ones overriding earlier ones. A null argument reads as
    // the empty string and is reported as unknown, and the first problem ends the walk with its
    // text.
    for (UINT32 i = 0; i < count; ++i) {
        const std::string argument = arguments[i] ? shader_text::WideToUtf8(arguments[i]) : std::string();
        if (argument == "-E" || argument == "-T" || argument == "-HV") {
            // The value is consumed by advancing i, so it is never read as an option itself; an
            // option at the end of the list or followed by a null entry is an error.
            if (i + 1 >= count || !arguments[i + 1]) {
                return "missing argument to '" + argument + "'";
            }
            const std::string value = shader_text::WideToUtf8(arguments[++i]);
            if (argument == "-E") {
                out.entry = value;
            } else if (argument == "-T") {
                out.profile = value;
            } else {
                bool known = false;
                for (std::string_view version : kLanguageVersions) {
                    known = known || value == version;
                }
                if (!known) {
                    return "invalid value '" + value + "' in '-HV'";
                }
            }
            continue;
        }
        bool known = false;
        for (const Flag& flag : kFlags) {
            if (argument == flag.name) {
                flag.apply(out);
                known = true;
                break;
            }
        }
        if (!known) {
            return "unknown argument: '" + argument + "'";
        }
    }
    // Only presence is checked here; Compile checks the profile's form through ParseProfile.
    if (out.profile.empty()) {
        return "no target profile given (-T)";
    }
    return std::nullopt;
}

// [SECTION] Compiler

HRESULT MakeResult(HRESULT status, const std::vector<std::uint8_t>* bytecode, const std::string& errorText,
                   REFIID iid, void** out) {
    // Bytecode is copied into a new blob only when given; the error text is always wrapped, so
    // every result has an errors output.
    ComRef<IDxcBlob> object;
    if (bytecode) {
        object.Attach(new DataBlob(bytecode->data(), bytecode->size(), DXC_CP_ACP));
    }
    ComRef<IDxcBlobUtf8> errors;
    errors.Attach(new TextBlob(errorText));
    // HandOut drops the creation reference, so an unsupported iid destroys the result and the
    // QueryInterface error is returned.
    return HandOut(new CompileResultObject(status, object.Get(), errors.Get()), iid, out);
}

class Compiler final : public ComObject<IDxcCompiler3> {
public:
    explicit Compiler(DxcCompileFunction compile) : compile_(compile) {}

    // The HRESULT returned is that of handing out the result, normally S_OK even when the compile
    // failed; the failure shows in GetStatus. Only a null result, a null source, a null buffer
    // with nonzero size, or a null argument list with nonzero count fail without a result object.
    HRESULT STDMETHODCALLTYPE Compile(const DxcBuffer* source, LPCWSTR* arguments, UINT32 argumentCount,
                                      IDxcIncludeHandler* includeHandler, REFIID iid, LPVOID* result) override {
        if (!result) {
            return E_POINTER;
        }
        *result = nullptr;
        if (!source || (!source->Ptr && source->Size != 0) || (!arguments && argumentCount != 0)) {
            return E_INVALIDARG;
        }

        Arguments options;
        if (std::optional<std::string> error = ReadArguments(arguments, argumentCount, options)) {
            return MakeResult(E_INVALIDARG, nullptr, "error: " + *error + "\n", iid, result);
        }
        const std::optional<Profile> profile = ParseProfile(options.profile);
        // Only shader model 6 passes: "ps_5_0" and malformed profiles get E_INVALIDARG as status
        // and an "invalid profile" message.
        if (!profile || profile->major != 6) {
            return MakeResult(E_INVALIDARG, nullptr, "error: invalid profile '" + options.profile + "'\n", iid,
                              result);
        }

        DxcCompileRequest request;
        request.source = std::string_view(static_cast<const char*>(source->Ptr), source->Size);
        request.entry = options.entry;
        request.profile = options.profile;
        request.target = *profile;
        request.optimize = options.optimize;
        request.debugInfo = options.debugInfo;
        // May be null; LoadInclude returns nullopt for a null handler.
        request.includes = includeHandler;
        const DxcCompileOutput output = compile_(request);
        // A failed compile gives status E_FAIL, no object output, and the messages in DXC's
        // "file:line:col:" form.
        return MakeResult(output.success ? S_OK : E_FAIL, output.success ? &output.bytecode : nullptr,
                          FormatDxcMessages(output.messages), iid, result);
    }

    // result is cleared so that a caller never reads a stale pointer.
    HRESULT STDMETHODCALLTYPE Disassemble(const DxcBuffer*, REFIID, LPVOID* result) override {
        if (result) {
            *result = nullptr;
        }
        return E_NOTIMPL;
    }

private:
    bool Implements(REFIID iid) const override { return SameGuid(iid, IID_IDxcCompiler3); }

    DxcCompileFunction compile_;
};

// [SECTION] Utilities

class Utils final : public ComObject<IDxcUtils> {
public:
    // The bytes are copied at once and the caller's code page is kept, so the caller may free its
    // buffer right after; null data with size 0 gives an empty blob.
    HRESULT STDMETHODCALLTYPE CreateBlob(LPCVOID data, UINT32 size, UINT32 codePage,
                                         IDxcBlobEncoding** blob) override {
        if (!blob) {
            return E_POINTER;
        }
        *blob = nullptr;
        if (!data && size != 0) {
            return E_INVALIDARG;
        }
        *blob = new DataBlob(data, size, codePage);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDefaultIncludeHandler(IDxcIncludeHandler** handler) override {
        if (!handler) {
            return E_POINTER;
        }
        *handler = new FileIncludeHandler();
        return S_OK;
    }

    // These return E_NOTIMPL and leave their out-parameters as they are.
    HRESULT STDMETHODCALLTYPE CreateBlobFromBlob(IDxcBlob*, UINT32, UINT32, IDxcBlob**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateBlobFromPinned(LPCVOID, UINT32, UINT32, IDxcBlobEncoding**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MoveToBlob(LPCVOID, IMalloc*, UINT32, UINT32, IDxcBlobEncoding**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE LoadFile(LPCWSTR, UINT32*, IDxcBlobEncoding**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateReadOnlyStreamFromBlob(IDxcBlob*, IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBlobAsUtf8(IDxcBlob*, IDxcBlobUtf8**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBlobAsWide(IDxcBlob*, IDxcBlobWide**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDxilContainerPart(const DxcBuffer*, UINT32, void**, UINT32*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateReflection(const DxcBuffer*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BuildArguments(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR*, UINT32, const DxcDefine*, UINT32,
                                             IDxcCompilerArgs**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPDBContents(IDxcBlob*, IDxcBlob**, IDxcBlob**) override { return E_NOTIMPL; }

private:
    bool Implements(REFIID iid) const override { return SameGuid(iid, IID_IDxcUtils); }
};

}  // namespace

// Lets a compile function read includes through the handler. The UTF-8 name becomes wide text and
// the whole buffer is copied, so a TextBlob's trailing zero byte, which its buffer size counts,
// comes along. Gives nullopt for a null handler, a failed call or a null blob.
std::optional<std::string> LoadInclude(IDxcIncludeHandler* handler, const std::string& name) {
    if (!handler) {
        return std::nullopt;
    }
    const std::wstring wideName = shader_text::Utf8ToWide(name);
    ComRef<IDxcBlob> blob;
    if (FAILED(handler->LoadSource(wideName.c_str(), blob.GetAddressOf())) || !blob) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
}

// [SECTION] Entry point

HRESULT CreateDxcInstance(REFCLSID clsid, REFIID iid, LPVOID* object, DxcCompileFunction compile) {
    // compile is given only to the compiler object. Each object starts with one reference, which
    // HandOut turns into the requested interface or releases.
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    if (SameGuid(clsid, CLSID_DxcUtils)) {
        return HandOut(new Utils(), iid, object);
    }
    if (SameGuid(clsid, CLSID_DxcCompiler)) {
        return HandOut(new Compiler(compile), iid, object);
    }
    return kClassNotRegistered;
}

}  // namespace dxccom
