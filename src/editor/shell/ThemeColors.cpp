// ThemeColors.cpp: the built-in themes and the JSON form of a theme.
#include "editor/shell/ThemeColors.h"

#include <algorithm>
#include <utility>

namespace {

using Json = nlohmann::json;

// A table row pairing a JSON key with the ThemeColors colour member it maps to. ReadThemeColors
// and WriteThemeColors both walk this one table, so the keys the writer emits are exactly the keys
// the reader looks for.
struct ColorField {
    const char* name;
    ThemeColor ThemeColors::*member;
};

// The macro stringizes the member name, so each JSON key is spelled exactly like its member.
// Renaming a member therefore renames its stored key, and a file written earlier would leave that
// colour at whatever value it already had.
#define QV_COLOR(name) ColorField{#name, &ThemeColors::name}
constexpr ColorField kColorFields[] = {
    QV_COLOR(LinesAccentColorDim), QV_COLOR(ControlBackground), QV_COLOR(ControlFontColor),
    QV_COLOR(IconColor), QV_COLOR(ButtonIconColor), QV_COLOR(ButtonLabelColor),
    QV_COLOR(ButtonBackgroundColor), QV_COLOR(PanelBackground), QV_COLOR(WindowBackground),
    QV_COLOR(TrackerHeadingBackground), QV_COLOR(TrackerHeadingFontColor),
    QV_COLOR(TrackerAccentBeatBackground), QV_COLOR(TrackerAccentBeatFontColor),
    QV_COLOR(TrackerBeatBackground), QV_COLOR(TrackerBeatFontColor), QV_COLOR(LabelFontColor),
    QV_COLOR(PanelTitleFontColor), QV_COLOR(PanelTitleBackground), QV_COLOR(ActiveTabFontColor),
    QV_COLOR(ActiveTabBackground), QV_COLOR(PassiveTabFontColor), QV_COLOR(PassiveTabBackground),
    QV_COLOR(ActivePanelTitleColor), QV_COLOR(ActivePanelBackground), QV_COLOR(PassivePanelTitleColor),
    QV_COLOR(PassivePanelBackground), QV_COLOR(LogoFontColor), QV_COLOR(ConsoleFontColor),
    QV_COLOR(ConsoleBackground), QV_COLOR(StatusFontColor), QV_COLOR(PerfOverlayFontColor),
    QV_COLOR(PerfOverlayBackground), QV_COLOR(PerfOverlayBorder), QV_COLOR(PerfOverlayBarBackground),
    QV_COLOR(PerfOverlayBarBorder), QV_COLOR(PerfOverlayBarText), QV_COLOR(PerfOverlayVramOk),
    QV_COLOR(PerfOverlayVramWarn), QV_COLOR(PerfOverlayVramCritical),
};
#undef QV_COLOR
// Compilation fails if a row is added or dropped without updating this count, which equals the 39
// ThemeColor members of ThemeColors.
static_assert(std::size(kColorFields) == 39);

// Like ColorField, but for the float members, with an inclusive range that is applied only when
// reading; writing emits the stored value as it is.
struct NumberField {
    const char* name;
    float ThemeColors::*member;
    float low;
    float high;
};

// Font scales are clamped to [0.5, 2] and opacities to [0, 1]. For example, a stored
// ControlFontScale of 3 reads back as 2.
constexpr NumberField kNumberFields[] = {
    {"ControlFontScale", &ThemeColors::ControlFontScale, 0.5f, 2.0f},
    {"MenuFontScale", &ThemeColors::MenuFontScale, 0.5f, 2.0f},
    {"NumericFontScale", &ThemeColors::NumericFontScale, 0.5f, 2.0f},
    {"CodeFontScale", &ThemeColors::CodeFontScale, 0.5f, 2.0f},
    {"ConsoleFontScale", &ThemeColors::ConsoleFontScale, 0.5f, 2.0f},
    {"LogoFontScale", &ThemeColors::LogoFontScale, 0.5f, 2.0f},
    {"StatusFontScale", &ThemeColors::StatusFontScale, 0.5f, 2.0f},
    {"ControlOpacity", &ThemeColors::ControlOpacity, 0.0f, 1.0f},
    {"PanelOpacity", &ThemeColors::PanelOpacity, 0.0f, 1.0f},
    {"PanelHeadingOpacity", &ThemeColors::PanelHeadingOpacity, 0.0f, 1.0f},
};

// The fields one built-in theme changes; the rest keep the defaults.
struct ThemeRecipe {
    const char* name;
    ThemeColor lines, controlBackground, controlFont, icon;
    // A null pointer here, or in the other pointer fields, keeps the ThemeColors default for that
    // member. A null backgroundImage leaves BackgroundImage empty.
    const ThemeColor* buttonIcon;
    const ThemeColor* buttonLabel;
    ThemeColor buttonBackground, panelBackground, windowBackground, panelTitleBackground;
    const ThemeColor* activeTab;
    const ThemeColor* activePanelTitle;
    ThemeColor logo;
    float panelOpacity, panelHeadingOpacity;
    const char* backgroundImage;
};

// Colours that only some recipes set. kRecipes points at them, and they have static storage, so
// those pointers stay valid.
constexpr ThemeColor kDuneButtonIcon{0.97f, 0.84f, 0.51f, 1.00f};
constexpr ThemeColor kDuneButtonLabel{0.94f, 0.88f, 0.72f, 1.00f};
constexpr ThemeColor kNinjaButtonIcon{0.86f, 0.93f, 1.00f, 1.00f};
constexpr ThemeColor kPinkButtonIcon{1.00f, 0.66f, 0.92f, 1.00f};
constexpr ThemeColor kWarriorTab{0.14f, 0.40f, 0.23f, 1.00f};
constexpr ThemeColor kPinkTab{0.52f, 0.16f, 0.42f, 1.00f};
constexpr ThemeColor kGalaxyTab{0.20f, 0.30f, 0.62f, 1.00f};
constexpr ThemeColor kNinjaPanelTitle{0.23f, 0.25f, 0.31f, 1.00f};

// The initialisers are positional and must follow ThemeRecipe's member order, from name to
// backgroundImage. The row order is the order in which these themes follow "Voltwave" in
// BuiltInThemes, making seven themes in all.
const ThemeRecipe kRecipes[] = {
    {"DuneTracker", {0.46f, 0.36f, 0.23f, 0.75f}, {0.22f, 0.18f, 0.13f, 1.00f}, {0.96f, 0.90f, 0.76f, 1.00f},
     {0.92f, 0.75f, 0.43f, 1.00f}, &kDuneButtonIcon, &kDuneButtonLabel, {0.28f, 0.22f, 0.15f, 1.00f},
     {0.15f, 0.12f, 0.09f, 0.95f}, {0.11f, 0.09f, 0.07f, 1.00f}, {0.24f, 0.18f, 0.12f, 1.00f}, nullptr, nullptr,
     {0.93f, 0.77f, 0.45f, 1.00f}, 0.86f, 0.94f, nullptr},
    {"16BitWarrior", {0.22f, 0.77f, 0.42f, 0.75f}, {0.07f, 0.14f, 0.10f, 1.00f}, {0.74f, 1.00f, 0.70f, 1.00f},
     {0.37f, 1.00f, 0.58f, 1.00f}, nullptr, nullptr, {0.12f, 0.24f, 0.16f, 1.00f}, {0.04f, 0.11f, 0.07f, 0.95f},
     {0.03f, 0.08f, 0.05f, 1.00f}, {0.08f, 0.20f, 0.12f, 1.00f}, &kWarriorTab, nullptr,
     {0.44f, 1.00f, 0.65f, 1.00f}, 0.84f, 0.92f, nullptr},
    {"CodeNinja", {0.24f, 0.25f, 0.27f, 0.75f}, {0.09f, 0.10f, 0.11f, 1.00f}, {0.87f, 0.89f, 0.92f, 1.00f},
     {0.61f, 0.67f, 0.74f, 1.00f}, &kNinjaButtonIcon, nullptr, {0.14f, 0.15f, 0.17f, 1.00f},
     {0.07f, 0.08f, 0.10f, 0.95f}, {0.05f, 0.06f, 0.08f, 1.00f}, {0.11f, 0.12f, 0.15f, 1.00f}, nullptr,
     &kNinjaPanelTitle, {0.84f, 0.90f, 0.98f, 1.00f}, 0.88f, 0.95f, nullptr},
    {"PinkHack", {0.72f, 0.18f, 0.50f, 0.80f}, {0.20f, 0.07f, 0.16f, 1.00f}, {1.00f, 0.86f, 0.95f, 1.00f},
     {1.00f, 0.45f, 0.86f, 1.00f}, &kPinkButtonIcon, nullptr, {0.30f, 0.10f, 0.24f, 1.00f},
     {0.12f, 0.04f, 0.10f, 0.95f}, {0.09f, 0.03f, 0.08f, 1.00f}, {0.24f, 0.08f, 0.20f, 1.00f}, &kPinkTab, nullptr,
     {1.00f, 0.58f, 0.89f, 1.00f}, 0.84f, 0.93f, nullptr},
    {"Galaxy", {0.32f, 0.36f, 0.69f, 0.72f}, {0.08f, 0.09f, 0.21f, 1.00f}, {0.86f, 0.90f, 1.00f, 1.00f},
     {0.51f, 0.72f, 1.00f, 1.00f}, nullptr, nullptr, {0.12f, 0.13f, 0.29f, 1.00f}, {0.05f, 0.06f, 0.14f, 0.95f},
     {0.03f, 0.04f, 0.10f, 1.00f}, {0.10f, 0.12f, 0.30f, 1.00f}, &kGalaxyTab, nullptr,
     {0.69f, 0.82f, 1.00f, 1.00f}, 0.80f, 0.92f, "editor_assets/themes/galaxy_tile.ppm"},
    {"Fuzzle", {0.25f, 0.26f, 0.27f, 0.65f}, {0.10f, 0.10f, 0.10f, 1.00f}, {0.90f, 0.90f, 0.90f, 1.00f},
     {0.72f, 0.76f, 0.80f, 1.00f}, nullptr, nullptr, {0.14f, 0.14f, 0.14f, 1.00f}, {0.07f, 0.07f, 0.07f, 0.95f},
     {0.04f, 0.04f, 0.04f, 1.00f}, {0.12f, 0.12f, 0.12f, 1.00f}, nullptr, nullptr, {0.88f, 0.88f, 0.88f, 1.00f},
     0.78f, 0.90f, "editor_assets/themes/fuzzle_tile.ppm"},
};

}  // namespace

// The first theme, "Voltwave", is the defaults with two opacities changed. Each recipe then starts
// from a fresh default ThemeColors and overrides only its own fields.
std::vector<UiTheme> BuiltInThemes() {
    std::vector<UiTheme> themes;
    UiTheme voltwave{"Voltwave", ThemeColors{}};
    // These two values make Voltwave differ from a plain ThemeColors{}, whose opacities are 0.92
    // and 0.96.
    voltwave.colors.PanelOpacity = 0.90f;
    voltwave.colors.PanelHeadingOpacity = 0.95f;
    themes.push_back(voltwave);
    for (const ThemeRecipe& recipe : kRecipes) {
        // A new object is made on each pass, so a field that one recipe sets through a pointer
        // cannot carry over into the next recipe.
        ThemeColors c;
        c.LinesAccentColorDim = recipe.lines;
        c.ControlBackground = recipe.controlBackground;
        c.ControlFontColor = recipe.controlFont;
        c.IconColor = recipe.icon;
        if (recipe.buttonIcon != nullptr) c.ButtonIconColor = *recipe.buttonIcon;
        if (recipe.buttonLabel != nullptr) c.ButtonLabelColor = *recipe.buttonLabel;
        c.ButtonBackgroundColor = recipe.buttonBackground;
        c.PanelBackground = recipe.panelBackground;
        c.WindowBackground = recipe.windowBackground;
        c.PanelTitleBackground = recipe.panelTitleBackground;
        if (recipe.activeTab != nullptr) c.ActiveTabBackground = *recipe.activeTab;
        if (recipe.activePanelTitle != nullptr) c.ActivePanelTitleColor = *recipe.activePanelTitle;
        c.LogoFontColor = recipe.logo;
        c.PanelOpacity = recipe.panelOpacity;
        c.PanelHeadingOpacity = recipe.panelHeadingOpacity;
        // Only the Galaxy and Fuzzle rows give a path; the other themes keep the empty default.
        if (recipe.backgroundImage != nullptr) c.BackgroundImage = recipe.backgroundImage;
        themes.push_back(UiTheme{recipe.name, c});
    }
    return themes;
}

// Only an array of at least four elements is read. Each numeric element among the first four
// replaces that channel, while other elements and anything past the fourth are ignored, and values
// are not clamped. For example, [1, "x", 0.5, 1, 9] applied to {0, 0, 0, 0} gives {1, 0, 0.5, 1}.
ThemeColor ReadThemeColor(const Json& value, ThemeColor color) {
    if (!value.is_array() || value.size() < 4) {
        return color;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (value[i].is_number()) {
            color[i] = value[i].get<float>();
        }
    }
    return color;
}

// Reads into the existing record, so absent or mistyped keys keep their prior values. This is what
// lets LoadThemes lay a stored theme over a built-in one.
void ReadThemeColors(ThemeColors& colors, const Json& object) {
    if (!object.is_object()) {
        return;
    }
    for (const ColorField& field : kColorFields) {
        if (const auto it = object.find(field.name); it != object.end()) {
            colors.*field.member = ReadThemeColor(*it, colors.*field.member);
        }
    }
    for (const NumberField& field : kNumberFields) {
        if (const auto it = object.find(field.name); it != object.end() && it->is_number()) {
            // A non-numeric value is skipped. A numeric one is clamped to its row's range, so a
            // PanelOpacity of -0.2 becomes 0.
            colors.*field.member = std::clamp(it->get<float>(), field.low, field.high);
        }
    }
    // A non-string leaves the path as it was, while an empty string is accepted and clears it.
    if (const auto it = object.find("BackgroundImage"); it != object.end() && it->is_string()) {
        colors.BackgroundImage = it->get<std::string>();
    }
}

Json WriteThemeColor(const ThemeColor& color) {
    Json array = Json::array();
    for (float component : color) {
        // Widened to double, which holds the float's value exactly, so a written colour reads back
        // as the same float.
        array.push_back(static_cast<double>(component));
    }
    return array;
}

// Writes every colour, scale and the image path whether or not it differs from the default, so a
// stored theme is complete on its own.
Json WriteThemeColors(const ThemeColors& colors) {
    Json object = Json::object();
    for (const ColorField& field : kColorFields) {
        object[field.name] = WriteThemeColor(colors.*field.member);
    }
    for (const NumberField& field : kNumberFields) {
        object[field.name] = static_cast<double>(colors.*field.member);
    }
    object["BackgroundImage"] = colors.BackgroundImage;
    return object;
}
