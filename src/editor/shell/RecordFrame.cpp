// RecordFrame.cpp: the IDE's GPU work of a frame: the About logo, the
// preview of the current mode, the tutorial preview, the export capture,
// then the interface into the back buffer.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/IdeUiBackend.h"
#include "graphics/SwapChain.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

void QuorvalinIDE::RecordUiAndPreview(ID3D12GraphicsCommandList* list) {
    if (list == nullptr) {
        return;
    }
    if (gpu.previewPass != nullptr && gpu.swapChain != nullptr && gpu.device != nullptr) {
        if (about.open) {
            RenderAboutLogo(list);
        }
        const bool rendered = RenderPreviewFrame(list);
        RenderTutorialPreview(list);
        if (rendered && videoExport.exporting && !videoExport.framePending &&
            videoExport.frameIndex < videoExport.frameCount) {
            CaptureExportReadback(list);
        }
        // Every preview pass may have bound its own target: the interface
        // always goes into the back buffer, over the whole window.
        const D3D12_CPU_DESCRIPTOR_HANDLE backBuffer = gpu.swapChain->GetCurrentRtv();
        list->OMSetRenderTargets(1, &backBuffer, FALSE, nullptr);
        D3D12_VIEWPORT viewport = {};
        viewport.Width = static_cast<float>(gpu.swapChain->width);
        viewport.Height = static_cast<float>(gpu.swapChain->height);
        viewport.MaxDepth = 1.0f;
        list->RSSetViewports(1, &viewport);
        const D3D12_RECT scissor = {0, 0, static_cast<LONG>(gpu.swapChain->width),
                                    static_cast<LONG>(gpu.swapChain->height)};
        list->RSSetScissorRects(1, &scissor);
    }
    if (ui.heap) {
        ID3D12DescriptorHeap* heaps[] = {ui.heap.Get()};
        list->SetDescriptorHeaps(1, heaps);
    }
    if (ui.initialized && ui.context != nullptr) {
        ImGui::SetCurrentContext(ui.context);
        RenderIdeUiDrawData(list);
    }
}

}  // namespace Quorvalin
