// ProjectActions.cpp: File > New, Open, Save, Save As, Export Runtime
// Package and importing assets into the project folder.
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::NewProject() {}

void QuorvalinIDE::OpenProject() {}

void QuorvalinIDE::SaveCurrentProject() {}

void QuorvalinIDE::SaveProjectAs() {}

void QuorvalinIDE::ExportRuntimePackage() {}

std::string QuorvalinIDE::ImportAssetIntoProject(const std::string& file) {
    return file;
}

}  // namespace Quorvalin
