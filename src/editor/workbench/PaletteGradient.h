// PaletteGradient.h: draws a cosine palette as a horizontal gradient of
// equal strips with a one-pixel outline, for the palette preview and the
// preset swatches.
#pragma once

#include "editor/workbench/PalettePresets.h"

#include <imgui.h>

void DrawPaletteGradient(ImDrawList* drawList, ImVec2 topLeft, ImVec2 bottomRight,
                         const PaletteVector& a, const PaletteVector& b, const PaletteVector& c,
                         const PaletteVector& d);
