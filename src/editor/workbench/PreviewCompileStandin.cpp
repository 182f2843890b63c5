// PreviewCompileStandin.cpp: stands in for the workbench's three compiles
// until they land: every compile fails and nothing changes.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

bool QuorvalinIDE::CompileScene(int) {
    return false;
}

bool QuorvalinIDE::CompilePostFxPass(PostFxPass&, std::vector<std::string>& errors) {
    errors.clear();
    return false;
}

bool QuorvalinIDE::CompileComputeEffect(ComputeEffect&) {
    return false;
}

}  // namespace Quorvalin
