// PipelineState.cpp: graphics and compute pipeline states of the headless
// runtime. Creation checks the description as a driver does and, through the
// script's bytecode rule, that every shader is real bytecode for its stage:
// empty, truncated or foreign bytes fail with E_INVALIDARG, never succeed.
// For the Linux compiler's bytecode it also checks that the root signature
// binds every resource the shaders use.
#include "Objects.h"
#include "shader/StandinBytecode.h"

#include <algorithm>
#include <cstring>

namespace headless {

// [SECTION] Bytecode ----------------------------------------------------------------

namespace {

// Copying through memcpy lets the value be read from any byte offset without alignment or aliasing
// trouble.
std::uint32_t ReadU32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;  // containers are little-endian, as is every host we build for
}

// Only the four characters are compared; the literal's terminating zero is ignored.
bool IsFourCc(const std::uint8_t* at, const char (&code)[5]) {
    return std::memcmp(at, code, 4) == 0;
}

// The program-type field (bits 16-31 of a DXIL program header or of a shader
// model 4/5 version token) for each stage.
constexpr std::uint32_t kProgramTypes[] = {
    1,  // ShaderStage::Vertex
    0,  // ShaderStage::Pixel
    2,  // ShaderStage::Geometry
    3,  // ShaderStage::Hull
    4,  // ShaderStage::Domain
    5,  // ShaderStage::Compute
};
// kProgramTypes is indexed by the stage's enum value, so this keeps the table one entry per stage
// up to Compute.
static_assert(std::size(kProgramTypes) == static_cast<std::size_t>(ShaderStage::Compute) + 1);

}  // namespace

// Accepts only if every check passes. The total-size field must equal the buffer length exactly,
// so trailing bytes fail. Every part's offset and size must lie inside the buffer, and exactly one
// program part ("DXIL", "SHEX" or "SHDR") must have the stage's program type. For example, with
// one part the offset table ends at byte 36, so a 48-byte buffer can place that part at offset 36
// with a partSize of at most 48 - 36 - 8 = 4.
bool IsDxbcContainerFor(ShaderStage stage, const void* bytes, std::size_t size) {
    // Header: "DXBC", 16-byte digest, version 1.0, total size, part count,
    // then one 32-bit offset per part; each part is a four-character code,
    // a 32-bit size and its data.
    constexpr std::size_t kHeaderSize = 32;
    // The 32-byte header must be present before any of its fields are read.
    if (bytes == nullptr || size < kHeaderSize) {
        return false;
    }
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    // The version field at byte 20 must be 1 (version 1.0). The size field at byte 24 must match
    // `size`.
    if (!IsFourCc(data, "DXBC") || ReadU32(data + 20) != 1 || ReadU32(data + 24) != size) {
        return false;
    }
    const std::uint32_t partCount = ReadU32(data + 28);
    // This bound keeps the offset table inside the buffer. For a 40-byte buffer, (40 - 32) / 4 = 2
    // parts at most. Zero parts is refused outright.
    if (partCount == 0 || partCount > (size - kHeaderSize) / 4) {
        return false;
    }
    bool programFound = false;
    for (std::uint32_t i = 0; i < partCount; ++i) {
        const std::uint32_t offset = ReadU32(data + kHeaderSize + 4 * i);
        // Each offset must point past the offset table and leave room for the part's 8-byte code
        // and size. The subtraction is only reached once offset <= size is known.
        if (offset < kHeaderSize + 4 * partCount || offset > size || size - offset < 8) {
            return false;
        }
        const std::uint32_t partSize = ReadU32(data + offset + 4);
        // Written as a subtraction from the remaining room, so offset + 8 + partSize is never
        // computed and cannot wrap.
        if (partSize > size - offset - 8) {
            return false;
        }
        const std::uint8_t* part = data + offset;
        if (IsFourCc(part, "DXIL") || IsFourCc(part, "SHEX") || IsFourCc(part, "SHDR")) {
            // A second program part, or one too short to hold its version token, fails the whole
            // container.
            if (programFound || partSize < 4) {
                return false;
            }
            // The version token is the first word of the part's data, just after its code and
            // size. Its high 16 bits are compared with the stage's program type.
            const std::uint32_t version = ReadU32(part + 8);
            if ((version >> 16) != kProgramTypes[static_cast<std::size_t>(stage)]) {
                return false;
            }
            programFound = true;
        }
    }
    // A container whose parts are all non-program parts fails here.
    return programFound;
}

// Accepts bytes that `standin::ParseBytecode` parses and whose parsed stage is the one requested.
// The stage is translated through kStandinStages, which is indexed by this runtime's stage value.
bool IsStandinBytecodeFor(ShaderStage stage, const void* bytes, std::size_t size) {
    // The stand-in numbers its stages in its own order.
    constexpr standin::ShaderStage kStandinStages[] = {
        standin::ShaderStage::Vertex,    // ShaderStage::Vertex
        standin::ShaderStage::Pixel,     // ShaderStage::Pixel
        standin::ShaderStage::Geometry,  // ShaderStage::Geometry
        standin::ShaderStage::Hull,      // ShaderStage::Hull
        standin::ShaderStage::Domain,    // ShaderStage::Domain
        standin::ShaderStage::Compute,   // ShaderStage::Compute
    };
    static_assert(std::size(kStandinStages) == static_cast<std::size_t>(ShaderStage::Compute) + 1);
    standin::BytecodeInfo info;
    return standin::ParseBytecode(bytes, size, &info) &&
           info.stage == kStandinStages[static_cast<std::size_t>(stage)];
}

// The container form is tried first. The other parser only sees bytes that are not a valid
// container for the stage.
bool IsShaderBytecodeFor(ShaderStage stage, const void* bytes, std::size_t size) {
    return IsDxbcContainerFor(stage, bytes, size) || IsStandinBytecodeFor(stage, bytes, size);
}

namespace {

// Checks an optional shader of the description; `required` makes an empty one an error.
bool CheckShader(const D3D12_SHADER_BYTECODE& shader, ShaderStage stage, bool required, const char* name,
                 std::vector<std::uint8_t>& copy) {
    // An optional shader counts as absent only when both the pointer and the length are empty. It
    // then leaves `copy` empty, and ReadPipelineBindings takes that as a missing stage. A null
    // pointer with a nonzero length, or the reverse, fails even for an optional shader.
    if (shader.pShaderBytecode == nullptr && shader.BytecodeLength == 0 && !required) {
        return true;
    }
    if (shader.pShaderBytecode == nullptr || shader.BytecodeLength == 0 ||
        !State().script.bytecodeCheck(stage, shader.pShaderBytecode, shader.BytecodeLength)) {
        RecordError(std::string("pipeline state: the ") + name +
                    " is missing or not valid bytecode for its stage");
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(shader.pShaderBytecode);
    // The pipeline keeps its own copy of the bytes, so the caller's buffer need not outlive
    // creation.
    copy.assign(bytes, bytes + shader.BytecodeLength);
    return true;
}

// Null and unregistered root signatures both fail. Each records the same error.
bool KnownRootSignature(ID3D12RootSignature* rootSignature) {
    // The bytecode carries no root signature of its own here, so one is required.
    if (rootSignature == nullptr || TheRegistry().rootSignatures.count(rootSignature) == 0) {
        RecordError("pipeline state: needs a root signature of this runtime");
        return false;
    }
    return true;
}

using StageBindings = std::vector<std::pair<D3D12_SHADER_VISIBILITY, ShaderBinding>>;

// What each present stage of `info` uses; nothing when a stage cannot be read.
std::optional<StageBindings> ReadPipelineBindings(const PipelineInfo& info) {
    // Compute bytecode is tagged with VISIBILITY_ALL. Reaches therefore matches it only against
    // parameters and samplers whose visibility is ALL.
    const std::pair<D3D12_SHADER_VISIBILITY, const std::vector<std::uint8_t>*> stages[] = {
        {D3D12_SHADER_VISIBILITY_ALL, &info.cs},      {D3D12_SHADER_VISIBILITY_VERTEX, &info.vs},
        {D3D12_SHADER_VISIBILITY_PIXEL, &info.ps},    {D3D12_SHADER_VISIBILITY_GEOMETRY, &info.gs},
        {D3D12_SHADER_VISIBILITY_HULL, &info.hs},     {D3D12_SHADER_VISIBILITY_DOMAIN, &info.ds},
    };
    StageBindings all;
    for (const auto& [visibility, bytes] : stages) {
        if (bytes->empty()) {
            continue;
        }
        const auto bindings = ReadShaderBindings(*bytes);
        // If any one present stage cannot be read, the whole result is dropped, not just that
        // stage.
        if (!bindings) {
            return std::nullopt;
        }
        for (const ShaderBinding& binding : *bindings) {
            all.emplace_back(visibility, binding);
        }
    }
    return all;
}

// A parameter reaches a stage if it is visible to all stages or to exactly that one.
bool Reaches(D3D12_SHADER_VISIBILITY parameter, D3D12_SHADER_VISIBILITY stage) {
    return parameter == D3D12_SHADER_VISIBILITY_ALL || parameter == stage;
}

const char* KindName(BindingKind kind) {
    switch (kind) {
        case BindingKind::ConstantBuffer:
            return "constant buffer";
        case BindingKind::ShaderResource:
            return "shader resource";
        case BindingKind::UnorderedAccess:
            return "unordered-access resource";
        case BindingKind::Sampler:
            return "sampler";
        case BindingKind::Buffer:
            return "buffer";
    }
    // Reached only for a kind value outside the listed cases.
    return "resource";
}

// The first binding the root signature leaves unbound, described; "" when all are bound.
std::string UncoveredBinding(ID3D12RootSignature* rootSignature, const StageBindings& bindings) {
    // Creation has already required a registered root signature. An unregistered one is answered
    // with "", so nothing is reported.
    const auto found = TheRegistry().rootSignatures.find(rootSignature);
    if (found == TheRegistry().rootSignatures.end()) {
        return "";
    }
    const RootSignatureInfo& signature = found->second->Info();
    // Bindings are checked in ReadPipelineBindings order (compute, vertex, pixel, geometry, hull,
    // domain), and only the first unbound one is described.
    for (const auto& [stage, binding] : bindings) {
        bool bound = false;
        for (const RootParameterInfo& parameter : signature.parameters) {
            // Once `bound` is true, the `||` short-circuits and ParameterBinds is not called again
            // for this binding.
            bound = bound || (Reaches(parameter.visibility, stage) && ParameterBinds(parameter, binding));
        }
        // A static sampler covers only sampler bindings, and only with the same register, space
        // and reaching visibility.
        for (const D3D12_STATIC_SAMPLER_DESC& sampler : signature.staticSamplers) {
            bound = bound || (binding.kind == BindingKind::Sampler && Reaches(sampler.ShaderVisibility, stage) &&
                              sampler.ShaderRegister == binding.reg && sampler.RegisterSpace == binding.space);
        }
        if (!bound) {
            return std::string("root signature ") + found->second->DebugName() + " does not bind the " +
                   KindName(binding.kind) + " at register " + std::to_string(binding.reg) + ", space " +
                   std::to_string(binding.space) + " that the shaders use";
        }
    }
    return "";
}

// Records the problem, clears the out-pointer and returns E_INVALIDARG. Callers must have already
// checked that `pipelineState` is non-null.
HRESULT Refuse(const std::string& problem, void** pipelineState) {
    RecordError("pipeline state: " + problem);
    *pipelineState = nullptr;
    return E_INVALIDARG;
}

}  // namespace

// [SECTION] Creation ----------------------------------------------------------------

HRESULT DeviceImpl::CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID riid,
                                                void** pipelineState) {
    // A null out-pointer is reported through the return code only, with no recorded error.
    if (pipelineState == nullptr) {
        return E_POINTER;
    }
    *pipelineState = nullptr;
    if (desc == nullptr) {
        return Refuse("description required", pipelineState);
    }
    PipelineInfo info{};
    info.compute = false;
    // The checks run in this order and stop at the first failure. The failing helper has already
    // recorded its own error, and the out-pointer was cleared above, so nothing more is needed
    // here.
    if (!KnownRootSignature(desc->pRootSignature) ||
        !CheckShader(desc->VS, ShaderStage::Vertex, true, "vertex shader", info.vs) ||
        !CheckShader(desc->PS, ShaderStage::Pixel, false, "pixel shader", info.ps) ||
        !CheckShader(desc->DS, ShaderStage::Domain, false, "domain shader", info.ds) ||
        !CheckShader(desc->HS, ShaderStage::Hull, false, "hull shader", info.hs) ||
        !CheckShader(desc->GS, ShaderStage::Geometry, false, "geometry shader", info.gs)) {
        return E_INVALIDARG;
    }
    if (desc->StreamOutput.NumEntries != 0) {
        return Refuse("stream output is not modelled", pipelineState);
    }
    if (desc->NumRenderTargets > D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT) {
        return Refuse("more than eight render targets", pipelineState);
    }
    // All eight slots are checked. For example, with NumRenderTargets = 2, slots 0 and 1 need a
    // typed render-target format, and slots 2 to 7 must be DXGI_FORMAT_UNKNOWN.
    for (UINT i = 0; i < D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        const DXGI_FORMAT format = desc->RTVFormats[i];
        if (i >= desc->NumRenderTargets) {
            if (format != DXGI_FORMAT_UNKNOWN) {
                return Refuse("render-target formats beyond NumRenderTargets must be DXGI_FORMAT_UNKNOWN",
                              pipelineState);
            }
            continue;
        }
        const FormatInfo* info = FindFormat(format);
        if (info == nullptr || (info->usage & kRenderTarget) == 0 || info->numeric == Numeric::Typeless) {
            return Refuse("render target " + std::to_string(i) + " has no render-target format",
                          pipelineState);
        }
    }
    // DXGI_FORMAT_UNKNOWN means no depth-stencil target and skips the check.
    if (desc->DSVFormat != DXGI_FORMAT_UNKNOWN) {
        const FormatInfo* format = FindFormat(desc->DSVFormat);
        if (format == nullptr || format->numeric != Numeric::Depth) {
            return Refuse("the depth-stencil format is not a depth format", pipelineState);
        }
    }
    if (desc->SampleDesc.Count != 1 || desc->SampleDesc.Quality != 0) {
        return Refuse("only one sample of quality 0 is modelled", pipelineState);
    }
    // This rejects UNDEFINED and any value above PATCH, the last topology type.
    if (desc->PrimitiveTopologyType == D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED ||
        desc->PrimitiveTopologyType > D3D12_PRIMITIVE_TOPOLOGY_TYPE_PATCH) {
        return Refuse("primitive topology type missing", pipelineState);
    }
    // An empty layout may have a null element pointer.
    if (desc->InputLayout.NumElements > 0 && desc->InputLayout.pInputElementDescs == nullptr) {
        return Refuse("input layout elements missing", pipelineState);
    }
    for (UINT i = 0; i < desc->InputLayout.NumElements; ++i) {
        const D3D12_INPUT_ELEMENT_DESC& element = desc->InputLayout.pInputElementDescs[i];
        const FormatInfo* format = FindFormat(element.Format);
        // Each element needs a semantic name, a format usable as vertex input, and an input slot
        // below the 32-slot limit.
        if (element.SemanticName == nullptr || format == nullptr || (format->usage & kVertexInput) == 0 ||
            element.InputSlot >= D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
            return Refuse("input element " + std::to_string(i) + " is invalid", pipelineState);
        }
        info.inputLayout.push_back(InputElementInfo{
            element.SemanticName, element.SemanticIndex, element.Format, element.InputSlot,
            element.AlignedByteOffset, element.InputSlotClass, element.InstanceDataStepRate});
    }
    // Only node mask 0 or 1 is accepted, with no cached blob and no flags.
    if (desc->NodeMask > 1 || desc->CachedPSO.CachedBlobSizeInBytes != 0 ||
        desc->Flags != D3D12_PIPELINE_STATE_FLAG_NONE) {
        return Refuse("node mask, cached blobs and flags are not modelled", pipelineState);
    }

    // If the bytecode cannot be read for bindings, coverage is not checked at all and creation
    // goes on.
    if (const auto bindings = ReadPipelineBindings(info)) {
        if (std::string uncovered = UncoveredBinding(desc->pRootSignature, *bindings); !uncovered.empty()) {
            return Refuse(uncovered, pipelineState);
        }
    }
    info.rootSignature = desc->pRootSignature;
    info.blendState = desc->BlendState;
    info.sampleMask = desc->SampleMask;
    info.rasterizerState = desc->RasterizerState;
    info.depthStencilState = desc->DepthStencilState;
    info.primitiveTopologyType = desc->PrimitiveTopologyType;
    info.numRenderTargets = desc->NumRenderTargets;
    // All eight formats are copied, including the UNKNOWN entries beyond NumRenderTargets.
    std::copy(std::begin(desc->RTVFormats), std::end(desc->RTVFormats), info.rtvFormats.begin());
    info.dsvFormat = desc->DSVFormat;
    info.sampleDesc = desc->SampleDesc;
    info.nodeMask = desc->NodeMask;
    info.flags = desc->Flags;

    ComRef<PipelineStateImpl> made;
    made.Attach(new PipelineStateImpl(this, std::move(info)));
    // The interface and the result handed back are those of QueryInterface for `riid`. `made`
    // keeps the reference taken at construction.
    return made->QueryInterface(riid, pipelineState);
}

// Follows the same order as the graphics path: root signature, then the required compute shader,
// the unmodelled fields, then binding coverage.
HRESULT DeviceImpl::CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC* desc, REFIID riid,
                                               void** pipelineState) {
    if (pipelineState == nullptr) {
        return E_POINTER;
    }
    *pipelineState = nullptr;
    if (desc == nullptr) {
        return Refuse("description required", pipelineState);
    }
    PipelineInfo info{};
    info.compute = true;
    if (!KnownRootSignature(desc->pRootSignature) ||
        !CheckShader(desc->CS, ShaderStage::Compute, true, "compute shader", info.cs)) {
        return E_INVALIDARG;
    }
    if (desc->NodeMask > 1 || desc->CachedPSO.CachedBlobSizeInBytes != 0 ||
        desc->Flags != D3D12_PIPELINE_STATE_FLAG_NONE) {
        return Refuse("node mask, cached blobs and flags are not modelled", pipelineState);
    }
    if (const auto bindings = ReadPipelineBindings(info)) {
        if (std::string uncovered = UncoveredBinding(desc->pRootSignature, *bindings); !uncovered.empty()) {
            return Refuse(uncovered, pipelineState);
        }
    }
    info.rootSignature = desc->pRootSignature;
    info.nodeMask = desc->NodeMask;
    info.flags = desc->Flags;

    ComRef<PipelineStateImpl> made;
    made.Attach(new PipelineStateImpl(this, std::move(info)));
    return made->QueryInterface(riid, pipelineState);
}

// Registration uses the ID3D12PipelineState pointer as the key, the same one the destructor
// erases. The root signature is serialized only if it is still registered. `bindings_` is read
// again from the stored copies.
PipelineStateImpl::PipelineStateImpl(DeviceImpl* device, PipelineInfo info)
    : DeviceChild(device), info_(std::move(info)) {
    NoteCreated(&Creations::pipelineStates, info_.compute ? "pipeline state compute" : "pipeline state graphics");
    Registry& registry = TheRegistry();
    registry.pipelineStates[static_cast<ID3D12PipelineState*>(this)] = this;
    const auto signature = registry.rootSignatures.find(info_.rootSignature);
    if (signature != registry.rootSignatures.end()) {
        rootSignatureBytes_ = SerializeRootSignature(signature->second->Info());
    }
    bindings_ = ReadPipelineBindings(info_);
}

// Reports whether any binding used by the shaders is reachable through `parameter` and bound by
// it.
bool PipelineStateImpl::Reads(const RootParameterInfo& parameter) const {
    if (!bindings_) {
        return true;  // unknown bytecode: every parameter may be read
    }
    return std::any_of(bindings_->begin(), bindings_->end(), [&parameter](const auto& used) {
        return Reaches(parameter.visibility, used.first) && ParameterBinds(parameter, used.second);
    });
}

// Narrows the question to one register by building a one-descriptor table. It keeps the range's
// other fields and uses the given visibility. For example, a range with base 0 and four
// descriptors, asked about register 2, becomes a single descriptor at register 2.
bool PipelineStateImpl::ReadsRegister(D3D12_SHADER_VISIBILITY visibility, const D3D12_DESCRIPTOR_RANGE& range,
                                      UINT reg) const {
    if (!bindings_) {
        // Unreadable bytecode answers true, as Reads does.
        return true;
    }
    RootParameterInfo single{};
    single.type = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    single.visibility = visibility;
    D3D12_DESCRIPTOR_RANGE one = range;
    one.BaseShaderRegister = reg;
    one.NumDescriptors = 1;
    single.ranges = {one};
    return Reads(single);
}

PipelineStateImpl::~PipelineStateImpl() {
    // Uses the same key as the constructor, so the registry never holds a destroyed pipeline
    // state.
    TheRegistry().pipelineStates.erase(static_cast<ID3D12PipelineState*>(this));
}

HRESULT PipelineStateImpl::GetCachedBlob(ID3DBlob** blob) {
    // A null out-pointer is tolerated. The call still records the error and returns E_NOTIMPL.
    if (blob != nullptr) {
        *blob = nullptr;
    }
    RecordError("ID3D12PipelineState::GetCachedBlob is not implemented by the headless runtime");
    return E_NOTIMPL;
}

}  // namespace headless
