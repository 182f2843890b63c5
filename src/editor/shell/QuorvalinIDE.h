// QuorvalinIDE.h: the IDE object: the open project's content, the editor
// mode, transport, code editors, interface system, borrowed GPU objects,
// theme, console, build settings and the state of every window.
//
// Each field group is a small record declared by the subsystem that owns it.
// Methods are defined in the folder of the subsystem that specifies them,
// one file per concern (the file is named beside each block below).
#pragma once

#include "editor/buildui/BuildUiState.h"
#include "editor/shadereditor/ShaderEditorState.h"
#include "editor/shell/AdapterSwitch.h"
#include "editor/shell/AboutWindow.h"
#include "editor/shell/IdeShellState.h"
#include "editor/shell/ThemeColors.h"
#include "editor/shell/TutorialsWindow.h"
#include "editor/snippets/SnippetState.h"
#include "editor/workbench/WorkbenchState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvalin {

class QuorvalinIDE {
public:
    // [SECTION] Life (shell/QuorvalinIDE.cpp, shell/IdeInterfaceSystem.cpp) --------
    QuorvalinIDE();
    ~QuorvalinIDE();
    QuorvalinIDE(const QuorvalinIDE&) = delete;
    QuorvalinIDE& operator=(const QuorvalinIDE&) = delete;

    bool InitializeUi(HWND window, GpuDevice* device, SwapChain* swapChain);
    void ShutdownUi();
    void LoadAppIconTexture();
    // Holds a GPU object released during a frame until RenderFrame has waited
    // for the GPU (the frame's command list may still use it).
    void DeferRelease(ComRef<ID3D12Pageable> object);
    void FlushDeferredReleases();

    // [SECTION] Frame and render step (shell/InterfaceFrame.cpp, shell/RecordFrame.cpp)
    void DrawFrame();
    void EndUiFrame();
    void RecordUiAndPreview(ID3D12GraphicsCommandList* list);
    void AppendConsoleLine(const std::string& text);
    void PollBuildCompletion();
    void SelectScene(int index);
    void SelectPostEffect();
    void SelectComputeEffect();
    void PushCodeFont();
    void PopCodeFont();
    float NumericFieldWidth(float width);
    // Dock layout and mode panels (shell/DockLayout.cpp).
    void BuildDefaultDockLayout(int mode);
    void DrawModeLayout();
    void DrawDemoLayout();
    void DrawSceneLayout();
    void DrawPostFxLayout();
    void SetFrameDelta(float seconds) { frameDelta_ = seconds; }
    // The menu font's own size, or the current font's without one.
    float MenuFontSize() const;

    // [SECTION] Menu and title bar (shell/MainMenu.cpp) ----------------------------
    void DrawMainMenuBar();
    void DrawTitleBar();  // shell/TitleBar.cpp
    // Where the menu bar last put the VSync checkbox (screen x).
    float VsyncCheckboxX() const { return vsyncCheckboxX_; }

    // [SECTION] Workspace (shell/Workspace.cpp) -------------------------------------
    void ResolveWorkspaceFolder();
    void EnsureWorkspaceFolders();
    void ChooseWorkspaceFolder();
    std::string GetProjectDisplayName() const;

    // [SECTION] Settings (shell/BuildSettingsFile.cpp) -------------------------------
    void LoadBuildSettings();
    void SaveBuildSettings();
    void LoadUserSettings();
    void SaveUserSettings();

    // [SECTION] Themes (shell/ThemeList.cpp; shell/ThemeStyle.cpp applies them) ------
    bool UpsertTheme(const std::string& name, const ThemeColors& colors);
    void LoadThemes();
    void SaveThemes();
    void InitStyle();
    void ApplyTheme();
    void ApplyEditorOpacity();
    void DrawThemeEditor();           // shell/ThemeEditor.cpp
    void LoadThemeBackgroundImage();  // shell/ThemeBackground.cpp
    void DrawThemeBackground();

    // [SECTION] About and tutorials (shell/AboutWindow.cpp, shell/TutorialsWindow.cpp)
    void DrawAboutWindow();
    void RenderAboutLogo(ID3D12GraphicsCommandList* list);
    void BuildAboutLogoScene(std::uint32_t width, std::uint32_t height);
    void ScanTutorials();
    void OpenTutorial();  // the "Tuts" menu, inside the main menu bar
    void ChooseTutorialPage(const TutorialFolder& folder, const TutorialPage& page);
    void DrawTutorialsWindow();
    void DrawTutorialExample(int index, const std::string& code);
    void CreateSceneFromTutorialExample();  // "Create" in the create-scene popup
    void RenderTutorialPreview(ID3D12GraphicsCommandList* list);

    // [SECTION] Adapter switch (shell/AdapterSwitch.cpp) -----------------------------
    void DrawDeviceMenu();
    ProjectStateSnapshot CaptureProjectState() const;
    void RestoreProjectState(const ProjectStateSnapshot& snapshot);

    // [SECTION] Project actions (shell/ProjectActions.cpp, shell/DefaultProject.cpp) --
    void NewProject();  // File > New: resets the content, then NewProjectFolder
    void NewProjectFolder(const std::string& title);
    void OpenProject();
    void SaveCurrentProject();
    void SaveProjectAs();
    void ExportRuntimePackage();
    std::string ImportAssetIntoProject(const std::string& file);
    bool EnsureProjectLayout();
    void AddDefaultScene();
    void InitDefaultTrack();

    // [SECTION] Code editors and snippets (subsystem 4) -------------------------------
    void ConfigureCodeEditors();  // shadereditor/ShaderEditorPanel.cpp
    // The snippet library and its panel (snippets/SnippetsPanel.cpp): saving
    // returns whether every folder file was written; insertion puts code at
    // the Shader Editor's cursor as one undo step and writes it back.
    void LoadSnippets();
    bool SaveSnippets();
    void DrawSnippets();
    void InsertSnippet(const std::string& code);
    // The Shader Editor and Diagnostics windows (shadereditor/ShaderEditorPanel.cpp,
    // DiagnosticsPanel.cpp, FindReplaceBar.cpp, EditorStyleControls.cpp).
    void DrawShaderEditor();
    void DrawShaderCodeEditor(bool focused, bool keyboardOff);
    void DrawAvailableUniforms();
    void DrawCompiledSize();
    void DrawDiagnostics();
    void DrawFindReplaceBar();
    void DrawEditorStyleControls();
    ImFont* CodeFontForStep(int step) const;
    // The item the Shader Editor edits, and making `text` its code and the
    // editor text (needs-compile set). The status becomes Dirty when `dirty`
    // is set or the text differs from the last compiled text.
    EditedItem EditedShaderItem();
    void ApplyEditedText(const std::string& text, bool dirty);
    // The Compile action (shadereditor/ShaderEditorCompile.cpp).
    void CompileEditedItem();
    bool CompileEditedComputeEffect(ComputeEffect& effect, std::vector<EditorDiagnostic>& messages);

    // [SECTION] Workbench (subsystem 5) -----------------------------------------------
    TrackEntry& GetOrCreateTrackEntry(int row);
    // Track playback (workbench/TrackPlaybackIde.cpp): seeks rebuild the
    // demo's state at a row; transitions start and clear; the position resets.
    void SeekToRow(int row);
    void SeekByBeats(double deltaBeats);
    void BeginTransition(int startRow, double durationBeats, int toScene, float toOffset, double toStartBeat,
                         const std::string& stem);
    void ClearTransition(bool clearScene);
    void ResetTransportPosition();
    // The playlist's header and cells (workbench/PlaylistWindow.cpp). A cell
    // gets its row's entry (null when none; an edit replaces it with the
    // entry it creates) and sets `focusedRow` when one of its widgets has the
    // keyboard focus.
    void DrawTrackerHeader(float stepperSize);
    void DrawTrackerBarBeatCell(int row, TrackEntry*& entry, int& focusedRow);
    void DrawTrackerSceneCell(int row, TrackEntry*& entry, int& focusedRow, const std::vector<std::string>& items,
                              float stepperSize);
    void DrawTrackerTransitionCell(int row, TrackEntry*& entry, int& focusedRow,
                                   const std::vector<std::string>& items, const std::vector<std::string>& stems,
                                   float stepperSize);
    void DrawTrackerMusicCell(int row, TrackEntry*& entry, int& focusedRow);
    void DrawTrackerOneShotCell(int row, TrackEntry*& entry, int& focusedRow);
    std::vector<std::string> BuildSceneComboItems() const;
    bool CompileScene(int sceneIndex);
    bool CompilePostFxPass(PostFxPass& pass, std::vector<std::string>& errors);
    bool CompileComputeEffect(ComputeEffect& effect);
    void ResizePreviewTarget(std::uint32_t width, std::uint32_t height);
    void EnsureSceneTarget(int sceneIndex, std::uint32_t width, std::uint32_t height);
    void RenderScenePass(ID3D12GraphicsCommandList* list, int sceneIndex, int width, int height, double seconds);
    ChannelDeclarations CompiledChannels(const Scene& scene) const;
    ID3D12Resource* RenderSceneWithEffects(ID3D12GraphicsCommandList* list, int sceneIndex, int width, int height,
                                           double seconds);
    void EnsureScenePostTargets(Scene& scene, std::uint32_t width, std::uint32_t height);
    void EnsurePostFxHistory(PostFxPass& pass, std::uint32_t width, std::uint32_t height);
    void EnsureSharedPostTargets(std::uint32_t width, std::uint32_t height);
    void WritePostFxDescriptorTable(ID3D12DescriptorHeap* heap, ID3D12Resource* input, const PostFxPass& pass,
                                    UINT first);
    void EnsureComputeHistory(ComputeEffect& effect, std::uint32_t width, std::uint32_t height);
    void BindSceneChannels(int sceneIndex, Scene& scene);
    ID3D12Resource* ApplyComputeChain(ID3D12GraphicsCommandList* list, int sceneIndex,
                                      std::vector<ComputeEffect>& effects, ID3D12Resource* input,
                                      std::uint32_t width, std::uint32_t height, double seconds);
    ID3D12Resource* ApplyPostFxChain(ID3D12GraphicsCommandList* list, Scene& owner, std::vector<PostFxPass>& chain,
                                     ID3D12Resource* input, std::uint32_t width, std::uint32_t height,
                                     double seconds, bool sharedTargets);
    void UpdatePlayback(double clockSeconds, float deltaSeconds);
    void StopMusic();
    void StepPreviewExport();
    bool RenderPreviewFrame(ID3D12GraphicsCommandList* list);
    void CaptureExportReadback(ID3D12GraphicsCommandList* list);
    // The preview video export (workbench/PreviewExport.cpp, workbench/ExportVideoTab.cpp).
    void DrawExportVideoTab();
    bool StartPreviewExport(const std::string& outputPath, std::uint32_t width, std::uint32_t height,
                            std::uint32_t framesPerSecond);
    bool WritePpmFrame();
    void FinishPreviewExport();
    bool EncodeFramesWithFfmpeg(const std::string& inputPattern, const std::string& outputPath,
                                std::uint32_t framesPerSecond, std::string& message);
    void ResetPreviewExport(bool restoreTransport);
    // The ubershader viewer (workbench/UbershaderViewer.cpp).
    void OpenUbershaderViewer();
    void DrawUbershaderViewer();
    void DrawTransportWindow();
    void DrawPreviewFullscreen();
    void DrawPreviewWindow();
    void DrawDemoMetadata();
    void DrawPlaylist();
    void DrawAudioLibrary();
    void DrawSceneLibrary();
    void DrawRuntimeLog();
    void DrawPostStack();
    void DrawTexturesAndChannels();
    void DrawPaletteGenerator();
    void DrawFxPanels();
    void DrawFxLibrary();  // workbench/FxPanels.cpp
    void DrawFxSource();
    void DrawFxChain();
    // The open-file dialog of a file binding (workbench/TexturesChannelsPanel.cpp).
    void BrowseChannelTexture(ChannelBinding& binding);
    // Textures (workbench/TextureUpload.cpp).
    void CreateTextureFromPixels(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                 std::int32_t bytesPerPixel, ComRef<ID3D12Resource>& texture);
    bool LoadTextureFromFile(const std::string& path, ComRef<ID3D12Resource>& texture);
    void CreateDefaultChannelTextures();

    // [SECTION] Build windows (subsystem 6) -------------------------------------------
    void ShowBuildSettingsWindow();

    // [SECTION] Fields, in memory order ------------------------------------------------
    IdeInterfaceSystem ui;                  // 1
    IdeFonts fonts;                         // 2
    EditorViewState view;                   // 3
    TransportState transport;               // 4
    EditorState editorState;                // 5
    IdeGpuObjects gpu;                      // 6
    ProjectContent content;                 // 7
    CodeEditors editors;                    // 8
    TransitionState transition;             // 9 (with its pipeline state)
    float titleBarHeight = 0.0f;            // 10
    SceneRenderStack renderStack;           // 11
    std::function<void(int)> onAdapterSwitch;  // 12
    ProjectIdentity identity;               // 13
    PostFxDrafts postFxDrafts;              // 14
    PreviewFlags previewFlags;              // 15
    ThemeState theme;                       // 16
    SharedPostTargets sharedPost;           // 17
    ConsoleState console;                   // 18
    BuildUiState build;                     // 19
    AboutState about;                       // 20
    SnippetLibraryState snippets;           // 21
    PaletteGeneratorState palette;          // 22
    UbershaderViewerState ubershader;       // 23
    TutorialState tutorials;                // 24
    CompiledSizeReadout compiledSize;       // 25
    VideoExportState videoExport;           // 26
    std::vector<ComRef<ID3D12Pageable>> deferredReleases;
    SceneDeclarations sceneDeclarations;    // channel shapes each live scene pipeline was compiled with
    ShaderEditorView shaderEditorView;  // what the Shader Editor's code view last saw

private:
    void HandleShortcuts();
    void RecordKeyHistory();
    void DrawStatsAndFlash();
    // Project actions' steps (shell/ProjectActions.cpp).
    Project ProjectFromContent() const;
    bool WriteProjectFiles(const std::string& target);
    void ReportSaveFailure(const std::vector<std::string>& problems);
    void ClearWorkingCopies();

    void SaveAndRelease();  // the four steps ShutdownUi and the destructor share
    float frameDelta_ = 1.0f / 60.0f;
    float vsyncCheckboxX_ = 0.0f;
};

// Replaces the alpha of the editor's background colour (palette slot 12) with
// `alpha`, saturated to [0, 1]; the other slots are left alone.
void SetEditorBackgroundAlpha(float alpha, CodeEditor& editor);

// The application root: the folder of `executable`, or `currentFolder` when
// the path is empty or 260 characters or longer.
std::string ApplicationRootFor(const std::string& executable, const std::string& currentFolder);

// A stored path resolved against the primary base (when the file exists
// there) or the fallback base, in lexically normal form; absolute paths stay.
void ResolveStoredPath(const std::pair<std::string, std::string>& bases, std::string& path);

}  // namespace Quorvalin
