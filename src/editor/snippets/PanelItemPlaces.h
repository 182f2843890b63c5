// PanelItemPlaces.h: where the Snippets panel, the Palette Generator, the
// Preview window and the Build Settings window drew their buttons and fields,
// by id, as of the last frame that drew them. The panels record each item
// right after drawing it; tests read the places to click and type as a user
// would (a separate process reads them in the Linux build's interface trace).
// Main thread only.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PanelItemPlace {
    ImVec2 min;
    ImVec2 max;
    ImVec2 Center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

// Records the rectangle of the item just drawn under `id`.
void RecordPanelItem(std::string_view id);

// The last recorded place of `id`, or nothing when it was never drawn.
std::optional<PanelItemPlace> FindPanelItem(std::string_view id);

// Every recorded place, by id in byte order.
std::vector<std::pair<std::string, PanelItemPlace>> PanelItems();

// Forgets every place (a test starts from nothing).
void ForgetPanelItems();
