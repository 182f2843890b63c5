// ide_ui_win32.cpp: Dear ImGui's Win32 and Direct3D 12 backends for the IDE.
#include "IdeUiBackend.h"

#include <imgui.h>
#include <imgui_impl_dx12.h>
#include <imgui_impl_win32.h>
#include <windows.h>

// Declared by the backend's header only in a comment.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hwnd, UINT message, WPARAM wParam,
                                                             LPARAM lParam);

bool StartIdeUiBackends(HWND window, ID3D12Device* device, ID3D12DescriptorHeap* heap) {
    if (window == nullptr || device == nullptr || heap == nullptr || !ImGui_ImplWin32_Init(window)) {
        return false;
    }
    if (!ImGui_ImplDX12_Init(device, 2, DXGI_FORMAT_R8G8B8A8_UNORM, heap, heap->GetCPUDescriptorHandleForHeapStart(),
                             heap->GetGPUDescriptorHandleForHeapStart())) {
        ImGui_ImplWin32_Shutdown();
        return false;
    }
    return true;
}

void StopIdeUiBackends() {
    ImGui_ImplDX12_Shutdown();
    ImGui_ImplWin32_Shutdown();
}

void BeginIdeUiBackendFrame(HWND, float) {
    ImGui_ImplDX12_NewFrame();
    ImGui_ImplWin32_NewFrame();
}

void RenderIdeUiDrawData(ID3D12GraphicsCommandList* list) {
    ImGui_ImplDX12_RenderDrawData(ImGui::GetDrawData(), list);
}

bool ForwardMessageToUi(HWND window, unsigned message, platform::MessageWParam wParam,
                        platform::MessageLParam lParam) {
    const bool handled = ImGui_ImplWin32_WndProcHandler(window, message, static_cast<WPARAM>(wParam),
                                                        static_cast<LPARAM>(lParam)) != 0;
    // A dialog that a frame opens (the Open dialog of Ctrl+O) takes the focus
    // and gets the releases of the keys that opened it. The window has the
    // focus back before the next frame, which cancels the library's own
    // clearing on focus loss, so Ctrl would stay held: every key is released
    // here at once.
    if (message == WM_KILLFOCUS) {
        ImGui::GetIO().ClearInputKeys();
    }
    return handled;
}
