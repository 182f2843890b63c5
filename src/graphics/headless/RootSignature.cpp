// RootSignature.cpp: D3D12SerializeRootSignature and root-signature objects
// of the headless runtime. Serialisation checks the description as
// Direct3D 12 does (parameter kinds, visibilities, empty tables, the 64-DWORD
// cost limit, overlapping registers) and writes the runtime's own blob
// format, which only CreateRootSignature of this runtime reads back.
#include "Objects.h"

#include <cstring>

namespace headless {

namespace {

// The four bytes that open every blob. ParseRootSignature rejects any blob that does not start
// with them.
constexpr char kMagic[4] = {'Q', 'R', 'S', '1'};

// Register classes, for overlap checks: b, t, u and s registers.
enum RegisterClass { kCbv, kSrv, kUav, kSampler };

// One span of registers of a single class in a single space. Spans are collected from every table
// range, root constant, root descriptor and static sampler for the overlap scan in Check.
struct RegisterRange {
    RegisterClass kind;
    UINT space;
    UINT first;
    UINT64 last;  // inclusive; UINT_MAX ranges are unbounded
    D3D12_SHADER_VISIBILITY visibility;
};

// Relies on the visibility enum running contiguously from ALL to PIXEL. Any value outside that
// span fails.
bool ValidVisibility(D3D12_SHADER_VISIBILITY visibility) {
    return visibility >= D3D12_SHADER_VISIBILITY_ALL && visibility <= D3D12_SHADER_VISIBILITY_PIXEL;
}

// The default case maps to samplers. Check calls this only after refusing range types above
// SAMPLER, so only SAMPLER reaches it.
RegisterClass ClassOf(D3D12_DESCRIPTOR_RANGE_TYPE type) {
    switch (type) {
        case D3D12_DESCRIPTOR_RANGE_TYPE_SRV:
            return kSrv;
        case D3D12_DESCRIPTOR_RANGE_TYPE_UAV:
            return kUav;
        case D3D12_DESCRIPTOR_RANGE_TYPE_CBV:
            return kCbv;
        default:
            return kSampler;
    }
}

// Why `desc` cannot be serialised, or empty when it can.
std::string Check(const D3D12_ROOT_SIGNATURE_DESC& desc) {
    // A count of zero with a null array is accepted.
    if ((desc.NumParameters > 0 && desc.pParameters == nullptr) ||
        (desc.NumStaticSamplers > 0 && desc.pStaticSamplers == nullptr)) {
        return "parameter or static-sampler array missing";
    }
    std::vector<RegisterRange> ranges;
    // Cost is counted in DWORDs: 1 per table, 1 per root constant and 2 per root descriptor.
    // Example: two tables, one root CBV and 16 constants cost 2 + 2 + 16 = 20.
    UINT cost = 0;
    for (UINT i = 0; i < desc.NumParameters; ++i) {
        const D3D12_ROOT_PARAMETER& parameter = desc.pParameters[i];
        const std::string where = "root parameter " + std::to_string(i) + ": ";
        if (!ValidVisibility(parameter.ShaderVisibility)) {
            return where + "invalid shader visibility";
        }
        switch (parameter.ParameterType) {
            case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE: {
                const auto& table = parameter.DescriptorTable;
                if (table.NumDescriptorRanges == 0 || table.pDescriptorRanges == nullptr) {
                    return where + "a descriptor table needs at least one range";
                }
                bool samplers = false;
                bool views = false;
                for (UINT r = 0; r < table.NumDescriptorRanges; ++r) {
                    const D3D12_DESCRIPTOR_RANGE& range = table.pDescriptorRanges[r];
                    // Refuses range types above SAMPLER and ranges with no descriptors.
                    if (range.RangeType > D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER || range.NumDescriptors == 0) {
                        return where + "invalid descriptor range";
                    }
                    (range.RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER ? samplers : views) = true;
                    // The last register is inclusive. Example: base 2 with 3 descriptors gives
                    // last 4. A count of UINT_MAX is unbounded and reaches UINT_MAX whatever the
                    // base.
                    const UINT64 last = range.NumDescriptors == UINT_MAX
                                            ? UINT64(UINT_MAX)
                                            : UINT64(range.BaseShaderRegister) + range.NumDescriptors - 1;
                    ranges.push_back(RegisterRange{ClassOf(range.RangeType), range.RegisterSpace,
                                                   range.BaseShaderRegister, last,
                                                   parameter.ShaderVisibility});
                }
                // Checked after every range of the table has set its flag, so a sampler in any
                // position alongside a view fails.
                if (samplers && views) {
                    return where + "a table cannot mix samplers with other descriptors";
                }
                cost += 1;
                break;
            }
            case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
                if (parameter.Constants.Num32BitValues == 0) {
                    return where + "root constants need at least one value";
                }
                // Root constants occupy a single b register, however many values they hold.
                ranges.push_back(
                    RegisterRange{kCbv, parameter.Constants.RegisterSpace, parameter.Constants.ShaderRegister,
                                  parameter.Constants.ShaderRegister, parameter.ShaderVisibility});
                cost += parameter.Constants.Num32BitValues;
                break;
            case D3D12_ROOT_PARAMETER_TYPE_CBV:
            case D3D12_ROOT_PARAMETER_TYPE_SRV:
            case D3D12_ROOT_PARAMETER_TYPE_UAV: {
                const RegisterClass kind = parameter.ParameterType == D3D12_ROOT_PARAMETER_TYPE_CBV   ? kCbv
                                           : parameter.ParameterType == D3D12_ROOT_PARAMETER_TYPE_SRV ? kSrv
                                                                                                      : kUav;
                ranges.push_back(RegisterRange{
                    kind, parameter.Descriptor.RegisterSpace, parameter.Descriptor.ShaderRegister,
                    parameter.Descriptor.ShaderRegister, parameter.ShaderVisibility});
                cost += 2;
                break;
            }
            default:
                return where + "unknown parameter type";
        }
    }
    // The limit is checked after all parameters and before the static samplers, which add no cost.
    if (cost > D3D12_MAX_ROOT_COST) {
        return "the root signature costs " + std::to_string(cost) + " DWORDs; the limit is 64";
    }
    for (UINT i = 0; i < desc.NumStaticSamplers; ++i) {
        const D3D12_STATIC_SAMPLER_DESC& sampler = desc.pStaticSamplers[i];
        if (!ValidVisibility(sampler.ShaderVisibility) || sampler.MaxAnisotropy > D3D12_MAX_MAXANISOTROPY) {
            return "static sampler " + std::to_string(i) + ": invalid visibility or anisotropy";
        }
        ranges.push_back(RegisterRange{kSampler, sampler.RegisterSpace, sampler.ShaderRegister,
                                       sampler.ShaderRegister, sampler.ShaderVisibility});
    }
    // Compares every pair. Two spans clash when class and space match, some shader stage sees
    // both, and their inclusive intervals intersect. Example: a pixel-only table range b2..b4 and
    // a root CBV at b3 with visibility ALL clash; with VERTEX visibility the root CBV would not.
    for (std::size_t a = 0; a < ranges.size(); ++a) {
        for (std::size_t b = a + 1; b < ranges.size(); ++b) {
            const RegisterRange& x = ranges[a];
            const RegisterRange& y = ranges[b];
            const bool seenTogether = x.visibility == D3D12_SHADER_VISIBILITY_ALL ||
                                      y.visibility == D3D12_SHADER_VISIBILITY_ALL ||
                                      x.visibility == y.visibility;
            if (x.kind == y.kind && x.space == y.space && seenTogether && x.first <= y.last &&
                y.first <= x.last) {
                return "shader register ranges overlap";
            }
        }
    }
    return {};
}

// Appends raw bytes in host memory layout, so the blob mirrors the D3D12 structures as laid out in
// this process.
class Writer {
public:
    void U32(UINT value) { Bytes(&value, sizeof value); }
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), bytes, bytes + size);
    }
    std::vector<std::uint8_t> Take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

class Reader {
public:
    Reader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), left_(size) {}
    bool U32(UINT& value) { return Bytes(&value, sizeof value); }
    // Fails without consuming anything when fewer bytes remain, so the callers' chained reads stop
    // at the first short read.
    bool Bytes(void* out, std::size_t size) {
        if (size > left_) {
            return false;
        }
        if (size == 0) {
            return true;  // an empty list: `out` may be null
        }
        std::memcpy(out, data_, size);
        data_ += size;
        left_ -= size;
        return true;
    }
    bool AtEnd() const { return left_ == 0; }
    std::size_t Left() const { return left_; }

private:
    const std::uint8_t* data_;
    std::size_t left_;
};

}  // namespace

// The layout is: magic, flags, parameter count, then for each parameter its type and visibility
// followed by a range count and ranges, the constants struct, or the descriptor struct; then the
// sampler count and the samplers. The default case covers root CBV, SRV and UAV descriptors.
std::vector<std::uint8_t> SerializeRootSignature(const RootSignatureInfo& info) {
    Writer out;
    out.Bytes(kMagic, sizeof kMagic);
    out.U32(info.flags);
    out.U32(static_cast<UINT>(info.parameters.size()));
    for (const RootParameterInfo& parameter : info.parameters) {
        out.U32(parameter.type);
        out.U32(parameter.visibility);
        switch (parameter.type) {
            case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE:
                out.U32(static_cast<UINT>(parameter.ranges.size()));
                out.Bytes(parameter.ranges.data(), parameter.ranges.size() * sizeof(D3D12_DESCRIPTOR_RANGE));
                break;
            case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
                out.Bytes(&parameter.constants, sizeof parameter.constants);
                break;
            default:
                out.Bytes(&parameter.descriptor, sizeof parameter.descriptor);
                break;
        }
    }
    out.U32(static_cast<UINT>(info.staticSamplers.size()));
    out.Bytes(info.staticSamplers.data(), info.staticSamplers.size() * sizeof(D3D12_STATIC_SAMPLER_DESC));
    return out.Take();
}

std::optional<RootSignatureInfo> ParseRootSignature(const void* blob, std::size_t size) {
    if (blob == nullptr) {
        return std::nullopt;
    }
    Reader in(blob, size);
    char magic[4];
    RootSignatureInfo info{};
    UINT flags = 0;
    UINT parameterCount = 0;
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.U32(flags) ||
        !in.U32(parameterCount)) {
        return std::nullopt;
    }
    info.flags = static_cast<D3D12_ROOT_SIGNATURE_FLAGS>(flags);
    // Each parameter takes at least 12 bytes: refuse counts the blob cannot hold.
    if (parameterCount > in.Left() / 12) {
        return std::nullopt;
    }
    for (UINT i = 0; i < parameterCount; ++i) {
        RootParameterInfo parameter{};
        UINT type = 0;
        UINT visibility = 0;
        if (!in.U32(type) || !in.U32(visibility)) {
            return std::nullopt;
        }
        parameter.type = static_cast<D3D12_ROOT_PARAMETER_TYPE>(type);
        parameter.visibility = static_cast<D3D12_SHADER_VISIBILITY>(visibility);
        bool ok = false;
        switch (parameter.type) {
            case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE: {
                UINT rangeCount = 0;
                // The range count is bounded by the bytes left before resize, so a corrupt count
                // cannot allocate more than the blob could hold.
                ok = in.U32(rangeCount) && rangeCount <= in.Left() / sizeof(D3D12_DESCRIPTOR_RANGE);
                if (ok) {
                    parameter.ranges.resize(rangeCount);
                    ok = in.Bytes(parameter.ranges.data(), rangeCount * sizeof(D3D12_DESCRIPTOR_RANGE));
                }
                break;
            }
            case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
                ok = in.Bytes(&parameter.constants, sizeof parameter.constants);
                break;
            case D3D12_ROOT_PARAMETER_TYPE_CBV:
            case D3D12_ROOT_PARAMETER_TYPE_SRV:
            case D3D12_ROOT_PARAMETER_TYPE_UAV:
                ok = in.Bytes(&parameter.descriptor, sizeof parameter.descriptor);
                break;
            default:
                ok = false;
                break;
        }
        if (!ok) {
            return std::nullopt;
        }
        info.parameters.push_back(std::move(parameter));
    }
    UINT samplerCount = 0;
    // The sampler count must exactly fill the remaining bytes, and the reader must end right after
    // them, so any trailing bytes reject the blob.
    if (!in.U32(samplerCount) || samplerCount != in.Left() / sizeof(D3D12_STATIC_SAMPLER_DESC)) {
        return std::nullopt;
    }
    info.staticSamplers.resize(samplerCount);
    if (!in.Bytes(info.staticSamplers.data(), samplerCount * sizeof(D3D12_STATIC_SAMPLER_DESC)) ||
        !in.AtEnd()) {
        return std::nullopt;
    }
    return info;
}

RootSignatureImpl::RootSignatureImpl(DeviceImpl* device, RootSignatureInfo info)
    : DeviceChild(device), info_(std::move(info)) {
    NoteCreated(&Creations::rootSignatures, "root signature");
    TheRegistry().rootSignatures[static_cast<ID3D12RootSignature*>(this)] = this;
}

RootSignatureImpl::~RootSignatureImpl() {
    TheRegistry().rootSignatures.erase(static_cast<ID3D12RootSignature*>(this));
}

HRESULT DeviceImpl::CreateRootSignature(UINT nodeMask, const void* blob, SIZE_T size, REFIID riid,
                                        void** rootSignature) {
    if (rootSignature == nullptr) {
        return E_POINTER;
    }
    *rootSignature = nullptr;
    // A scripted failure returns E_OUTOFMEMORY before the blob is read or any error is recorded.
    if (ScriptedFailure("CreateRootSignature")) {
        return E_OUTOFMEMORY;
    }
    auto info = ParseRootSignature(blob, size);
    // A node mask above 1 gets the same message as an unreadable blob.
    if (nodeMask > 1 || !info) {
        RecordError("CreateRootSignature: the blob is not a serialised root signature");
        return E_INVALIDARG;
    }
    ComRef<RootSignatureImpl> made;
    made.Attach(new RootSignatureImpl(this, std::move(*info)));
    // The result depends on QueryInterface, so an unsupported riid fails there with *rootSignature
    // left null.
    return made->QueryInterface(riid, rootSignature);
}

}  // namespace headless

extern "C" HRESULT WINAPI D3D12SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC* pRootSignature,
                                                      D3D_ROOT_SIGNATURE_VERSION Version, ID3DBlob** ppBlob,
                                                      ID3DBlob** ppErrorBlob) {
    using namespace headless;
    // Clears the error blob first, so success leaves it null.
    if (ppErrorBlob != nullptr) {
        *ppErrorBlob = nullptr;
    }
    if (ppBlob == nullptr) {
        return E_POINTER;
    }
    *ppBlob = nullptr;
    std::string problem;
    if (pRootSignature == nullptr) {
        problem = "no root signature description";
    } else if (Version != D3D_ROOT_SIGNATURE_VERSION_1_0) {
        problem = "this function serialises version 1.0 descriptions only";
    } else {
        problem = Check(*pRootSignature);
    }
    if (!problem.empty()) {
        if (ppErrorBlob != nullptr) {
            const std::string text = "D3D12SerializeRootSignature: " + problem;
            std::vector<std::uint8_t> bytes(text.begin(), text.end());
            // The terminator makes the blob's buffer usable directly as a C string.
            bytes.push_back('\0');  // error blobs hold a terminated string
            *ppErrorBlob = new Blob(std::move(bytes));
        }
        return E_INVALIDARG;
    }

    // Copies the checked description's ranges, constants, descriptors and samplers into owned
    // vectors, so the blob holds no pointers into the caller's memory. CreateRootSignature parses
    // it back into the same structure.
    RootSignatureInfo info{};
    info.flags = pRootSignature->Flags;
    for (UINT i = 0; i < pRootSignature->NumParameters; ++i) {
        const D3D12_ROOT_PARAMETER& source = pRootSignature->pParameters[i];
        RootParameterInfo parameter{};
        parameter.type = source.ParameterType;
        parameter.visibility = source.ShaderVisibility;
        if (source.ParameterType == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
            const auto& table = source.DescriptorTable;
            parameter.ranges.assign(table.pDescriptorRanges,
                                    table.pDescriptorRanges + table.NumDescriptorRanges);
        } else if (source.ParameterType == D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS) {
            parameter.constants = source.Constants;
        } else {
            parameter.descriptor = source.Descriptor;
        }
        info.parameters.push_back(std::move(parameter));
    }
    info.staticSamplers.assign(pRootSignature->pStaticSamplers,
                               pRootSignature->pStaticSamplers + pRootSignature->NumStaticSamplers);
    *ppBlob = new Blob(SerializeRootSignature(info));
    return S_OK;
}
