// ThemeEditor.h: the theme editor's data and actions apart from its drawing:
// the colour and scale groups it shows, the stored form of a chosen
// background image, and what "Save Theme", "Reset to Default" and
// "Browse..." do to the IDE's theme state.
#pragma once

#include "editor/shell/ThemeColors.h"

#include <string>
#include <vector>

namespace Quorvalin {

class QuorvalinIDE;

struct ThemeColorEditor {
    const char* label;  // visible text, "##", then the field's name
    ThemeColor ThemeColors::*field;
};
struct ThemeColorGroup {
    const char* title;
    std::vector<ThemeColorEditor> editors;
};
struct ThemeScaleSlider {
    const char* label;
    float ThemeColors::*field;
};
struct ThemeScaleGroup {
    const char* title;
    std::vector<ThemeScaleSlider> sliders;
};

const std::vector<ThemeColorGroup>& ThemeColorGroups();  // six groups, 39 colours
const std::vector<ThemeScaleGroup>& ThemeScaleGroups();  // four groups, 7 scales

// What a background image chosen in the file dialog is stored as: relative to
// the application root with '/' when it lies inside it (both made canonical
// as far as they exist), otherwise the absolute path with the platform's
// separators. UTF-8 in and out.
std::string StoredBackgroundPath(const std::string& chosen, const std::string& applicationRoot);

// "Save Theme": nothing for an empty name; otherwise the active colours are
// stored under the name, which becomes the active theme, and saved.
void SaveEditedTheme(QuorvalinIDE& ide, const std::string& name);
// "Reset to Default": the colours of the "Voltwave" entry (defaults without
// it), applied and saved; the name buffer keeps its text.
void ResetThemeToDefault(QuorvalinIDE& ide);
// "Browse...": the open dialog for an image; a cancel changes nothing.
void BrowseForBackgroundImage(QuorvalinIDE& ide);

}  // namespace Quorvalin
