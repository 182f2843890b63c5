// SnippetLibraryStandin.cpp: stands in for the snippet library until it
// lands: the library stays empty.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::LoadSnippets() {
    snippets.snippetFolders.clear();
}

}  // namespace Quorvalin
