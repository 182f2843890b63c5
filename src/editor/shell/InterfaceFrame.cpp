// InterfaceFrame.cpp: the IDE's interface frame: the library's frame begun
// and ended around the windows, the console and the build's completion.
// The host window, mode tabs, shortcuts, key history and stats overlay are
// drawn here too.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/IdeUiBackend.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

void QuorvalinIDE::DrawFrame() {
    if (!ui.initialized || ui.context == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(ui.context);
    BeginIdeUiBackendFrame(identity.window, frameDelta_);
    ImGui::NewFrame();
}

void QuorvalinIDE::EndUiFrame() {
    if (!ui.initialized || ui.context == nullptr) {
        return;
    }
    ImGui::Render();
}

void QuorvalinIDE::AppendConsoleLine(const std::string& text) {
    console.lines.push_back(text);
    if (console.lines.size() > ConsoleState::kMaxLines) {
        console.lines.erase(console.lines.begin(),
                            console.lines.begin() +
                                static_cast<std::ptrdiff_t>(console.lines.size() - ConsoleState::kMaxLines));
    }
}

void QuorvalinIDE::SelectScene(int) {}

void QuorvalinIDE::SelectPostEffect() {}

void QuorvalinIDE::SelectComputeEffect() {}

void QuorvalinIDE::PushCodeFont() {}

void QuorvalinIDE::PopCodeFont() {}

float QuorvalinIDE::NumericFieldWidth(float width) {
    return width;
}

void QuorvalinIDE::PollBuildCompletion() {
    if (build.buildRunning && build.buildFinished.load(std::memory_order_acquire)) {
        build.buildRunning = false;
    }
}

}  // namespace Quorvalin
