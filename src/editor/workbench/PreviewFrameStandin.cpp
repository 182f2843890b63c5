// PreviewFrameStandin.cpp: stands in for the per-mode preview frame and the
// video export's per-frame steps until they land: nothing is drawn.
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/WorkbenchStandins.h"

namespace workbench_standin {

namespace {
std::function<bool(ID3D12GraphicsCommandList*)>& Hook() {
    static std::function<bool(ID3D12GraphicsCommandList*)> hook;
    return hook;
}
}  // namespace

Record& Calls() {
    static Record record;
    return record;
}

void SetPreviewFrameHook(std::function<bool(ID3D12GraphicsCommandList*)> hook) {
    Hook() = std::move(hook);
}

}  // namespace workbench_standin

namespace Quorvalin {

void QuorvalinIDE::StepPreviewExport() {
    ++workbench_standin::Calls().exportSteps;
}

bool QuorvalinIDE::RenderPreviewFrame(ID3D12GraphicsCommandList* list) {
    ++workbench_standin::Calls().previewFrames;
    auto& hook = workbench_standin::Hook();
    return hook ? hook(list) : false;
}

void QuorvalinIDE::CaptureExportReadback(ID3D12GraphicsCommandList*) {
    ++workbench_standin::Calls().exportCaptures;
}

}  // namespace Quorvalin
