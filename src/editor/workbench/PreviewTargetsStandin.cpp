// PreviewTargetsStandin.cpp: stands in for the workbench's post targets
// and the post chain until they land: no targets are made and
// the chain returns its input.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::EnsureScenePostTargets(Scene&, std::uint32_t, std::uint32_t) {}

void QuorvalinIDE::EnsurePostFxHistory(PostFxPass&, std::uint32_t, std::uint32_t) {}

ID3D12Resource* QuorvalinIDE::ApplyPostFxChain(ID3D12GraphicsCommandList*, Scene&, std::vector<PostFxPass>&,
                                               ID3D12Resource* input, std::uint32_t, std::uint32_t, float, bool) {
    return input;
}

}  // namespace Quorvalin
