// ImGuiHarness.h: a Dear ImGui context without a window or GPU, for tests and
// benchmarks of the IDE's widgets.
//
// The context has the default font, a fixed display size and a fixed frame
// time, so time, layout and clicks are the same on every run. Tests post keys
// (with modifiers), typed characters and mouse clicks, run frames with a
// widget inside one full-display window, and read what was drawn from the
// draw lists. Input goes through ImGuiCompat like a real platform's would.
// It does not render pixels.
#pragma once

#include "platform/ImGuiCompat.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};
inline constexpr KeyModifiers kNoModifiers{};
inline constexpr KeyModifiers kCtrl{true, false, false};
inline constexpr KeyModifiers kShift{false, true, false};
inline constexpr KeyModifiers kAlt{false, false, true};
inline constexpr KeyModifiers kCtrlShift{true, true, false};

// An axis-aligned box in screen pixels.
struct ScreenRect {
    ImVec2 min;
    ImVec2 max;
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
};

// Vertices of one colour in a draw list: how many, and their bounding box.
struct ColorBounds {
    int count = 0;
    ImVec2 min{FLT_MAX, FLT_MAX};
    ImVec2 max{-FLT_MAX, -FLT_MAX};
};

class ImGuiHarness {
public:
    static constexpr float kDisplayWidth = 1280.0f;
    static constexpr float kDisplayHeight = 720.0f;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    // The harness window's padding: a child window without a border that is
    // the window's first item starts here, and so does its text.
    static ImVec2 ContentOrigin() { return ImVec2(8.0f, 8.0f); }

    ImGuiHarness() {
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(kDisplayWidth, kDisplayHeight);
        io.DeltaTime = kFrameSeconds;
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.Fonts->AddFontDefault();
        ImGuiCompat::ConfigureHeadlessContext(io);
        ImGuiCompat::PostMousePosition(ImVec2(-FLT_MAX, -FLT_MAX));
    }
    ~ImGuiHarness() { ImGui::DestroyContext(context_); }
    ImGuiHarness(const ImGuiHarness&) = delete;
    ImGuiHarness& operator=(const ImGuiHarness&) = delete;

    // The key (with the modifiers) is down during the next frame and released
    // after it: one press.
    void Press(ImGuiCompat::Key key, KeyModifiers modifiers = kNoModifiers) {
        HoldModifiers(modifiers, true);
        ImGuiCompat::PostKey(key, true);
        releaseKeys_.push_back(key);
    }
    // Holds or releases a key until changed again.
    void Hold(ImGuiCompat::Key key, bool down) { ImGuiCompat::PostKey(key, down); }
    // Queues typed characters for the next frame.
    void Type(std::string_view utf8) { ImGuiCompat::PostCharacters(std::string(utf8).c_str()); }
    void MoveMouse(ImVec2 position) { ImGuiCompat::PostMousePosition(position); }
    // The left button goes down at `position` during the next frame and up
    // after it.
    void Click(ImVec2 position, KeyModifiers modifiers = kNoModifiers) {
        HoldModifiers(modifiers, true);
        ImGuiCompat::PostMousePosition(position);
        ImGuiCompat::PostMouseButton(0, true);
        releaseMouse_ = true;
    }
    void HoldMouseButton(bool down) { ImGuiCompat::PostMouseButton(0, down); }

    // Adds the default font at another pixel size and rebuilds the atlas.
    ImFont* AddDefaultFont(float pixels) {
        ImFontConfig config;
        config.SizePixels = pixels;
        ImFont* font = ImGui::GetIO().Fonts->AddFontDefault(&config);
        ImGuiCompat::ConfigureHeadlessContext(ImGui::GetIO());
        return font;
    }

    // One frame with `body` inside the full-display window "Harness"; then
    // what Press and Click put down is released.
    void Frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(kDisplayWidth, kDisplayHeight));
        ImGui::Begin("Harness", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
        body();
        ImGui::End();
        ImGui::Render();
        for (ImGuiCompat::Key key : releaseKeys_) {
            ImGuiCompat::PostKey(key, false);
        }
        releaseKeys_.clear();
        if (releaseMouse_) {
            ImGuiCompat::PostMouseButton(0, false);
            releaseMouse_ = false;
        }
        HoldModifiers(heldModifiers_, false);
    }
    void Frames(int count, const std::function<void()>& body) {
        for (int i = 0; i < count; ++i) {
            Frame(body);
        }
    }

    // After a frame: the draw list of the window whose name contains `part`
    // (a child window's name holds its id), or null.
    static const ImDrawList* DrawListOf(std::string_view part) {
        const ImDrawData* data = ImGui::GetDrawData();
        if (data == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < data->CmdListsCount; ++i) {
            const ImDrawList* list = data->CmdLists[i];
            if (list->_OwnerName != nullptr && std::string_view(list->_OwnerName).find(part) !=
                                                   std::string_view::npos) {
                return list;
            }
        }
        return nullptr;
    }

    // Vertices drawn in `color` whose y lies in [yMin, yMax].
    static ColorBounds BoundsOfColor(const ImDrawList& list, ImU32 color, float yMin = -FLT_MAX,
                                     float yMax = FLT_MAX) {
        ColorBounds bounds;
        for (const ImDrawVert& vertex : list.VtxBuffer) {
            if (vertex.col != color || vertex.pos.y < yMin || vertex.pos.y > yMax) {
                continue;
            }
            ++bounds.count;
            bounds.min.x = std::min(bounds.min.x, vertex.pos.x);
            bounds.min.y = std::min(bounds.min.y, vertex.pos.y);
            bounds.max.x = std::max(bounds.max.x, vertex.pos.x);
            bounds.max.y = std::max(bounds.max.y, vertex.pos.y);
        }
        return bounds;
    }

    // The boxes of the quads drawn in `color`, in drawing order: filled
    // rectangles and text glyphs are four vertices each.
    static std::vector<ScreenRect> QuadsOfColor(const ImDrawList& list, ImU32 color) {
        std::vector<ScreenRect> quads;
        std::vector<ImVec2> corners;
        for (const ImDrawVert& vertex : list.VtxBuffer) {
            if (vertex.col != color) {
                continue;
            }
            corners.push_back(vertex.pos);
            if (corners.size() == 4) {
                ScreenRect rect{corners[0], corners[0]};
                for (const ImVec2& corner : corners) {
                    rect.min = ImVec2(std::min(rect.min.x, corner.x), std::min(rect.min.y, corner.y));
                    rect.max = ImVec2(std::max(rect.max.x, corner.x), std::max(rect.max.y, corner.y));
                }
                quads.push_back(rect);
                corners.clear();
            }
        }
        return quads;
    }

private:
    void HoldModifiers(KeyModifiers modifiers, bool down) {
        using ImGuiCompat::Key;
        if (modifiers.ctrl) ImGuiCompat::PostKey(Key::LeftCtrl, down);
        if (modifiers.shift) ImGuiCompat::PostKey(Key::LeftShift, down);
        if (modifiers.alt) ImGuiCompat::PostKey(Key::LeftAlt, down);
        if (down) {
            heldModifiers_.ctrl |= modifiers.ctrl;
            heldModifiers_.shift |= modifiers.shift;
            heldModifiers_.alt |= modifiers.alt;
        } else {
            heldModifiers_ = kNoModifiers;
        }
    }

    ImGuiContext* context_ = nullptr;
    std::vector<ImGuiCompat::Key> releaseKeys_;
    bool releaseMouse_ = false;
    KeyModifiers heldModifiers_;
};

}  // namespace testing_support
