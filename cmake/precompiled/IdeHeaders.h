// IdeHeaders.h: the headers nearly every file of the IDE library includes
// (the IDE object with its field groups, Dear ImGui, the frame widgets),
// compiled once as the IDE library's precompiled header
// (QuorvalinPrecompiledHeaders.cmake).
#pragma once

#include "CommonHeaders.h"

#include "core/PathText.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "graphics/GpuDevice.h"
#include "platform/FileSystem.h"
#include "platform/ImGuiCompat.h"
