// MainMenu.h: the main menu's menus as lists of items (label, shortcut
// text, tick, action) that the menu bar draws and tests read, and the
// Device menu's adapter labels.
#pragma once

#include "graphics/GpuDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Quorvalin {

class QuorvalinIDE;

struct MenuItemSpec {
    std::string label;     // may carry a hidden "###" identifier
    std::string shortcut;  // a hint only; the frame handles the keys
    bool ticked = false;
    bool separator = false;  // a separator line instead of an item
    std::function<void()> action;
};

std::vector<MenuItemSpec> FileMenuItems(QuorvalinIDE& ide);
std::vector<MenuItemSpec> ViewMenuItems(QuorvalinIDE& ide);
std::vector<MenuItemSpec> ThemeMenuItems(QuorvalinIDE& ide);
std::vector<MenuItemSpec> HelpMenuItems(QuorvalinIDE& ide);

// The first four characters of "%f" of the size in GiB (8 GiB: "8.00",
// 24 GiB: "24.0", 512 MiB: "0.50").
std::string AdapterMemoryText(std::uint64_t bytes);
// One item per adapter in list order, an adapter whose description and
// memory were seen before left out; the adapter at `current` is ticked and
// choosing it does nothing, any other calls `onSwitch` with its index.
std::vector<MenuItemSpec> DeviceMenuItems(const std::vector<AdapterInfo>& adapters, int current,
                                          const std::function<void(int)>& onSwitch);

// Draws the items into the open menu and runs the action of the one chosen.
void DrawMenuItems(const std::vector<MenuItemSpec>& items);

}  // namespace Quorvalin
