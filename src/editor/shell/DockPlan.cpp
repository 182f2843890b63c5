// DockPlan.cpp: the three modes' layouts and their rectangles.
#include "editor/shell/DockPlan.h"

#include <algorithm>
#include <cmath>

namespace Quorvalin {

namespace {

using D = DockDirection;

// Node numbers: 0 the area, 1 "Transport", 2 the rest below it, then as the
// tables below name them.
DockPlan DemoPlan() {
    // The enumerators double as node numbers. A split can only cut a node that an earlier split in
    // the list produced, because DockNodeRects walks the splits in order.
    enum { Root, Transport, R, L, M, Playlist, Preview, Log, L2, Audio, L3, Metadata, Library };
    DockPlan plan;
    // With a 1000x800 region at the origin, Transport gets floor(0.08 x 800) = 64 rows at the top
    // and R the remaining 736. The left column L gets floor(0.25 x 1000) = 250, and Log takes
    // floor(0.33 x 736) = 242 rows at L's bottom, starting at y = 558.
    plan.splits = {
        {Root, D::Up, 0.08f, Transport, R},
        {R, D::Left, 0.25f, L, M},
        {M, D::Up, 0.5f, Playlist, Preview},
        {L, D::Down, 0.33f, Log, L2},
        {L2, D::Down, 0.5f, Audio, L3},
        {L3, D::Down, 0.6f, Metadata, Library},
    };
    // Each entry's node must be a leaf that some split produces. Titles listed together in one
    // node become tabs of that node.
    plan.docked = {
        {Transport, {"Transport"}},          {Playlist, {"Demo: Playlist"}}, {Preview, {"Preview"}},
        {Log, {"Demo: Runtime Log"}},         {Audio, {"Audio Library"}},     {Metadata, {"Demo: Metadata"}},
        {Library, {"Demo: Scene Library"}},
    };
    return plan;
}

DockPlan PostFxPlan() {
    enum { Root, Transport, R, L, R2, P, C, FxLibrary, FxSource, Chain, Editor, Preview, Diagnostics };
    DockPlan plan;
    // P is the right column, taking 28% of R2 because it is cut off towards Right. The middle part
    // C holds the chain above the editor, and L holds the library above the source.
    plan.splits = {
        {Root, D::Up, 0.08f, Transport, R},
        {R, D::Left, 0.22f, L, R2},
        {R2, D::Right, 0.28f, P, C},
        {L, D::Up, 0.65f, FxLibrary, FxSource},
        {C, D::Up, 0.28f, Chain, Editor},
        {P, D::Up, 0.6f, Preview, Diagnostics},
    };
    plan.docked = {
        {Transport, {"Transport"}},
        {FxLibrary, {"FX: Library"}},
        {FxSource, {"FX: Source"}},
        {Chain, {"FX: Chain", "Palette Generator"}},
        {Editor, {"Shader Editor"}},
        {Preview, {"Preview"}},
        {Diagnostics, {"Diagnostics"}},
    };
    return plan;
}

DockPlan ScenePlan() {
    enum { Root, Transport, R, L, R2, P, Editor, Preview, Below, Library, Lower };
    DockPlan plan;
    // Five splits give the Scene layout six leaves: Transport, Library, Lower, Editor, Preview and
    // Below.
    plan.splits = {
        {Root, D::Up, 0.08f, Transport, R},
        {R, D::Left, 0.24f, L, R2},
        {R2, D::Right, 0.27f, P, Editor},
        {P, D::Up, 0.62f, Preview, Below},
        {L, D::Up, 0.4f, Library, Lower},
    };
    plan.docked = {
        {Transport, {"Transport"}},
        {Editor, {"Shader Editor"}},
        {Preview, {"Preview"}},
        {Below, {"Diagnostics", "Scene: Textures & Channels"}},
        {Library, {"Scene: Library"}},
        {Lower, {"Scene: Snippets", "Scene: Post Stack", "Palette Generator"}},
    };
    return plan;
}

}  // namespace

const DockPlan& DockPlanForMode(int mode) {
    // Function-local statics are built once on first call. The returned references therefore stay
    // valid for the rest of the program.
    static const DockPlan demo = DemoPlan();
    static const DockPlan scene = ScenePlan();
    static const DockPlan postFx = PostFxPlan();
    switch (mode) {
    case 0: return demo;
    case 2: return postFx;
    default: return scene;
    }
}

std::vector<DockRect> DockNodeRects(const DockPlan& plan, const DockRect& region) {
    // The node count is one past the highest node number any split names, and at least 1, so
    // rects[0] exists even for a plan with no splits.
    int nodes = 1;
    for (const DockPlanSplit& split : plan.splits) {
        nodes = std::max({nodes, split.node + 1, split.side + 1, split.rest + 1});
    }
    std::vector<DockRect> rects(static_cast<std::size_t>(nodes));
    rects[0] = region;
    for (const DockPlanSplit& split : plan.splits) {
        // The node's rectangle is copied rather than referenced, so both parts are computed from
        // its original bounds even if side or rest reuses its number.
        const DockRect whole = rects[static_cast<std::size_t>(split.node)];
        DockRect side = whole;
        DockRect rest = whole;
        const bool horizontal = split.direction == DockDirection::Left || split.direction == DockDirection::Right;
        const float extent = horizontal ? whole.width : whole.height;
        // Only the side part is rounded down; rest takes the remainder, so the two parts fill the
        // extent exactly. For example, 0.33 x 736 = 242.88 gives a side of 242 and a rest of 494.
        const float part = std::floor(split.ratio * extent);
        switch (split.direction) {
        case DockDirection::Left:
            side.width = part;
            rest.x = whole.x + part;
            rest.width = whole.width - part;
            break;
        case DockDirection::Right:
            side.width = part;
            // For Right and Down the side part is moved to the far edge, while rest keeps the
            // whole node's origin.
            side.x = whole.x + whole.width - part;
            rest.width = whole.width - part;
            break;
        case DockDirection::Up:
            side.height = part;
            rest.y = whole.y + part;
            rest.height = whole.height - part;
            break;
        case DockDirection::Down:
            side.height = part;
            side.y = whole.y + whole.height - part;
            rest.height = whole.height - part;
            break;
        }
        // A later split naming the same node number overwrites these entries.
        rects[static_cast<std::size_t>(split.side)] = side;
        rects[static_cast<std::size_t>(split.rest)] = rest;
    }
    return rects;
}

std::vector<PlacedWindow> PlaceDockPlan(const DockPlan& plan, const DockRect& region) {
    const std::vector<DockRect> rects = DockNodeRects(plan, region);
    std::vector<PlacedWindow> placed;
    for (const DockPlanNode& node : plan.docked) {
        const DockRect& whole = rects[static_cast<std::size_t>(node.node)];
        // The count is zero only when titles is empty, and then the loop body never runs, so there
        // is no division by zero.
        const auto count = static_cast<float>(node.titles.size());
        for (std::size_t i = 0; i < node.titles.size(); ++i) {
            // Slice edges are rounded down, but the last slice ends at the full height, so
            // rounding leaves no gap. A 494-high node with three titles gets tops 0, 164 and 329,
            // giving heights 164, 165 and 165.
            const float top = std::floor(static_cast<float>(i) * whole.height / count);
            const float bottom = i + 1 == node.titles.size()
                                     ? whole.height
                                     : std::floor(static_cast<float>(i + 1) * whole.height / count);
            // Windows come out in docked-list order, then tab order within each node. Each keeps
            // the node's full width.
            placed.push_back({node.titles[i], node.node, {whole.x, whole.y + top, whole.width, bottom - top}});
        }
    }
    return placed;
}

}  // namespace Quorvalin
