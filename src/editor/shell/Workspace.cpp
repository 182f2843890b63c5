// Workspace.cpp: which folder is the IDE's workspace (environment, registry,
// profile, current folder), its standard sub-folders, the folder browser
// that changes it, and the project's display name.
#include "editor/shell/QuorvalinIDE.h"

#include "core/PathText.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/IdeWindow.h"
#include "platform/Registry.h"

#include <filesystem>

namespace Quorvalin {

namespace {

// Read when the workspace is resolved and written when the user picks a folder in the browser.
constexpr const char* kRegistryKey = "Software\\Quorvalin";
constexpr const char* kRegistryValue = "WorkspaceFolder";

// Purely lexical, with no disk access: "a/./b/../c" becomes "a/c" and symbolic links are not
// resolved.
std::string Normal(const std::filesystem::path& path) {
    return PathToUtf8(path.lexically_normal());
}

}  // namespace

// Priority runs in order: the environment variable, taken even if the folder does not exist; then
// the stored registry value, used only if that path exists; else "Quorvalins" under the user
// profile, or under the current folder when the profile is empty. workspaceFromSource is true only
// for the first two.
void QuorvalinIDE::ResolveWorkspaceFolder() {
    identity.workspaceFromSource = false;
    std::filesystem::path chosen;
    if (const auto environment = platform::EnvironmentValue("QUORVALIN_WORKSPACE");
        environment && !environment->empty()) {
        chosen = PathFromUtf8(*environment);
        identity.workspaceFromSource = true;
    } else if (const auto stored = platform::ReadUserRegistryString(kRegistryKey, kRegistryValue);
               stored && !stored->empty()) {
        const std::filesystem::path normal = PathFromUtf8(*stored).lexically_normal();
        std::error_code error;
        // An error from the existence check counts as missing, so the default folder is used.
        if (std::filesystem::exists(normal, error)) {
            chosen = normal;
            identity.workspaceFromSource = true;
        }
    }
    if (chosen.empty()) {
        const std::string profile = platform::UserProfileFolder();
        chosen = profile.empty() ? PathFromUtf8(platform::CurrentFolderUtf8()) / "Quorvalins"
                                 : PathFromUtf8(profile) / "Quorvalins";
    }
    identity.workspaceFolder = Normal(chosen);
}

void QuorvalinIDE::EnsureWorkspaceFolders() {
    if (identity.workspaceFolder.empty()) {
        return;
    }
    const std::filesystem::path workspace = PathFromUtf8(identity.workspaceFolder);
    // Creation errors are ignored; the sub-folder paths below are set even if a folder could not
    // be created.
    for (const std::filesystem::path& folder :
         {workspace, workspace / "projects", workspace / "snippets", workspace / "postfx"}) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    }
    identity.projectsFolder = Normal(workspace / "projects");
    identity.snippetsFolder = Normal(workspace / "snippets");
    identity.postFxFolder = Normal(workspace / "postfx");
}

// A cancelled or empty choice changes nothing. Otherwise the sub-folders are created before the
// choice is stored and before presets, about assets and snippets are reloaded from it.
void QuorvalinIDE::ChooseWorkspaceFolder() {
    const std::optional<std::string> chosen =
        platform::BrowseForFolder(identity.window, "Choose Shader Workspace Folder", identity.workspaceFolder);
    if (!chosen || chosen->empty()) {
        return;
    }
    identity.workspaceFolder = Normal(PathFromUtf8(*chosen));
    identity.workspaceFromSource = true;
    identity.askAtStart = false;
    EnsureWorkspaceFolders();
    platform::WriteUserRegistryString(kRegistryKey, kRegistryValue, identity.workspaceFolder);
    SetPresetRoots(identity.workspaceFolder, identity.applicationRoot);
    TheAboutAssets().Reload(identity.workspaceFolder, identity.applicationRoot);
    LoadSnippets();
    AppendConsoleLine("[workspace] Active workspace set to " + identity.workspaceFolder);
}

std::string QuorvalinIDE::GetProjectDisplayName() const {
    if (identity.currentProjectPath.empty()) {
        // A project path whose stem is empty, such as one ending in a separator, also yields
        // "untitled".
        return "untitled";
    }
    const std::string stem = PathToUtf8(PathFromUtf8(identity.currentProjectPath).stem());
    return stem.empty() ? "untitled" : stem;
}

}  // namespace Quorvalin
