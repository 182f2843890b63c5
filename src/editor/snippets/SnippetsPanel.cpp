// SnippetsPanel.cpp: the IDE object's snippet methods (load, save, insert at
// the Shader Editor's cursor) and the "Scene: Snippets" window: folder and
// snippet choice, add, rename and delete, the read-only code view and the
// modal "Snippet Editor". The changes themselves are SnippetLibrary's; this
// file draws and dispatches.
#include "editor/shell/QuorvalinIDE.h"
#include "editor/shell/TextFields.h"

#include "core/PathText.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/UiSettingsFile.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/snippets/SnippetInsertion.h"
#include "editor/snippets/SnippetLibrary.h"
#include "platform/ImGuiCompat.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <string>

namespace Quorvalin {

namespace {

constexpr const char* kEditorPopup = "Snippet Editor";

// A label, then on the same line the next widget filling the line.
void Label(const char* text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-FLT_MIN);
}

void Muted(const char* text) { ImGui::TextDisabled("%s", text); }

}  // namespace

// The panel's icon button: `font` pushed at `pixels` when both are set.
bool SnippetPanelIconButton(ImFont* font, float pixels, const char* id, unsigned glyph, const char* label,
                            const char* tooltip, ImVec2 size) {
    const bool push = font != nullptr && pixels > 0.0f;
    if (push) {
        ImGuiCompat::PushFontAtSize(font, pixels);
    }
    const bool pressed = PanelIconButton(id, glyph, label, tooltip, size);
    RecordPanelItem(id);
    if (push) {
        ImGui::PopFont();
    }
    return pressed;
}

namespace {

// Every button of the panel: the panel-button font at the smallest code
// font's size.
bool SnippetButton(const QuorvalinIDE& ide, const char* id, unsigned glyph, const char* label,
                   const char* tooltip, float width) {
    const ImFont* smallest = ide.fonts.codeBySize[0];
    const float pixels = smallest != nullptr ? ImGuiCompat::FontOwnSize(smallest) : 0.0f;
    return SnippetPanelIconButton(ide.fonts.interfaceFont, pixels, id, glyph, label, tooltip, ImVec2(width, 0.0f));
}

void DrawSnippetEditorModal(QuorvalinIDE& ide, ImFont* codeFont);

}  // namespace

// [SECTION] Library methods of the IDE object ---------------------------------------

void QuorvalinIDE::LoadSnippets() {
    LoadSnippetLibrary(snippets, SnippetLibraryRoots{identity.workspaceFolder,
                                                     PathToUtf8(GetUserSettingsFolder(identity.applicationRoot)),
                                                     identity.applicationRoot});
}

bool QuorvalinIDE::SaveSnippets() { return SaveSnippetLibrary(snippets); }

void QuorvalinIDE::InsertSnippet(const std::string& code) {
    if (!InsertCodeAtCursor(editors.shader, code)) {
        return;
    }
    ApplyEditedText(editors.shader.GetText(), true);
}

// [SECTION] The panel -----------------------------------------------------------------

void QuorvalinIDE::DrawSnippets() {
    ImGui::Begin("Scene: Snippets");
    ImGui::TextUnformatted("Reusable Snippets");
    ImGui::Separator();
    if (!snippets.saveFailure.empty()) {
        ImGui::TextDisabled("Could not save %s", snippets.saveFailure.c_str());
    }

    // Folders.
    if (snippets.snippetFolders.empty()) {
        AddDefaultSnippetFolder(snippets);
    }
    const int folderCount = static_cast<int>(snippets.snippetFolders.size());
    if (snippets.selectedSnippetFolder < 0 || snippets.selectedSnippetFolder >= folderCount) {
        snippets.selectedSnippetFolder = 0;
    }
    Label("Folder");
    if (ImGui::BeginCombo("##SnippetFolder", SelectedSnippetFolder(snippets)->name.c_str())) {
        for (int i = 0; i < folderCount; ++i) {
            ImGui::PushID(i);
            const bool selected = i == snippets.selectedSnippetFolder;
            if (ImGui::Selectable(snippets.snippetFolders[static_cast<std::size_t>(i)].name.c_str(), selected)) {
                snippets.selectedSnippetFolder = i;
            }
            if (selected) {
                ImGui::SetItemDefaultFocus();
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (snippets.folderNameFieldFolder != snippets.selectedSnippetFolder) {
        snippets.folderNameFieldFolder = snippets.selectedSnippetFolder;
        SetTextField(snippets.folderNameField, SelectedSnippetFolder(snippets)->name);
    }
    Label("Folder Name");
    ImGui::InputText("##SnippetFolderName", snippets.folderNameField.data(), snippets.folderNameField.size());
    RecordPanelItem("SnippetFolderName");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        std::string name = TextFieldText(snippets.folderNameField);
        RenameSnippetFolder(snippets, snippets.selectedSnippetFolder, name);
        SetTextField(snippets.folderNameField, SelectedSnippetFolder(snippets)->name);
    }

    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputText("##NewSnippetFolder", snippets.newFolderField.data(), snippets.newFolderField.size());
    RecordPanelItem("NewSnippetFolder");
    if (SnippetButton(*this, "SnippetAddFolder", kIconAdd, "Add Folder", "Add folder", 140.0f)) {
        AddSnippetFolder(snippets, TextFieldText(snippets.newFolderField));
        snippets.newFolderField[0] = '\0';
    }
    ImGui::SameLine();
    if (SnippetButton(*this, "SnippetDeleteFolder", kIconDelete, "Delete Folder", "Delete folder", 160.0f)) {
        DeleteSelectedSnippetFolder(snippets);
    }
    SnippetFolder& folder = *SelectedSnippetFolder(snippets);

    // New snippet.
    ImGui::Separator();
    if (ImGui::BeginTable("SnippetCreateActions", 1)) {
        ImGui::TableNextColumn();
        if (SnippetButton(*this, "SnippetAddEmpty", kIconAddFile, "Add Empty", "Add empty snippet",
                          ImGui::GetContentRegionAvail().x)) {
            AddEmptySnippet(snippets);
            editors.snippet.SetText(snippets.snippetEditText);
            SetTextField(snippets.snippetNameField, SelectedSnippet(snippets)->name);
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    if (folder.snippets.empty()) {
        Muted("No snippets yet.");
        Muted("Create one with Add Empty.");
        ImGui::End();
        return;
    }

    // The selected snippet.
    const int snippetCount = static_cast<int>(folder.snippets.size());
    if (snippets.selectedSnippet < 0 || snippets.selectedSnippet >= snippetCount) {
        snippets.selectedSnippet = 0;
    }
    Label("Snippet");
    if (ImGui::BeginCombo("##SnippetSelector", SelectedSnippet(snippets)->name.c_str())) {
        for (int i = 0; i < snippetCount; ++i) {
            ImGui::PushID(i);
            const bool selected = i == snippets.selectedSnippet;
            if (ImGui::Selectable(folder.snippets[static_cast<std::size_t>(i)].name.c_str(), selected)) {
                snippets.selectedSnippet = i;
            }
            if (selected) {
                ImGui::SetItemDefaultFocus();
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (snippets.snippetEditFolder != snippets.selectedSnippetFolder ||
        snippets.snippetEditIndex != snippets.selectedSnippet) {
        // Another snippet came to the selected position: show it afresh.
        snippets.snippetEditFolder = snippets.selectedSnippetFolder;
        snippets.snippetEditIndex = snippets.selectedSnippet;
        snippets.snippetEditText = SelectedSnippet(snippets)->code;
        snippets.snippetEditDirty = false;
        editors.snippet.SetText(snippets.snippetEditText);
        SetTextField(snippets.snippetNameField, SelectedSnippet(snippets)->name);
        SetTextField(snippets.folderNameField, folder.name);
    }
    Label("Snippet Name");
    ImGui::InputText("##SnippetName", snippets.snippetNameField.data(), snippets.snippetNameField.size());
    RecordPanelItem("SnippetName");
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        std::string name = TextFieldText(snippets.snippetNameField);
        RenameSelectedSnippet(snippets, name);
        SetTextField(snippets.snippetNameField, name);
    }

    if (ImGui::BeginTable("SnippetActions", 2, ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextColumn();
        if (SnippetButton(*this, "SnippetInsert", kIconInsert, "Insert", "Insert at cursor",
                          ImGui::GetContentRegionAvail().x)) {
            InsertSnippet(SelectedSnippet(snippets)->code);  // the saved code, not the working text
        }
        ImGui::TableNextColumn();
        const bool remove = SnippetButton(*this, "SnippetDelete", kIconDelete, "Delete", "Delete snippet",
                                          ImGui::GetContentRegionAvail().x);
        ImGui::EndTable();
        if (remove) {
            DeleteSelectedSnippet(snippets);
            ImGui::End();
            return;
        }
    }

    // The code: a read-only view, or the modal editor.
    ImGui::Separator();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Snippet Code");
    ImGui::SameLine();
    const bool locked = snippets.snippetEditorLocked;
    if (SnippetButton(*this, "SnippetEditMode", locked ? kIconUnlock : kIconLock,
                      locked ? "Edit / Unlock" : "Relock",
                      locked ? "Open snippet editor" : "Lock and close editor", 120.0f)) {
        if (locked) {
            snippets.snippetEditorLocked = false;
            snippets.snippetEditText = SelectedSnippet(snippets)->code;
            editors.snippet.SetText(snippets.snippetEditText);
            snippets.snippetEditDirty = false;
            ImGui::OpenPopup(kEditorPopup);
        } else {
            snippets.snippetEditorLocked = true;
        }
    }
    ImGui::SameLine();
    Muted(snippets.snippetEditorLocked ? "Locked" : "Editing in popup");

    ImFont* codeFont = CodeFontForStep(-1);  // one step below the Shader Editor's
    if (snippets.snippetEditorLocked) {
        editors.snippet.SetReadOnly(true);
        editors.snippet.SetHandleKeyboardInput(true);
        editors.snippet.SetHandleMouseInput(true);
        const ImVec2 space = ImGui::GetContentRegionAvail();
        ImGuiCompat::PushFontAtOwnSize(codeFont);
        editors.snippet.Render("##SnippetCodeEditor", ImVec2(space.x, std::max(space.y, 180.0f)), true);
        ImGui::PopFont();
        ImGui::End();
        return;
    }
    DrawSnippetEditorModal(*this, codeFont);
    ImGui::End();
}

namespace {

void DrawSnippetEditorModal(QuorvalinIDE& ide, ImFont* codeFont) {
    SnippetLibraryState& snippets = ide.snippets;
    CodeEditor& editor = ide.editors.snippet;
    if (!ImGui::IsPopupOpen(kEditorPopup)) {
        ImGui::OpenPopup(kEditorPopup);
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x * 0.72f, viewport->Size.y * 0.72f), ImGuiCond_Appearing);
    bool open = true;
    if (ImGui::BeginPopupModal(kEditorPopup, &open, ImGuiWindowFlags_NoSavedSettings)) {
        Snippet* snippet = SelectedSnippet(snippets);
        ImGui::TextUnformatted(snippet != nullptr ? snippet->name.c_str() : "");
        ImGui::Separator();

        editor.SetReadOnly(false);
        const ImVec2 space = ImGui::GetContentRegionAvail();
        const float height = std::max(space.y - 2.5f * ImGui::GetFrameHeightWithSpacing(), 240.0f);
        if (ImGui::IsWindowAppearing()) {
            ImGui::SetNextWindowFocus();
        }
        ImGuiCompat::PushFontAtOwnSize(codeFont);
        editor.Render("##SnippetCodePopupEditor", ImVec2(space.x, height), true);
        ImGui::PopFont();
        if (editor.IsTextChanged()) {
            snippets.snippetEditText = editor.GetText();
            snippets.snippetEditDirty = snippet == nullptr || snippets.snippetEditText != snippet->code;
        }

        if (SnippetButton(ide, "SnippetSaveDraftPopup", kIconSave, "Save Edits", "Save snippet edits", 130.0f) &&
            snippet != nullptr) {
            snippet->code = snippets.snippetEditText;
            snippets.snippetEditDirty = false;
            ide.SaveSnippets();
        }
        ImGui::SameLine();
        if (SnippetButton(ide, "SnippetRevertDraftPopup", kIconRefresh, "Revert", "Revert unsaved edits", 120.0f) &&
            snippet != nullptr) {
            snippets.snippetEditText = snippet->code;
            editor.SetText(snippets.snippetEditText);
            snippets.snippetEditDirty = false;
        }
        ImGui::SameLine();
        if (SnippetButton(ide, "SnippetCloseDraftPopup", kIconClose, "Done", "Close editor", 100.0f)) {
            snippets.snippetEditorLocked = true;
            ImGui::CloseCurrentPopup();
        }
        if (snippets.snippetEditDirty) {
            Muted("Unsaved snippet edits");
        }
        ImGui::EndPopup();
    }
    if (!open) {
        snippets.snippetEditorLocked = true;  // closed by its title-bar control
    }
}

}  // namespace

}  // namespace Quorvalin
