// ProjectActions.cpp: File > New, Open, Save, Save As, Export Runtime
// Package and importing assets into the project folder.
//
// A save writes every scene's and post effect's code into a file inside the
// project folder and stores every path the way ProjectFileRules.h describes;
// it never writes outside the project folder, and a failure is shown and
// leaves the previous files as they were. The name and path rules live in
// ProjectFileRules.cpp; this file holds the steps on the IDE object.
#include "editor/shell/QuorvalinIDE.h"

#include "audio/AudioPlayer.h"
#include "build/ExportWithPlayer.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/BuildSettingsFile.h"
#include "editor/shell/ProjectFileRules.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <filesystem>

namespace Quorvalin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProjectFileName = "project.json";

// The project dialogs' folder: the projects folder, else the application root.
std::string ProjectDialogFolder(const ProjectIdentity& identity) {
    return identity.projectsFolder.empty() ? identity.applicationRoot : identity.projectsFolder;
}

platform::FileDialog ProjectFileDialog(const ProjectIdentity& identity) {
    platform::FileDialog dialog;
    dialog.filterName = "JSON Project (*.json)";
    dialog.filterPattern = "*.json";
    dialog.allFilesFilter = true;
    dialog.defaultExtension = "json";
    dialog.initialFolder = ProjectDialogFolder(identity);
    return dialog;
}

// Something exists at `path` (a file, a folder or a link); nullopt when that
// cannot be told (access denied and the like).
std::optional<bool> SomethingAt(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return false;
    }
    if (error || status.type() == fs::file_type::none) {
        return std::nullopt;
    }
    return true;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) {
        return true;
    }
    return fs::absolute(a, error).lexically_normal() == fs::absolute(b, error).lexically_normal();
}

bool IsProjectFileName(const fs::path& path) {
    std::string name = PathToUtf8(path.filename());
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name == kProjectFileName;
}

// A save killed mid-write leaves its temporary files beside the project file
// and the user file (the files themselves stay whole); the project's next
// open or save clears them away.
void RemoveLeftOverSaveFiles(const fs::path& projectFile) {
    platform::RemoveLeftOverReplacementFiles(projectFile);
    platform::RemoveLeftOverReplacementFiles(PathFromUtf8(UserSettingsPath(PathToUtf8(projectFile))));
}

// Where stored paths and code paths of the records in memory point: they
// were read from (or last saved in) `base`, so they resolve as the loader
// resolves them there.
struct PathBase {
    fs::path folder;
    fs::path workspaceRoot;

    fs::path Resolve(const std::string& stored) const {
        return ResolveProjectPath(stored, folder, workspaceRoot).lexically_normal();
    }
    // Where a code file goes: as Resolve, except that a relative path whose
    // file exists nowhere means the project folder's file, where the loader
    // looks first.
    fs::path ResolveCode(const std::string& stored) const {
        const fs::path resolved = Resolve(stored);
        const fs::path text = PathFromUtf8(ToForwardSlashes(stored));
        if (text.is_relative() && !SomethingAt(resolved).value_or(true)) {
            return (folder / text).lexically_normal();
        }
        return resolved;
    }
};

// One save's placement of code files under the project folder `target`.
class CodeFileWriter {
public:
    CodeFileWriter(const PathBase& base, const fs::path& projectFile)
        : base_(base), target_(projectFile.parent_path()) {
        claims_.Reserve(projectFile);
        claims_.Reserve(PathFromUtf8(UserSettingsPath(PathToUtf8(projectFile))));
    }

    // Writes `code` for one scene or post effect and sets `codePath` to its
    // stored form; `derived` is the file used when the record's own code
    // path does not lie inside the project folder.
    void Write(const std::string& owner, const std::string& code, std::string& codePath, bool codeUnread,
               const fs::path& derived) {
        if (codeUnread) {
            notes.push_back("[save] " + owner + ": its code file '" + codePath +
                            "' could not be read when the project was opened; the file was left as it is");
            return;
        }
        fs::path file = derived;
        bool redirected = false;
        if (!codePath.empty()) {
            const auto inside = PathInsideFolder(base_.ResolveCode(codePath), base_.folder);
            if (inside && !claims_.IsReserved(target_ / *inside)) {
                file = target_ / *inside;
            } else {
                redirected = true;
            }
        }
        file = claims_.Claim(file.lexically_normal());
        if (redirected) {
            notes.push_back("[save] " + owner + ": its code path '" + codePath +
                            "' lies outside the project folder or names one of its own files; its code is saved to '" +
                            PathToUtf8(file) + "' instead");
        }
        std::error_code ignored;
        fs::create_directories(file.parent_path(), ignored);
        std::string error;
        if (platform::WriteFileReplacing(file, code, &error)) {
            codePath = MakeStoredPath(PathToUtf8(file), target_);
        } else {
            // The code stays in project.json, so nothing of it is lost.
            codePath.clear();
            failures.push_back(owner + ": " + error);
        }
    }

    std::vector<std::string> notes;
    std::vector<std::string> failures;

private:
    const PathBase& base_;
    fs::path target_;
    CodeFileClaims claims_;
};

}  // namespace

// [SECTION] Building a project from the IDE's fields ----------------------------------

Project QuorvalinIDE::ProjectFromContent() const {
    Project project;
    project.scenes = content.scenes;
    project.audio = content.audioClips;
    project.track = content.track;
    project.transport = transport;
    project.renderAspect = ProjectAspectFromIde(view.previewAspect);
    project.fullscreenRenderResolution = view.fullscreenRenderResolution;
    project.demoTitle = identity.demoTitle;
    project.demoAuthor = identity.author;
    project.demoDescription = identity.description;
    return project;
}

bool QuorvalinIDE::EnsureProjectLayout() {
    if (identity.currentProjectPath.empty()) {
        return false;
    }
    return EnsureProjectLayoutAt(PathFromUtf8(identity.currentProjectPath).parent_path(), nullptr);
}

// [SECTION] File > New -------------------------------------------------------------------

void QuorvalinIDE::NewProject() {
    RefreshPresetLibrary();
    content.scenes.clear();
    AddDefaultScene();
    SelectScene(0);
    content.track.rows.clear();
    content.track.currentRow = 0;
    content.track.lastRow = -1;
    InitDefaultTrack();
    content.audioClips.clear();
    content.currentMusicClip = -1;
    ClearWorkingCopies();
    identity.demoTitle = "Untitled Demo";
    identity.author.clear();
    identity.description.clear();
    NewProjectFolder(identity.demoTitle);
    if (gpu.audioPlayer) {
        gpu.audioPlayer->Stop();
    }
}

void QuorvalinIDE::NewProjectFolder(const std::string& title) {
    const fs::path base = identity.projectsFolder.empty() ? PathFromUtf8(identity.workspaceFolder) / "projects"
                                                          : PathFromUtf8(identity.projectsFolder);
    std::error_code ignored;
    fs::create_directories(base, ignored);

    const std::string name = SanitizeFileName(title);
    fs::path folder = base / PathFromUtf8(name);
    for (int k = 2;; ++k) {
        const std::optional<bool> taken = SomethingAt(folder / kProjectFileName);
        if (!taken) {
            // The reset content must never be saved over the previous project.
            identity.currentProjectPath.clear();
            const std::string text = "Cannot examine the folder '" + PathToUtf8(folder) +
                                     "' for the new project; the project was not saved.";
            AppendConsoleLine("[project] " + text);
            platform::ShowMessageBox("New Project Error", text, platform::MessageBoxIcon::Error);
            return;
        }
        if (!*taken) {
            break;
        }
        folder = base / PathFromUtf8(name + "_" + std::to_string(k));
    }
    fs::create_directories(folder, ignored);
    identity.currentProjectPath = PathToUtf8((folder / kProjectFileName).lexically_normal());
    SaveCurrentProject();
    RefreshPresetLibrary();
}

// [SECTION] Open --------------------------------------------------------------------------

void QuorvalinIDE::OpenProject() {
    platform::FileDialog dialog = ProjectFileDialog(identity);
    const std::optional<std::string> chosen = platform::OpenFileDialog(identity.window, dialog);
    if (!chosen) {
        return;
    }
    Project project;
    std::vector<std::string> messages;
    if (!Serializer::LoadProject(*chosen, project, &messages)) {
        // No message box: the IDE keeps its project and its console says why.
        const std::string reason = messages.empty() ? std::string("the file cannot be read") : messages.back();
        AppendConsoleLine("[project] Cannot open '" + *chosen + "': " + reason);
        return;
    }
    RemoveLeftOverSaveFiles(PathFromUtf8(*chosen));
    identity.currentProjectPath = *chosen;

    content.scenes = std::move(project.scenes);
    content.audioClips = std::move(project.audio);
    content.currentMusicClip = -1;
    content.track.name = project.track.name;
    content.track.bpm = project.track.bpm;
    content.track.len = project.track.len;
    content.track.rows = std::move(project.track.rows);
    content.track.currentRow = project.track.currentRow;
    content.track.lastRow = project.track.lastRow;
    transport.bpm = project.transport.bpm;
    view.previewAspect = IdeAspectFromProject(project.renderAspect);
    view.fullscreenRenderResolution = project.fullscreenRenderResolution;
    identity.demoTitle = project.demoTitle;
    identity.author = project.demoAuthor;
    identity.description = project.demoDescription;
    if (identity.demoTitle.empty()) {
        identity.demoTitle = GetProjectDisplayName();
    }

    // The layout file "imgui.ini" lives in the current folder, so the window
    // layout follows the opened project.
    std::error_code ignored;
    fs::current_path(PathFromUtf8(*chosen).parent_path(), ignored);

    if (gpu.audioPlayer) {
        gpu.audioPlayer->Stop();
    }
    if (gpu.device) {
        for (Scene& scene : content.scenes) {
            for (ChannelBinding& binding : scene.bindings) {
                if (binding.bindType == ChannelBindType::File && !binding.path.empty() &&
                    LoadTextureFromFile(binding.path, binding.texture)) {
                    binding.textureLoaded = true;
                }
            }
        }
    }
    // Nothing of the previous project may stay in the editors, or the next
    // edit would carry its code into this one.
    ClearWorkingCopies();
    SelectScene(content.scenes.empty() ? -1 : 0);

    LoadUserSettings();
    RefreshPresetLibrary();
}

void QuorvalinIDE::ClearWorkingCopies() {
    postFxDrafts.sourceScene = -1;
    postFxDrafts.selectedPass = -1;
    postFxDrafts.passes.clear();
    postFxDrafts.selectedCompute = -1;
    postFxDrafts.computeEffects.clear();
}

// [SECTION] Save and Save As ----------------------------------------------------------------

void QuorvalinIDE::SaveCurrentProject() {
    if (identity.currentProjectPath.empty()) {
        SaveProjectAs();
        return;
    }
    if (WriteProjectFiles(identity.currentProjectPath)) {
        SaveUserSettings();
        RefreshPresetLibrary();
    }
}

void QuorvalinIDE::SaveProjectAs() {
    platform::FileDialog dialog = ProjectFileDialog(identity);
    const std::optional<std::string> chosen = platform::SaveFileDialog(identity.window, dialog);
    if (!chosen) {
        return;
    }
    const fs::path file = PathFromUtf8(*chosen);
    // The chosen name names the project's folder; a chosen project.json
    // saves into its own folder.
    const fs::path folder = IsProjectFileName(file)
                                ? file.parent_path()
                                : file.parent_path() / PathFromUtf8(SanitizeFileName(PathToUtf8(file.stem())));
    const fs::path target = (folder / kProjectFileName).lexically_normal();

    const bool ownFile = !identity.currentProjectPath.empty() &&
                         SameFile(target, PathFromUtf8(identity.currentProjectPath));
    if (!ownFile && SomethingAt(target).value_or(true)) {
        const std::string question = "A project already exists in the folder '" + PathToUtf8(folder) +
                                     "'.\nDo you want to replace it?";
        if (!platform::AskYesNo(identity.window, "Replace Project", question)) {
            return;
        }
    }
    std::error_code ignored;
    fs::create_directories(folder, ignored);

    const std::string targetText = PathToUtf8(target);
    if (!WriteProjectFiles(targetText)) {
        return;  // the open project's path stays where it was
    }
    identity.currentProjectPath = targetText;
    SaveUserSettings();
    RefreshPresetLibrary();
}

bool QuorvalinIDE::WriteProjectFiles(const std::string& targetText) {
    const fs::path targetFile = PathFromUtf8(targetText);
    const fs::path target = targetFile.parent_path();
    std::string layoutError;
    if (!EnsureProjectLayoutAt(target, &layoutError)) {
        ReportSaveFailure({layoutError});
        return false;
    }
    RemoveLeftOverSaveFiles(targetFile);

    // Paths held in memory were resolved against the folder the project was
    // opened from or last saved in; a project never saved has only its target.
    PathBase base;
    base.folder = identity.currentProjectPath.empty() ? target
                                                      : PathFromUtf8(identity.currentProjectPath).parent_path();
    base.workspaceRoot = ResolveWorkspaceRoot(base.folder);
    // A path the loader found no file for goes back as it was read, until the
    // user changes it; only paths that named a file are derived again.
    const auto store = [&](std::string& path, const UnresolvedPath& unresolved) {
        if (!unresolved.stored.empty() && path == unresolved.resolved) {
            path = unresolved.stored;
        } else if (!path.empty()) {
            path = MakeStoredPath(PathToUtf8(base.Resolve(path)), target);
        }
    };

    Project project = ProjectFromContent();
    for (AudioClip& clip : project.audio) {
        store(clip.path, clip.unresolvedPath);
    }

    const fs::path sceneFolder = target / "shaders" / "scenes";
    const fs::path effectFolder = target / "shaders" / "postfx";
    CodeFileWriter writer(base, targetFile);
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        Scene& scene = project.scenes[i];
        store(scene.precompiled, scene.unresolvedPrecompiled);
        for (ChannelBinding& binding : scene.bindings) {
            if (binding.bindType == ChannelBindType::File) {
                store(binding.path, binding.unresolvedPath);
            }
        }
        const std::string sceneStem = ShaderFileStem(scene, "scene_" + std::to_string(i + 1));
        writer.Write("Scene '" + scene.name + "'", scene.code, scene.codePath, scene.codeUnread,
                     sceneFolder / PathFromUtf8(sceneStem + ".hlsl"));
        for (std::size_t j = 0; j < scene.postfx.size(); ++j) {
            PostFxPass& effect = scene.postfx[j];
            store(effect.precompiled, effect.unresolvedPrecompiled);
            const std::string effectStem = ShaderFileStem(effect, "postfx_" + std::to_string(j + 1));
            writer.Write("Post effect '" + effect.name + "' of scene '" + scene.name + "'", effect.code,
                         effect.codePath, effect.codeUnread,
                         effectFolder / PathFromUtf8(sceneStem + "_" + effectStem + ".hlsl"));
        }
        // Compute effects keep their code inline in project.json.
    }
    for (TrackEntry& entry : project.track.rows) {
        entry.transPath = TransitionPathFor(entry.transStem);
    }

    for (const std::string& note : writer.notes) {
        AppendConsoleLine(note);
    }
    std::vector<std::string> problems = writer.failures;
    std::string error;
    if (!Serializer::SaveProject(project, targetText, &error)) {
        problems.insert(problems.begin(), "The project file '" + targetText + "' was not written: " + error);
    }
    if (!problems.empty()) {
        ReportSaveFailure(problems);
        return false;
    }
    AppendConsoleLine("[save] Saved " + targetText);
    return true;
}

void QuorvalinIDE::ReportSaveFailure(const std::vector<std::string>& problems) {
    std::string text = "The project was not saved completely.";
    for (const std::string& problem : problems) {
        text += "\n" + problem;
        AppendConsoleLine("[save] Error: " + problem);
    }
    platform::ShowMessageBox("Save Error", text, platform::MessageBoxIcon::Error);
}

// [SECTION] Export ----------------------------------------------------------------------

void QuorvalinIDE::ExportRuntimePackage() {
    platform::FileDialog dialog;
    dialog.filterName = "Executable (*.exe)";
    dialog.filterPattern = "*.exe";
    dialog.allFilesFilter = true;
    dialog.defaultExtension = "exe";
    dialog.initialName = identity.currentProjectPath.empty()
                             ? std::string("MyDemo")
                             : PathToUtf8(PathFromUtf8(identity.currentProjectPath).stem());
    const std::optional<std::string> chosen = platform::SaveFileDialog(identity.window, dialog);
    if (!chosen) {
        return;
    }
    ExportRequest request;
    request.appRoot = identity.applicationRoot;
    request.outputPath = *chosen;
    request.project = ProjectFromContent();
    request.project.demoTitle.clear();
    request.project.demoAuthor.clear();
    request.project.demoDescription.clear();
    const ExportResult result = ExportProjectWithPlayer(request);
    platform::ShowMessageBox(result.success ? "Export Complete" : "Export Error", result.message,
                             result.success ? platform::MessageBoxIcon::Information
                                            : platform::MessageBoxIcon::Error);
}

// [SECTION] Import ----------------------------------------------------------------------

std::string QuorvalinIDE::ImportAssetIntoProject(const std::string& source) {
    if (source.empty() || identity.currentProjectPath.empty() || !EnsureProjectLayout()) {
        return source;
    }
    std::error_code error;
    fs::path file = PathFromUtf8(source).lexically_normal();
    if (!file.is_absolute()) {
        file = fs::absolute(file, error).lexically_normal();
        if (error) {
            return source;
        }
    }
    const fs::path assets = PathFromUtf8(identity.currentProjectPath).parent_path() / "assets";
    fs::path copy = assets / file.filename();
    if (copy.lexically_normal() == file) {
        return PathToUtf8(copy.lexically_normal());
    }
    for (int k = 2; SomethingAt(copy).value_or(false); ++k) {
        copy = assets / PathFromUtf8(PathToUtf8(file.stem()) + "_" + std::to_string(k) +
                                     PathToUtf8(file.extension()));
    }
    if (!fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error) || error) {
        return source;
    }
    return PathToUtf8(copy.lexically_normal());
}

}  // namespace Quorvalin
