// BuildWidgets.h: the pieces the Build Settings window draws with: its
// status colours, its icon button, section headings and muted notes, the
// shell-open and prerequisites-copy helpers. UI thread only.
#pragma once

#include "build/BuildPrerequisites.h"
#include "editor/shell/ThemeColors.h"

#include <imgui.h>

#include <cstdint>
#include <string>

namespace Quorvalin {

inline const ImVec4 BuildErrorColor{0.95f, 0.35f, 0.35f, 1.0f};
inline const ImVec4 BuildInfoColor{0.35f, 0.72f, 0.95f, 1.0f};
inline const ImVec4 BuildSuccessColor{0.2f, 0.85f, 0.4f, 1.0f};
inline const ImVec4 BuildWarningColor{0.95f, 0.7f, 0.25f, 1.0f};

// The window's button: identity "##" + id; a width of 0 takes the item
// width, a negative one fills to the right edge less that amount, a height
// of 0 or less takes the frame height, and the width grows to
// fit the glyph, the label and 2.5 frame paddings. The glyph takes the
// theme's ButtonIconColor, the label its ButtonLabelColor. True when clicked.
// Records its place under `id` (PanelItemPlaces.h).
bool BuildIconButton(const char* id, std::uint32_t glyph, const char* label, const char* tooltip, ImVec2 size,
                     const ThemeColors& theme);

// Opens a file, folder or web address with its associated program; the
// outcome is not checked.
void OpenInShell(const std::string& target);

void CopyBuildPrerequisites(const BuildPrerequisites& source, BuildPrerequisites& destination);

// A section heading: the text on a separator line.
void BuildSectionHeading(const char* text);
// A note in the disabled-text colour; `wrapped` wraps it at the window's edge.
void MutedNote(const char* text, bool wrapped = true);
// A text in `color` wrapped at the window's edge.
void ColoredWrapped(const ImVec4& color, const char* text);

}  // namespace Quorvalin
