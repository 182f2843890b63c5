// DockPlan.h: each editor mode's default window layout as data: the splits
// of the host's area (node, direction, ratio, the two nodes it yields) and
// the window titles docked in each node, in tab order; and the rectangles
// those nodes and windows take in a given region, for releases of the
// interface library that place windows instead of docking them.
#pragma once

#include <string>
#include <vector>

namespace Quorvalin {

enum class DockDirection { Left, Right, Up, Down };

struct DockPlanSplit {
    int node = 0;  // 0 is the whole area
    DockDirection direction = DockDirection::Up;
    float ratio = 0.5f;
    int side = 0;  // the part towards `direction`
    int rest = 0;
};

struct DockPlanNode {
    int node = 0;
    std::vector<std::string> titles;  // tabs, in order
};

struct DockPlan {
    std::vector<DockPlanSplit> splits;
    std::vector<DockPlanNode> docked;
};

// The plan of mode 0 (Demo), 2 (Post FX), or Scene for 1 and any other value.
const DockPlan& DockPlanForMode(int mode);

struct DockRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const DockRect&) const = default;
};

// Every node's rectangle, indexed by node: the side part gets ratio x the
// node's extent along the split axis, rounded down to whole pixels, the
// rest the remainder; no gap between nodes.
std::vector<DockRect> DockNodeRects(const DockPlan& plan, const DockRect& region);

struct PlacedWindow {
    std::string title;
    int node = 0;
    DockRect rect;
};

// Every docked title with its rectangle: a node with several titles is cut
// into equal slices stacked top to bottom in tab order.
std::vector<PlacedWindow> PlaceDockPlan(const DockPlan& plan, const DockRect& region);

}  // namespace Quorvalin
