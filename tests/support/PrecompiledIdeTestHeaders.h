// PrecompiledIdeTestHeaders.h: what the in-process IDE tests include on top
// of the other tests' headers (the IDE object and application on the
// headless window and runtime, the Dear ImGui harness, the frame widgets),
// compiled once as their precompiled header (tests/CMakeLists.txt).
#pragma once

#include "support/PrecompiledTestHeaders.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IdeTestSupport.h"
#include "graphics/GpuDevice.h"
#include "support/ImGuiHarness.h"
