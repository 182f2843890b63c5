// PreviewFrameStandin.cpp: stands in for the video export's per-frame steps
// until they land: nothing is captured.
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/WorkbenchStandins.h"

namespace workbench_standin {

Record& Calls() {
    static Record record;
    return record;
}

}  // namespace workbench_standin

namespace Quorvalin {

void QuorvalinIDE::StepPreviewExport() {
    ++workbench_standin::Calls().exportSteps;
}

void QuorvalinIDE::CaptureExportReadback(ID3D12GraphicsCommandList*) {
    ++workbench_standin::Calls().exportCaptures;
}

}  // namespace Quorvalin
