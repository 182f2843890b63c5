// PaletteGradient.cpp: the palette gradient (see PaletteGradient.h).
#include "editor/workbench/PaletteGradient.h"

// Strip i covers the i-th of kPaletteGradientStrips equal slices and takes the colour at its left
// edge, t = i/96, so t never reaches 1. A 960-pixel box gives strips 10 pixels wide.
void DrawPaletteGradient(ImDrawList* drawList, ImVec2 topLeft, ImVec2 bottomRight,
                         const PaletteVector& a, const PaletteVector& b, const PaletteVector& c,
                         const PaletteVector& d) {
    if (drawList == nullptr) {
        return;
    }
    const float stripWidth = (bottomRight.x - topLeft.x) / static_cast<float>(kPaletteGradientStrips);
    for (int i = 0; i < kPaletteGradientStrips; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kPaletteGradientStrips);
        const PaletteVector color = PaletteColorAt(a, b, c, d, t);
        const float x0 = topLeft.x + stripWidth * static_cast<float>(i);
        drawList->AddRectFilled(ImVec2(x0, topLeft.y), ImVec2(x0 + stripWidth, bottomRight.y),
                                ImGui::ColorConvertFloat4ToU32(ImVec4(color[0], color[1], color[2], 1.0f)));
    }
    // The outline is drawn after the strips so it lies on top of them.
    drawList->AddRect(topLeft, bottomRight, ImGui::GetColorU32(ImGuiCol_Border), 0.0f, 0, 1.0f);
}
