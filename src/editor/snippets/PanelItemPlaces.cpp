// PanelItemPlaces.cpp: the last drawn place of each panel item (see
// PanelItemPlaces.h).
#include "editor/snippets/PanelItemPlaces.h"

#include <map>
#include <string>

namespace {

// Created on first use and shared by every function below; std::less<> lets find take a
// string_view without first building a std::string.
std::map<std::string, PanelItemPlace, std::less<>>& Places() {
    static std::map<std::string, PanelItemPlace, std::less<>> places;
    return places;
}

}  // namespace

void RecordPanelItem(std::string_view id) {
    // ImGui's last item rectangle, so this must run right after the item named `id` is drawn,
    // before any other item.
    const PanelItemPlace place{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    const auto it = Places().find(id);
    if (it != Places().end()) {
        it->second = place;
    } else {
        Places().emplace(std::string(id), place);
    }
}

std::optional<PanelItemPlace> FindPanelItem(std::string_view id) {
    const auto it = Places().find(id);
    if (it == Places().end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<std::pair<std::string, PanelItemPlace>> PanelItems() {
    // Copied in map order, so ids come out sorted by bytes and the caller can keep the list across
    // later records.
    return {Places().begin(), Places().end()};
}

void ForgetPanelItems() { Places().clear(); }
