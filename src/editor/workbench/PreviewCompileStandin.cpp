// PreviewCompileStandin.cpp: stands in for the workbench's post-effect compile
// until they land: every compile fails and nothing changes.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

bool QuorvalinIDE::CompilePostFxPass(PostFxPass&, std::vector<std::string>& errors) {
    errors.clear();
    return false;
}

}  // namespace Quorvalin
