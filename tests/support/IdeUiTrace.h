// IdeUiTrace.h: the built IDE's interface trace (QUORVALIN_HEADLESS_UI_TRACE)
// read back, and the script steps that reach a panel's button as a user
// would: the windows and recorded item places of each traced frame, and a
// drag of a window's lower right corner that makes it tall enough to show a
// button before the button is clicked.
#pragma once

#include "support/ProgramProcess.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ui_trace {

// A window or an item: its rectangle and its name or id.
struct Place {
    float x = 0, y = 0, w = 0, h = 0;
    std::string name;
};

// What one traced frame lists: windows back to front, items by id.
struct Frame {
    std::vector<Place> windows;
    std::vector<Place> items;
};

inline std::vector<Frame> Read(const std::filesystem::path& file) {
    std::vector<Frame> frames;
    for (const std::string& line : process_testing::SplitLines(testing_support::ReadFile(file))) {
        const bool window = line.starts_with("window ");
        const bool item = line.starts_with("item ");
        if (line.starts_with("frame ")) {
            frames.emplace_back();
        } else if ((window || item) && !frames.empty()) {
            std::istringstream fields(line.substr(window ? 7 : 5));
            Place place;
            fields >> place.x >> place.y >> place.w >> place.h;
            std::getline(fields >> std::ws, place.name);
            (window ? frames.back().windows : frames.back().items).push_back(place);
        }
    }
    return frames;
}

inline const Place* Find(const std::vector<Place>& places, const std::string& name) {
    for (const Place& place : places) {
        if (place.name == name) return &place;
    }
    return nullptr;
}

// Script items from `frame` on (advancing it): the left button drags the
// window's lower right corner down until the window shows all of `item` with
// some room below, then the item's centre is clicked.
inline std::string RevealAndClick(const Place& window, const Place& item, int& frame) {
    const auto at = [](float x, float y) {
        return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
    };
    const float cornerX = window.x + window.w - 2.0f;
    std::string script = std::to_string(frame) + ":move=" + at(cornerX, window.y + window.h - 2.0f);
    script += ";" + std::to_string(frame + 1) + ":hold=0x01";
    script += ";" + std::to_string(frame + 3) + ":move=" + at(cornerX, item.y + item.h + 40.0f);
    script += ";" + std::to_string(frame + 5) + ":release=0x01";
    script += ";" + std::to_string(frame + 7) + ":move=" + at(item.x + item.w / 2.0f, item.y + item.h / 2.0f);
    script += ";" + std::to_string(frame + 9) + ":click=left";
    frame += 12;
    return script;
}

// Script items from `frame` on (advancing it) that click the Snippets panel's
// Insert button where the last frame of `trace`, from a run in the Scene
// mode, shows it; empty when that frame lacks the window or the button.
inline std::string ClickSnippetInsert(const std::filesystem::path& trace, int& frame) {
    const std::vector<Frame> frames = Read(trace);
    const Place* window = frames.empty() ? nullptr : Find(frames.back().windows, "Scene: Snippets");
    const Place* insert = frames.empty() ? nullptr : Find(frames.back().items, "SnippetInsert");
    return window != nullptr && insert != nullptr ? RevealAndClick(*window, *insert, frame) : std::string();
}

}  // namespace ui_trace
