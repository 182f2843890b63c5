// CommandChecks.h: what the headless queue checks while it runs a command
// list, as the Direct3D 12 debug layer does: the bindings a draw or dispatch
// needs (pipeline state, root signature and every root argument, descriptor
// heaps, render targets, viewport, scissor, topology, vertex and index
// buffers), root-argument calls against the root signature, and the state of
// every subresource a command touches, with the implicit promotion and decay
// rules of the real API. Each failed check is one error record naming the
// call, the objects' debug names and what was expected.
#pragma once

#include "Objects.h"

#include <array>
#include <string>
#include <vector>

namespace headless {

class ListChecks {
public:
    // `touched` collects the serials of resources whose state the list used.
    ListChecks(const SubmittedList& list, std::vector<std::uint64_t>& touched);

    // Checks the list's command number `index` against the bindings so far
    // and the resources' states, records what is wrong and applies the
    // command's effect on both.
    void Check(std::size_t index, const Command& command);

private:
    struct RootBindings {
        RootSignatureImpl* signature = nullptr;
        std::vector<bool> set;
        std::vector<D3D12_GPU_DESCRIPTOR_HANDLE> tables;
        std::vector<D3D12_GPU_VIRTUAL_ADDRESS> views;
    };

    void Fail(const std::string& call, const std::string& text) const;
    std::string RootCall(bool compute, const char* graphicsName, const char* computeName) const;

    void SetPipeline(const cmd::SetPipelineState& set);
    void SetRootSignature(const cmd::SetRootSignature& set);
    // The parameter `parameter` of the bound root signature when it is of `type`.
    const RootParameterInfo* RootParameter(const std::string& call, bool compute, UINT parameter,
                                           D3D12_ROOT_PARAMETER_TYPE type);
    void SetRootConstants(const cmd::SetRootConstants& set);
    void SetRootTable(const cmd::SetRootDescriptorTable& set);
    void SetRootView(const cmd::SetRootView& set);
    void SetHeaps(const cmd::SetDescriptorHeaps& set);
    void SetRenderTargets(std::size_t index, const cmd::SetRenderTargets& set);

    void CheckDraw(const std::string& call, bool indexed);
    void CheckDispatch();
    // Pipeline kind, root signature and every root argument; false when no
    // pipeline or root signature makes further checks meaningless.
    bool CheckRootArguments(const std::string& call, bool compute);
    void CheckTable(const std::string& call, bool compute, UINT parameter, const RootParameterInfo& info,
                    D3D12_GPU_DESCRIPTOR_HANDLE table);
    void CheckRenderTargets(const std::string& call);

    void Barriers(const cmd::Barrier& barrier);
    void ClearRenderTarget(std::size_t index);
    void ClearUnorderedAccess(const cmd::ClearUnorderedAccess& clear);
    void CopyResource(const cmd::CopyResource& copy);
    void CopyBufferRegion(const cmd::CopyBufferRegion& copy);
    void CopyTextureRegion(const cmd::CopyTextureRegion& copy);

    // Whether `subresource` of `resource` may be used in one of the states
    // `accepted`; a subresource in COMMON (or in a read state it reached
    // implicitly) is promoted to `promoteTo` where the API allows it.
    void Require(const std::string& call, ResourceImpl& resource, UINT subresource, D3D12_RESOURCE_STATES accepted,
                 D3D12_RESOURCE_STATES promoteTo, const std::string& use);
    // Require for every subresource a view covers.
    void RequireView(const std::string& call, ResourceImpl& resource, const Descriptor& view,
                     D3D12_RESOURCE_STATES accepted, D3D12_RESOURCE_STATES promoteTo, const std::string& use);
    void Touch(ResourceImpl& resource);

    const SubmittedList& list_;
    std::vector<std::uint64_t>& touched_;
    std::string listName_;
    PipelineStateImpl* pipeline_ = nullptr;
    std::array<RootBindings, 2> roots_;  // graphics, compute
    DescriptorHeapImpl* resourceHeap_ = nullptr;
    DescriptorHeapImpl* samplerHeap_ = nullptr;
    bool renderTargetsSet_ = false;
    std::vector<std::optional<Descriptor>> renderTargets_;
    std::optional<Descriptor> depthStencil_;
    bool hasDepthStencil_ = false;
    std::size_t viewports_ = 0;
    std::size_t scissors_ = 0;
    D3D12_PRIMITIVE_TOPOLOGY topology_ = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
    std::array<std::optional<D3D12_VERTEX_BUFFER_VIEW>, D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers_{};
    std::optional<D3D12_INDEX_BUFFER_VIEW> indexBuffer_;
};

// After an ExecuteCommandLists of a list of `type`: buffers,
// simultaneous-access textures, subresources promoted to a read state and
// everything a copy queue used return to COMMON.
void DecayStates(const std::vector<std::uint64_t>& touched, D3D12_COMMAND_LIST_TYPE type);

// The state's flag names joined by '|' ("COMMON" for none).
std::string StateName(D3D12_RESOURCE_STATES state);

// The subresource indices a view covers (0 for buffers).
std::vector<UINT> ViewSubresources(const ResourceImpl& resource, const Descriptor& view);

}  // namespace headless
