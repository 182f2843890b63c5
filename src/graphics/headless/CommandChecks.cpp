// CommandChecks.cpp: the debug-layer checks the headless queue applies while
// it runs a command list: bindings at draws and dispatches, root arguments
// against the root signature, descriptor heaps, and per-subresource resource
// states with implicit promotion and decay.
#include "CommandChecks.h"

#include <algorithm>

namespace headless {

namespace {

// The states that write. Barriers rejects a target state that holds one of these alongside another
// state. Require treats a promotion containing none of them as read-only.
constexpr D3D12_RESOURCE_STATES kWriteStates =
    D3D12_RESOURCE_STATE_RENDER_TARGET | D3D12_RESOURCE_STATE_UNORDERED_ACCESS | D3D12_RESOURCE_STATE_DEPTH_WRITE |
    D3D12_RESOURCE_STATE_STREAM_OUT | D3D12_RESOURCE_STATE_COPY_DEST | D3D12_RESOURCE_STATE_RESOLVE_DEST;
// What a texture without simultaneous access may be promoted to from COMMON.
constexpr D3D12_RESOURCE_STATES kTexturePromotions = D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE |
                                                     D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE |
                                                     D3D12_RESOURCE_STATE_COPY_DEST | D3D12_RESOURCE_STATE_COPY_SOURCE;

// The phrase used in messages for each parameter type. Any other value gets the fallback.
const char* ParameterTypeName(D3D12_ROOT_PARAMETER_TYPE type) {
    switch (type) {
        case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE:
            return "a descriptor table";
        case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
            return "32-bit constants";
        case D3D12_ROOT_PARAMETER_TYPE_CBV:
            return "a root constant-buffer view";
        case D3D12_ROOT_PARAMETER_TYPE_SRV:
            return "a root shader-resource view";
        case D3D12_ROOT_PARAMETER_TYPE_UAV:
            return "a root unordered-access view";
    }
    return "an unknown parameter type";
}

const char* HeapTypeName(D3D12_DESCRIPTOR_HEAP_TYPE type) {
    switch (type) {
        case D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV:
            return "CBV_SRV_UAV";
        case D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER:
            return "SAMPLER";
        case D3D12_DESCRIPTOR_HEAP_TYPE_RTV:
            return "RTV";
        case D3D12_DESCRIPTOR_HEAP_TYPE_DSV:
            return "DSV";
        default:
            return "unknown";
    }
}

// Prints the format as its number, so a format value of 28 appears as "DXGI_FORMAT 28".
std::string FormatName(DXGI_FORMAT format) {
    return "DXGI_FORMAT " + std::to_string(static_cast<int>(format));
}

// Looks up the runtime's record by interface pointer. A pointer the registry does not hold, such
// as a released one, gives null.
RootSignatureImpl* FindRootSignature(const ID3D12RootSignature* signature) {
    const auto& signatures = TheRegistry().rootSignatures;
    const auto found = signatures.find(signature);
    return found != signatures.end() ? found->second : nullptr;
}

PipelineStateImpl* FindPipeline(const ID3D12PipelineState* pipeline) {
    const auto& pipelines = TheRegistry().pipelineStates;
    const auto found = pipelines.find(pipeline);
    return found != pipelines.end() ? found->second : nullptr;
}

// A buffer has one subresource, so only textures get the index added.
std::string SubresourceText(const ResourceImpl& resource, UINT subresource) {
    std::string text = "resource " + resource.DebugName();
    if (!resource.IsBuffer()) {
        text += " subresource " + std::to_string(subresource);
    }
    return text;
}

// The state a shader read of a table or root view needs, by visibility.
D3D12_RESOURCE_STATES ShaderReadState(bool compute, D3D12_SHADER_VISIBILITY visibility) {
    if (compute) {
        return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
    }
    switch (visibility) {
        case D3D12_SHADER_VISIBILITY_PIXEL:
            return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        case D3D12_SHADER_VISIBILITY_ALL:
            // Either stage may read it; the runtime cannot tell which does.
            return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
        default:
            return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
    }
}

}  // namespace

// COMMON (zero) and GENERIC_READ are matched as exact values first. Other states are listed flag
// by flag in table order, joined with "|". For example, PIXEL_SHADER_RESOURCE |
// NON_PIXEL_SHADER_RESOURCE prints as "NON_PIXEL_SHADER_RESOURCE|PIXEL_SHADER_RESOURCE".
std::string StateName(D3D12_RESOURCE_STATES state) {
    static const std::pair<D3D12_RESOURCE_STATES, const char*> kNames[] = {
        {D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER, "VERTEX_AND_CONSTANT_BUFFER"},
        {D3D12_RESOURCE_STATE_INDEX_BUFFER, "INDEX_BUFFER"},
        {D3D12_RESOURCE_STATE_RENDER_TARGET, "RENDER_TARGET"},
        {D3D12_RESOURCE_STATE_UNORDERED_ACCESS, "UNORDERED_ACCESS"},
        {D3D12_RESOURCE_STATE_DEPTH_WRITE, "DEPTH_WRITE"},
        {D3D12_RESOURCE_STATE_DEPTH_READ, "DEPTH_READ"},
        {D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE, "NON_PIXEL_SHADER_RESOURCE"},
        {D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, "PIXEL_SHADER_RESOURCE"},
        {D3D12_RESOURCE_STATE_STREAM_OUT, "STREAM_OUT"},
        {D3D12_RESOURCE_STATE_INDIRECT_ARGUMENT, "INDIRECT_ARGUMENT"},
        {D3D12_RESOURCE_STATE_COPY_DEST, "COPY_DEST"},
        {D3D12_RESOURCE_STATE_COPY_SOURCE, "COPY_SOURCE"},
        {D3D12_RESOURCE_STATE_RESOLVE_DEST, "RESOLVE_DEST"},
        {D3D12_RESOURCE_STATE_RESOLVE_SOURCE, "RESOLVE_SOURCE"},
    };
    if (state == D3D12_RESOURCE_STATE_COMMON) {
        return "COMMON";
    }
    if (state == D3D12_RESOURCE_STATE_GENERIC_READ) {
        return "GENERIC_READ";
    }
    std::string text;
    // Each named flag is cleared from `rest` as it is printed, so any bits left at the end have no
    // name and are printed as a number.
    unsigned rest = static_cast<unsigned>(state);
    for (const auto& [flag, name] : kNames) {
        if ((rest & static_cast<unsigned>(flag)) != 0) {
            text += (text.empty() ? "" : "|") + std::string(name);
            rest &= ~static_cast<unsigned>(flag);
        }
    }
    if (rest != 0) {
        text += (text.empty() ? "" : "|") + std::to_string(rest);
    }
    return text;
}

// Lists the subresource indices a view covers as mip + slice × mips, clamped to the resource's mip
// count and array size. A buffer is {0}, and a volume is treated as one slice. For example, with 3
// mips and 4 slices, a view of mips 1–2 in slice 2 gives {7, 8}. The sums are done in 64 bits so a
// UINT_MAX count cannot wrap.
std::vector<UINT> ViewSubresources(const ResourceImpl& resource, const Descriptor& view) {
    if (resource.IsBuffer()) {
        return {0};
    }
    const UINT mips = resource.Desc().MipLevels;
    const bool volume = resource.Desc().Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
    const UINT lastMip = static_cast<UINT>(std::min<UINT64>(mips, UINT64(view.mipSlice) + view.mipCount));
    const UINT firstSlice = volume ? 0 : view.firstSlice;
    const UINT lastSlice =
        volume ? 1
               : static_cast<UINT>(std::min<UINT64>(resource.ArraySize(), UINT64(view.firstSlice) + view.sliceCount));
    std::vector<UINT> subresources;
    for (UINT slice = firstSlice; slice < lastSlice; ++slice) {
        for (UINT mip = view.mipSlice; mip < lastMip; ++mip) {
            subresources.push_back(mip + slice * mips);
        }
    }
    return subresources;
}

// Called for the resources a list touched. Upload and read-back resources are skipped. Resources
// that promote freely, and any resource used on a copy list, return every subresource to COMMON.
// Others reset only the subresources that were implicitly promoted to a read state.
void DecayStates(const std::vector<std::uint64_t>& touched, D3D12_COMMAND_LIST_TYPE type) {
    for (std::uint64_t serial : touched) {
        ResourceImpl* resource = FindResource(serial);
        if (resource == nullptr || resource->HeapType() == D3D12_HEAP_TYPE_UPLOAD ||
            resource->HeapType() == D3D12_HEAP_TYPE_READBACK) {
            continue;  // their state never changes
        }
        const bool all = resource->PromotesFreely() || type == D3D12_COMMAND_LIST_TYPE_COPY;
        for (SubresourceState& state : resource->States()) {
            if (all || state.promotedToRead) {
                state = SubresourceState{D3D12_RESOURCE_STATE_COMMON};
            }
        }
    }
}

// [SECTION] List checks -------------------------------------------------------

ListChecks::ListChecks(const SubmittedList& list, std::vector<std::uint64_t>& touched)
    : list_(list), touched_(touched), listName_(list.name) {}

// Every message reads "call (command list name): text". Fail only records the message, so the
// checks go on after it.
void ListChecks::Fail(const std::string& call, const std::string& text) const {
    RecordError(call + " (command list " + listName_ + "): " + text);
}

// Builds the call name for messages. For example, compute with "RootDescriptorTable" gives
// "SetComputeRootDescriptorTable".
std::string ListChecks::RootCall(bool compute, const char* graphicsName, const char* computeName) const {
    return std::string(compute ? "SetCompute" : "SetGraphics") + (compute ? computeName : graphicsName);
}

// Raises lastUse to this list's submission and adds the serial to `touched` at most once, so
// DecayStates visits each resource only once.
void ListChecks::Touch(ResourceImpl& resource) {
    resource.lastUse = std::max(resource.lastUse, list_.submission);
    if (std::find(touched_.begin(), touched_.end(), resource.Serial()) == touched_.end()) {
        touched_.push_back(resource.Serial());
    }
}

// Sends each recorded command to its check by variant type. Commands of any other type pass
// without a check. `index` lets render-target and clear checks find the views recorded with that
// command.
void ListChecks::Check(std::size_t index, const Command& command) {
    if (const auto* set = std::get_if<cmd::SetPipelineState>(&command)) {
        SetPipeline(*set);
    } else if (const auto* signature = std::get_if<cmd::SetRootSignature>(&command)) {
        SetRootSignature(*signature);
    } else if (const auto* constants = std::get_if<cmd::SetRootConstants>(&command)) {
        SetRootConstants(*constants);
    } else if (const auto* table = std::get_if<cmd::SetRootDescriptorTable>(&command)) {
        SetRootTable(*table);
    } else if (const auto* view = std::get_if<cmd::SetRootView>(&command)) {
        SetRootView(*view);
    } else if (const auto* heaps = std::get_if<cmd::SetDescriptorHeaps>(&command)) {
        SetHeaps(*heaps);
    } else if (const auto* targets = std::get_if<cmd::SetRenderTargets>(&command)) {
        SetRenderTargets(index, *targets);
    } else if (const auto* viewports = std::get_if<cmd::SetViewports>(&command)) {
        viewports_ = viewports->viewports.size();
    } else if (const auto* scissors = std::get_if<cmd::SetScissorRects>(&command)) {
        scissors_ = scissors->rects.size();
    } else if (const auto* topology = std::get_if<cmd::SetPrimitiveTopology>(&command)) {
        topology_ = topology->topology;
    } else if (const auto* vertices = std::get_if<cmd::SetVertexBuffers>(&command)) {
        for (std::size_t i = 0; i < vertices->views.size(); ++i) {
            const std::size_t slot = vertices->startSlot + i;
            // A slot past the tracked array ends the loop, so the remaining views in the call are
            // not stored either.
            if (slot >= vertexBuffers_.size()) {
                Fail("IASetVertexBuffers", "slot " + std::to_string(slot) + " does not exist");
                break;
            }
            const D3D12_VERTEX_BUFFER_VIEW& bound = vertices->views[i];
            // A zero BufferLocation unbinds the slot, so a draw whose layout reads that slot
            // reports it.
            vertexBuffers_[slot] = bound.BufferLocation != 0 ? std::optional(bound) : std::nullopt;
        }
    } else if (const auto* indices = std::get_if<cmd::SetIndexBuffer>(&command)) {
        indexBuffer_ = indices->view;
    } else if (std::holds_alternative<cmd::Draw>(command)) {
        CheckDraw("DrawInstanced", false);
    } else if (std::holds_alternative<cmd::DrawIndexed>(command)) {
        CheckDraw("DrawIndexedInstanced", true);
    } else if (std::holds_alternative<cmd::Dispatch>(command)) {
        CheckDispatch();
    } else if (const auto* barrier = std::get_if<cmd::Barrier>(&command)) {
        Barriers(*barrier);
    } else if (std::holds_alternative<cmd::ClearRenderTarget>(command)) {
        ClearRenderTarget(index);
    } else if (const auto* uavClear = std::get_if<cmd::ClearUnorderedAccess>(&command)) {
        ClearUnorderedAccess(*uavClear);
    } else if (const auto* copy = std::get_if<cmd::CopyResource>(&command)) {
        CopyResource(*copy);
    } else if (const auto* copyBuffer = std::get_if<cmd::CopyBufferRegion>(&command)) {
        CopyBufferRegion(*copyBuffer);
    } else if (const auto* copyTexture = std::get_if<cmd::CopyTextureRegion>(&command)) {
        CopyTextureRegion(*copyTexture);
    }
}

// [SECTION] Bindings ------------------------------------------------------------

void ListChecks::SetPipeline(const cmd::SetPipelineState& set) {
    // An unknown pointer leaves pipeline_ null, so later draws fail with "no pipeline state is
    // set" rather than checking against a stale pipeline.
    pipeline_ = FindPipeline(set.pipelineState);
    if (pipeline_ == nullptr) {
        Fail("SetPipelineState",
             set.pipelineState == nullptr ? "the pipeline state is null" : "not a live pipeline state of this runtime");
    }
}

void ListChecks::SetRootSignature(const cmd::SetRootSignature& set) {
    const std::string call = set.compute ? "SetComputeRootSignature" : "SetGraphicsRootSignature";
    RootSignatureImpl* signature = FindRootSignature(set.rootSignature);
    // Carries on with null, so the bindings are still cleared and draws report that no root
    // signature is set.
    if (signature == nullptr) {
        Fail(call, "not a live root signature of this runtime");
    }
    // Index 0 holds the graphics bindings and index 1 the compute bindings, everywhere in this
    // class.
    RootBindings& bindings = roots_[set.compute ? 1 : 0];
    if (signature == bindings.signature) {
        return;  // the same signature keeps its arguments
    }
    // A different signature, null included, drops every argument, and the per-parameter arrays are
    // sized to its parameter count.
    bindings = RootBindings{};
    bindings.signature = signature;
    if (signature != nullptr) {
        const std::size_t count = signature->Info().parameters.size();
        bindings.set.assign(count, false);
        bindings.tables.assign(count, D3D12_GPU_DESCRIPTOR_HANDLE{0});
        bindings.views.assign(count, 0);
    }
}

// Checks that a signature is set, the index exists and the type matches, reporting the first of
// these that fails and returning null. The returned pointer is valid while the signature's info
// lives.
const RootParameterInfo* ListChecks::RootParameter(const std::string& call, bool compute, UINT parameter,
                                                   D3D12_ROOT_PARAMETER_TYPE type) {
    const RootBindings& bindings = roots_[compute ? 1 : 0];
    if (bindings.signature == nullptr) {
        Fail(call, std::string("no ") + (compute ? "compute" : "graphics") + " root signature is set");
        return nullptr;
    }
    const auto& parameters = bindings.signature->Info().parameters;
    if (parameter >= parameters.size()) {
        Fail(call, "root parameter " + std::to_string(parameter) + " does not exist in root signature " +
                       bindings.signature->DebugName() + " (" + std::to_string(parameters.size()) + " parameters)");
        return nullptr;
    }
    const RootParameterInfo& info = parameters[parameter];
    if (info.type != type) {
        Fail(call, "root parameter " + std::to_string(parameter) + " of root signature " +
                       bindings.signature->DebugName() + " is " + ParameterTypeName(info.type) + ", not " +
                       ParameterTypeName(type));
        return nullptr;
    }
    return &info;
}

void ListChecks::SetRootConstants(const cmd::SetRootConstants& set) {
    const std::string call = RootCall(set.compute, "Root32BitConstants", "Root32BitConstants");
    const RootParameterInfo* info =
        RootParameter(call, set.compute, set.parameter, D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS);
    if (info == nullptr) {
        return;
    }
    // With 8 constants, 3 values at offset 6 need slot 8 and fail. A partial write that fits still
    // marks the whole parameter as set. The sum is taken in 64 bits so it cannot wrap.
    if (UINT64(set.destOffset) + set.values.size() > info->constants.Num32BitValues) {
        Fail(call, std::to_string(set.values.size()) + " values at offset " + std::to_string(set.destOffset) +
                       " do not fit the " + std::to_string(info->constants.Num32BitValues) +
                       " constants of root parameter " + std::to_string(set.parameter));
        return;
    }
    roots_[set.compute ? 1 : 0].set[set.parameter] = true;
}

// The handle is stored without a check. It is checked at each draw or dispatch by CheckTable,
// because the heaps and their contents may change in between.
void ListChecks::SetRootTable(const cmd::SetRootDescriptorTable& set) {
    const std::string call = RootCall(set.compute, "RootDescriptorTable", "RootDescriptorTable");
    if (RootParameter(call, set.compute, set.parameter, D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) == nullptr) {
        return;
    }
    RootBindings& bindings = roots_[set.compute ? 1 : 0];
    bindings.set[set.parameter] = true;
    bindings.tables[set.parameter] = set.table;
}

void ListChecks::SetRootView(const cmd::SetRootView& set) {
    // Any type other than CBV or SRV is named as a UAV call. RootParameter then checks the type
    // itself.
    const char* name = set.type == D3D12_ROOT_PARAMETER_TYPE_CBV   ? "RootConstantBufferView"
                       : set.type == D3D12_ROOT_PARAMETER_TYPE_SRV ? "RootShaderResourceView"
                                                                   : "RootUnorderedAccessView";
    const std::string call = RootCall(set.compute, name, name);
    if (RootParameter(call, set.compute, set.parameter, set.type) == nullptr) {
        return;
    }
    RootBindings& bindings = roots_[set.compute ? 1 : 0];
    bindings.set[set.parameter] = true;
    bindings.views[set.parameter] = set.address;
}

// Each call replaces both heaps, so a heap left out of the call counts as unset. More than two
// heaps are reported, but each one is still processed.
void ListChecks::SetHeaps(const cmd::SetDescriptorHeaps& set) {
    resourceHeap_ = nullptr;
    samplerHeap_ = nullptr;
    if (set.heaps.size() > 2) {
        Fail("SetDescriptorHeaps", "at most one CBV_SRV_UAV and one SAMPLER heap can be set");
    }
    for (ID3D12DescriptorHeap* pointer : set.heaps) {
        DescriptorHeapImpl* heap = FindHeap(pointer);
        if (heap == nullptr) {
            Fail("SetDescriptorHeaps", "not a live descriptor heap of this runtime");
            continue;
        }
        const D3D12_DESCRIPTOR_HEAP_DESC& desc = heap->Desc();
        if ((desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE) == 0) {
            Fail("SetDescriptorHeaps", "descriptor heap " + heap->DebugName() + " is not shader-visible");
            continue;
        }
        // The heap's type picks the slot it fills. RTV and DSV heaps get no slot.
        DescriptorHeapImpl** slot = desc.Type == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV ? &resourceHeap_
                                    : desc.Type == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER   ? &samplerHeap_
                                                                                        : nullptr;
        if (slot == nullptr) {
            Fail("SetDescriptorHeaps", "descriptor heap " + heap->DebugName() + " is of type " +
                                           HeapTypeName(desc.Type) + "; only CBV_SRV_UAV and SAMPLER heaps are set");
            continue;
        }
        if (*slot != nullptr) {
            Fail("SetDescriptorHeaps", std::string("two heaps of type ") + HeapTypeName(desc.Type));
            continue;
        }
        *slot = heap;
    }
}

// Uses the views recorded with this command: one per render target in order, then the
// depth-stencil view last when one was passed. A null entry means the handle was not a usable
// view. Without recorded views, the target list stays empty while renderTargetsSet_ is still true.
void ListChecks::SetRenderTargets(std::size_t index, const cmd::SetRenderTargets& set) {
    renderTargetsSet_ = true;
    renderTargets_.clear();
    depthStencil_.reset();
    hasDepthStencil_ = set.depthStencil.has_value();
    if (set.renderTargets.size() > D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT) {
        Fail("OMSetRenderTargets", "more than eight render targets");
    }
    const std::vector<std::optional<Descriptor>>* views = list_.RecordedViews(index);
    if (views == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < set.renderTargets.size() && i < views->size(); ++i) {
        if (!(*views)[i]) {
            Fail("OMSetRenderTargets",
                 "render target " + std::to_string(i) + " is not a render-target view in an RTV heap");
        }
        renderTargets_.push_back((*views)[i]);
    }
    if (hasDepthStencil_) {
        // The depth-stencil view sits after the render targets, so there must be more views than
        // render targets and the last one must be present.
        if (views->size() <= set.renderTargets.size() || !views->back()) {
            Fail("OMSetRenderTargets", "the depth-stencil handle is not a depth-stencil view in a DSV heap");
        } else {
            depthStencil_ = views->back();
        }
    }
}

// [SECTION] Draws and dispatches ----------------------------------------------------

bool ListChecks::CheckRootArguments(const std::string& call, bool compute) {
    // Fails and returns false if the pipeline is missing or of the other kind, or if the signature
    // is missing or does not match. Problems with individual parameters are reported but still
    // return true, so the draw's remaining checks run.
    const char* kind = compute ? "compute" : "graphics";
    if (pipeline_ == nullptr) {
        Fail(call, "no pipeline state is set");
        return false;
    }
    if (pipeline_->Info().compute != compute) {
        Fail(call, "pipeline state " + pipeline_->DebugName() + " is not a " + kind + " pipeline");
        return false;
    }
    const RootBindings& bindings = roots_[compute ? 1 : 0];
    if (bindings.signature == nullptr) {
        Fail(call, std::string("no ") + kind + " root signature is set");
        return false;
    }
    // The same object passes, and so does a different signature whose serialised bytes equal those
    // the pipeline was created with.
    if (static_cast<ID3D12RootSignature*>(bindings.signature) != pipeline_->Info().rootSignature &&
        SerializeRootSignature(bindings.signature->Info()) != pipeline_->RootSignatureBytes()) {
        Fail(call, "root signature " + bindings.signature->DebugName() + " is not the one pipeline state " +
                       pipeline_->DebugName() + " was created with");
        return false;
    }
    const auto& parameters = bindings.signature->Info().parameters;
    for (UINT i = 0; i < parameters.size(); ++i) {
        const RootParameterInfo& parameter = parameters[i];
        if (!bindings.set[i]) {
            if (!pipeline_->Reads(parameter)) {
                continue;  // the pipeline's shaders never read it
            }
            Fail(call, "root parameter " + std::to_string(i) + " (" + ParameterTypeName(parameter.type) +
                           ") of root signature " + bindings.signature->DebugName() + " is not set");
            continue;
        }
        if (parameter.type == D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
            CheckTable(call, compute, i, parameter, bindings.tables[i]);
        } else if (parameter.type != D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS) {
            UINT64 offset = 0;
            // Only the buffer is needed; the offset within it is ignored and subresource 0 is
            // checked.
            ResourceImpl* buffer = FindBuffer(bindings.views[i], &offset);
            if (buffer == nullptr) {
                Fail(call, "root parameter " + std::to_string(i) + " points into no live buffer");
                continue;
            }
            const D3D12_RESOURCE_STATES needed =
                parameter.type == D3D12_ROOT_PARAMETER_TYPE_CBV   ? D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER
                : parameter.type == D3D12_ROOT_PARAMETER_TYPE_UAV ? D3D12_RESOURCE_STATE_UNORDERED_ACCESS
                                                                  : ShaderReadState(compute, parameter.visibility);
            Require(call, *buffer, 0, needed, needed, "root parameter " + std::to_string(i));
        }
    }
    return true;
}

// The table must lie in a live heap of the type its first range needs, and that heap must be the
// one set on the list. Each range must fit in the heap. For example, from start 10, an appended
// SRV range of 4 takes 10–13 and an appended UAV range of 2 takes 14–15, so the heap needs at
// least 16 slots.
void ListChecks::CheckTable(const std::string& call, bool compute, UINT parameter, const RootParameterInfo& info,
                            D3D12_GPU_DESCRIPTOR_HANDLE table) {
    const std::string what = "the descriptor table of root parameter " + std::to_string(parameter);
    UINT start = 0;
    DescriptorHeapImpl* heap = FindHeap(table, &start);
    if (heap == nullptr) {
        Fail(call, what + " points into no live shader-visible descriptor heap");
        return;
    }
    // Only the first range decides whether this is a sampler table.
    const bool samplers = !info.ranges.empty() && info.ranges[0].RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
    const D3D12_DESCRIPTOR_HEAP_TYPE needed =
        samplers ? D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER : D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    if (heap->Desc().Type != needed) {
        Fail(call, what + " points into " + HeapTypeName(heap->Desc().Type) + " heap " + heap->DebugName() +
                       "; its ranges need a " + HeapTypeName(needed) + " heap");
        return;
    }
    if (heap != (samplers ? samplerHeap_ : resourceHeap_)) {
        Fail(call, what + " points into descriptor heap " + heap->DebugName() +
                       ", which is not the one set by SetDescriptorHeaps");
        return;
    }
    const UINT heapSize = heap->Desc().NumDescriptors;
    UINT64 next = 0;  // where an appended range starts, from the table's start
    for (const D3D12_DESCRIPTOR_RANGE& range : info.ranges) {
        const UINT64 first = range.OffsetInDescriptorsFromTableStart == D3D12_DESCRIPTOR_RANGE_OFFSET_APPEND
                                 ? next
                                 : range.OffsetInDescriptorsFromTableStart;
        // An unbounded range has only its start checked, and the rest of the heap counts as used
        // by it.
        if (range.NumDescriptors == UINT_MAX) {
            if (start + first > heapSize) {
                Fail(call, what + " starts past the end of descriptor heap " + heap->DebugName());
            }
            next = heapSize;  // unbounded: what the shader reads cannot be known
            continue;
        }
        next = first + range.NumDescriptors;
        if (start + next > heapSize) {
            Fail(call, what + " runs past the end of descriptor heap " + heap->DebugName() + " (" +
                           std::to_string(heapSize) + " descriptors)");
            // Returns, skipping any later ranges once one overflows.
            return;
        }
        const DescriptorKind expected =
            range.RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_SRV   ? DescriptorKind::ShaderResourceView
            : range.RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_UAV ? DescriptorKind::UnorderedAccessView
            : range.RangeType == D3D12_DESCRIPTOR_RANGE_TYPE_CBV ? DescriptorKind::ConstantBufferView
                                                                 : DescriptorKind::Sampler;
        for (UINT k = 0; k < range.NumDescriptors; ++k) {
            const UINT slotIndex = static_cast<UINT>(start + first + k);
            const Descriptor& slot = heap->Slot(slotIndex);
            const std::string where = "descriptor " + std::to_string(slotIndex) + " of heap " + heap->DebugName();
            if (slot.kind == DescriptorKind::Empty ||
                !pipeline_->ReadsRegister(info.visibility, range, range.BaseShaderRegister + k)) {
                continue;  // never written, or not read: only a shader that reads it would fault
            }
            if (slot.kind != expected) {
                Fail(call, where + " (in " + what + ") holds the wrong kind of view for its range");
                continue;
            }
            // A constant-buffer view is checked at its buffer's subresource 0. An address in no
            // live buffer is skipped without a message.
            if (expected == DescriptorKind::ConstantBufferView) {
                UINT64 offset = 0;
                if (ResourceImpl* buffer = FindBuffer(slot.bufferLocation, &offset)) {
                    Require(call, *buffer, 0, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER,
                            D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER, where);
                }
                continue;
            }
            if (slot.resourceSerial == 0 || expected == DescriptorKind::Sampler) {
                continue;  // a null view reads zeros
            }
            ResourceImpl* resource = FindResource(slot.resourceSerial);
            if (resource == nullptr) {
                Fail(call, where + " (in " + what + ") views a released resource");
                continue;
            }
            const D3D12_RESOURCE_STATES needed = expected == DescriptorKind::UnorderedAccessView
                                                     ? D3D12_RESOURCE_STATE_UNORDERED_ACCESS
                                                     : ShaderReadState(compute, info.visibility);
            // Checks every subresource the view covers, not just its first.
            RequireView(call, *resource, slot, needed, needed, where);
        }
    }
}

// Compares the render targets against the pipeline: their count, each format, the RENDER_TARGET
// state, the depth-stencil format, and that at least one viewport and scissor are set. A count
// mismatch is reported and checking continues.
void ListChecks::CheckRenderTargets(const std::string& call) {
    const PipelineInfo& info = pipeline_->Info();
    // Never calling OMSetRenderTargets is one error that ends the check. Setting the wrong count
    // is reported below and checking goes on.
    if (!renderTargetsSet_ && info.numRenderTargets > 0) {
        Fail(call, "no render targets are set; pipeline state " + pipeline_->DebugName() + " writes " +
                       std::to_string(info.numRenderTargets));
        return;
    }
    if (renderTargets_.size() != info.numRenderTargets) {
        Fail(call, std::to_string(renderTargets_.size()) + " render targets are set; pipeline state " +
                       pipeline_->DebugName() + " was created for " + std::to_string(info.numRenderTargets));
    }
    for (std::size_t i = 0; i < renderTargets_.size(); ++i) {
        if (!renderTargets_[i]) {
            continue;  // reported by OMSetRenderTargets
        }
        const Descriptor& view = *renderTargets_[i];
        ResourceImpl* resource = FindResource(view.resourceSerial);
        if (resource == nullptr) {
            Fail(call, "render target " + std::to_string(i) + " views a released resource");
            continue;
        }
        // Targets past the pipeline's count get no format check, but are still checked for the
        // RENDER_TARGET state.
        const DXGI_FORMAT expected = i < info.numRenderTargets ? info.rtvFormats[i] : DXGI_FORMAT_UNKNOWN;
        if (i < info.numRenderTargets && view.format != expected) {
            Fail(call, "render target " + std::to_string(i) + " (resource " + resource->DebugName() + ") has " +
                           FormatName(view.format) + "; pipeline state " + pipeline_->DebugName() + " expects " +
                           FormatName(expected));
        }
        RequireView(call, *resource, view, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_RENDER_TARGET,
                    "render target " + std::to_string(i));
    }
    if (info.dsvFormat != DXGI_FORMAT_UNKNOWN) {
        if (!depthStencil_) {
            Fail(call, "pipeline state " + pipeline_->DebugName() + " needs a depth-stencil view; none is set");
        } else if (depthStencil_->format != info.dsvFormat) {
            Fail(call, "the depth-stencil view has " + FormatName(depthStencil_->format) + "; pipeline state " +
                           pipeline_->DebugName() + " expects " + FormatName(info.dsvFormat));
        }
    }
    if (viewports_ == 0) {
        Fail(call, "no viewport is set");
    }
    if (scissors_ == 0) {
        Fail(call, "no scissor rectangle is set");
    }
}

// Checks root arguments and stops if they fail. It then checks render targets and topology, one
// vertex buffer per input element (so a slot shared by two elements is checked twice), and the
// index buffer for indexed draws.
void ListChecks::CheckDraw(const std::string& call, bool indexed) {
    if (!CheckRootArguments(call, false)) {
        return;
    }
    CheckRenderTargets(call);
    if (topology_ == D3D_PRIMITIVE_TOPOLOGY_UNDEFINED) {
        Fail(call, "no primitive topology is set");
    }
    for (const InputElementInfo& element : pipeline_->Info().inputLayout) {
        const auto& bound = vertexBuffers_[element.inputSlot];
        UINT64 offset = 0;
        ResourceImpl* buffer = bound ? FindBuffer(bound->BufferLocation, &offset) : nullptr;
        if (buffer == nullptr) {
            Fail(call, "input slot " + std::to_string(element.inputSlot) + " of pipeline state " +
                           pipeline_->DebugName() + " has no live vertex buffer");
            continue;
        }
        Require(call, *buffer, 0, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER,
                D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER, "vertex buffer");
    }
    if (indexed) {
        UINT64 offset = 0;
        ResourceImpl* buffer = indexBuffer_ ? FindBuffer(indexBuffer_->BufferLocation, &offset) : nullptr;
        if (buffer == nullptr) {
            Fail(call, "no live index buffer is set");
        } else {
            Require(call, *buffer, 0, D3D12_RESOURCE_STATE_INDEX_BUFFER, D3D12_RESOURCE_STATE_INDEX_BUFFER,
                    "index buffer");
        }
    }
}

// A dispatch needs only its compute root arguments; no target, topology or vertex checks apply.
void ListChecks::CheckDispatch() {
    CheckRootArguments("Dispatch", true);
}

// [SECTION] Barriers, clears and copies ---------------------------------------------

void ListChecks::Barriers(const cmd::Barrier& barrier) {
    // A UAV barrier is checked only for a known resource; a null resource is accepted. Aliasing
    // barriers are passed over.
    for (const D3D12_RESOURCE_BARRIER& entry : barrier.barriers) {
        if (entry.Type == D3D12_RESOURCE_BARRIER_TYPE_UAV) {
            if (entry.UAV.pResource != nullptr && FindResource(entry.UAV.pResource) == nullptr) {
                Fail("ResourceBarrier", "UAV barrier on an unknown or freed resource");
            }
            continue;
        }
        if (entry.Type != D3D12_RESOURCE_BARRIER_TYPE_TRANSITION) {
            continue;
        }
        const D3D12_RESOURCE_TRANSITION_BARRIER& transition = entry.Transition;
        ResourceImpl* resource = FindResource(transition.pResource);
        if (resource == nullptr) {
            Fail("ResourceBarrier", "transition of an unknown or freed resource");
            continue;
        }
        // Equal before and after states are reported, and the entry is skipped without changing
        // any state.
        if (transition.StateBefore == transition.StateAfter) {
            Fail("ResourceBarrier", "a transition of resource " + resource->DebugName() +
                                        " needs two different states (both " + StateName(transition.StateAfter) + ")");
            continue;
        }
        if (resource->HeapType() == D3D12_HEAP_TYPE_UPLOAD || resource->HeapType() == D3D12_HEAP_TYPE_READBACK) {
            Fail("ResourceBarrier",
                 "resource " + resource->DebugName() + " lives in an upload or read-back heap and cannot change state");
            continue;
        }
        // A state such as COPY_DEST | PIXEL_SHADER_RESOURCE is reported. The transition is still
        // applied afterwards.
        if ((transition.StateAfter & kWriteStates) != 0 &&
            (transition.StateAfter & ~(transition.StateAfter & kWriteStates)) != 0) {
            Fail("ResourceBarrier", "state " + StateName(transition.StateAfter) + " for resource " +
                                        resource->DebugName() + " mixes a write state with others");
        }
        Touch(*resource);
        std::vector<SubresourceState>& states = resource->States();
        std::vector<UINT> subresources;
        // ALL_SUBRESOURCES expands to every tracked index. Any other index past the end is
        // reported and its entry is skipped.
        if (transition.Subresource == D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES) {
            for (UINT i = 0; i < states.size(); ++i) {
                subresources.push_back(i);
            }
        } else if (transition.Subresource < states.size()) {
            subresources.push_back(transition.Subresource);
        } else {
            Fail("ResourceBarrier",
                 "resource " + resource->DebugName() + " has no subresource " + std::to_string(transition.Subresource));
            continue;
        }
        // For split barriers, a begin-only barrier checks the before state without changing it. An
        // end-only barrier skips that check and sets the after state. A plain barrier does both.
        const bool end = (entry.Flags & D3D12_RESOURCE_BARRIER_FLAG_END_ONLY) != 0;
        const bool begin = (entry.Flags & D3D12_RESOURCE_BARRIER_FLAG_BEGIN_ONLY) != 0;
        for (UINT subresource : subresources) {
            SubresourceState& state = states[subresource];
            if (!end && state.state != transition.StateBefore) {
                Fail("ResourceBarrier", SubresourceText(*resource, subresource) + " is in " + StateName(state.state) +
                                            ", not in the barrier's before state " + StateName(transition.StateBefore));
            }
            if (!begin) {
                // Replaces the whole record, so any mark of an earlier read promotion is dropped.
                state = SubresourceState{transition.StateAfter};
            }
        }
    }
}

// The first recorded view of the clear must be in RENDER_TARGET, promoting from COMMON where the
// resource allows it.
void ListChecks::ClearRenderTarget(std::size_t index) {
    const std::vector<std::optional<Descriptor>>* views = list_.RecordedViews(index);
    if (views == nullptr || views->empty() || !views->front()) {
        return;  // the clear itself reports the handle
    }
    if (ResourceImpl* resource = FindResource(views->front()->resourceSerial)) {
        RequireView("ClearRenderTargetView", *resource, *views->front(), D3D12_RESOURCE_STATE_RENDER_TARGET,
                    D3D12_RESOURCE_STATE_RENDER_TARGET, "the cleared view");
    }
}

// The shader-visible handle must lie in the heap set on the list. The UAV state is then required
// only when the CPU descriptor views the same resource as the clear.
void ListChecks::ClearUnorderedAccess(const cmd::ClearUnorderedAccess& clear) {
    UINT index = 0;
    DescriptorHeapImpl* heap = FindHeap(clear.gpuView, &index);
    if (heap != nullptr && heap != resourceHeap_) {
        Fail("ClearUnorderedAccessView", "the shader-visible handle lies in descriptor heap " + heap->DebugName() +
                                             ", which is not the one set by SetDescriptorHeaps");
    }
    const Descriptor* view = FindDescriptor(clear.cpuView);
    ResourceImpl* resource = FindResource(clear.resource);
    if (view == nullptr || resource == nullptr || view->resourceSerial != resource->Serial()) {
        return;  // the clear itself reports the mismatch
    }
    RequireView("ClearUnorderedAccessView", *resource, *view, D3D12_RESOURCE_STATE_UNORDERED_ACCESS,
                D3D12_RESOURCE_STATE_UNORDERED_ACCESS, "the cleared view");
}

// Requires COPY_DEST on every destination subresource and COPY_SOURCE on every source subresource.
// Unknown resources, and a copy onto itself, are left unchecked here.
void ListChecks::CopyResource(const cmd::CopyResource& copy) {
    ResourceImpl* destination = FindResource(copy.destination);
    ResourceImpl* source = FindResource(copy.source);
    if (destination == nullptr || source == nullptr || destination == source) {
        return;  // the copy itself reports it
    }
    for (UINT i = 0; i < destination->States().size(); ++i) {
        Require("CopyResource", *destination, i, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_DEST,
                "the destination");
    }
    for (UINT i = 0; i < source->States().size(); ++i) {
        Require("CopyResource", *source, i, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE,
                "the source");
    }
}

// Buffers have one subresource, so only index 0 is checked on each side that is known.
void ListChecks::CopyBufferRegion(const cmd::CopyBufferRegion& copy) {
    ResourceImpl* destination = FindResource(copy.destination);
    ResourceImpl* source = FindResource(copy.source);
    if (destination != nullptr) {
        Require("CopyBufferRegion", *destination, 0, D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_COPY_DEST,
                "the destination");
    }
    if (source != nullptr) {
        Require("CopyBufferRegion", *source, 0, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE,
                "the source");
    }
}

// A subresource-index location checks that subresource. A placed-footprint location counts as
// subresource 0. An index past the end is not checked.
void ListChecks::CopyTextureRegion(const cmd::CopyTextureRegion& copy) {
    const auto side = [this](const D3D12_TEXTURE_COPY_LOCATION& location, D3D12_RESOURCE_STATES state,
                             const char* use) {
        ResourceImpl* resource = FindResource(location.pResource);
        if (resource == nullptr) {
            return;
        }
        const UINT subresource =
            location.Type == D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX ? location.SubresourceIndex : 0;
        if (subresource < resource->States().size()) {
            Require("CopyTextureRegion", *resource, subresource, state, state, use);
        }
    };
    side(copy.destination, D3D12_RESOURCE_STATE_COPY_DEST, "the destination");
    side(copy.source, D3D12_RESOURCE_STATE_COPY_SOURCE, "the source");
}

// [SECTION] States ---------------------------------------------------------------

void ListChecks::Require(const std::string& call, ResourceImpl& resource, UINT subresource,
                         D3D12_RESOURCE_STATES accepted, D3D12_RESOURCE_STATES promoteTo, const std::string& use) {
    // Any bit shared with `accepted` passes. Otherwise a subresource in COMMON is promoted when
    // the resource promotes freely or the target is a texture promotion. A read promotion can then
    // gain more read bits. For example, a texture in COMMON needing PIXEL_SHADER_RESOURCE is
    // promoted; a later NON_PIXEL_SHADER_RESOURCE need widens it to both. RENDER_TARGET from
    // COMMON is reported.
    Touch(resource);
    SubresourceState& state = resource.States()[subresource];
    if ((state.state & accepted) != 0) {
        return;
    }
    // A promotion with no write bit is marked as a read promotion, which DecayStates later returns
    // to COMMON.
    const bool readOnly = (promoteTo & kWriteStates) == 0;
    const bool promotable = resource.PromotesFreely() || (promoteTo & ~kTexturePromotions) == 0;
    if (promotable && state.state == D3D12_RESOURCE_STATE_COMMON) {
        state = SubresourceState{promoteTo, readOnly};
        return;
    }
    if (promotable && readOnly && state.promotedToRead) {
        state.state |= promoteTo;
        return;
    }
    Fail(call, use + ": " + SubresourceText(resource, subresource) + " is in " + StateName(state.state) + ", not in " +
                   StateName(accepted));
}

void ListChecks::RequireView(const std::string& call, ResourceImpl& resource, const Descriptor& view,
                             D3D12_RESOURCE_STATES accepted, D3D12_RESOURCE_STATES promoteTo, const std::string& use) {
    // Subresources the view names beyond the resource's tracked count are skipped, not reported.
    for (UINT subresource : ViewSubresources(resource, view)) {
        if (subresource < resource.States().size()) {
            Require(call, resource, subresource, accepted, promoteTo, use);
        }
    }
}

}  // namespace headless
