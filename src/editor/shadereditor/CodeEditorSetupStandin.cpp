// CodeEditorSetupStandin.cpp: stands in for the Shader Editor's
// configuration of the four code editors until it lands: nothing to set up.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::ConfigureCodeEditors() {}

}  // namespace Quorvalin
