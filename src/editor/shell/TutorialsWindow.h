// TutorialsWindow.h: the tutorials window's field group of the IDE object:
// the scanned pages, the open page with its code examples, the create-scene
// request and the live preview (its target is shown through heap slot 121).
#pragma once

#include "editor/shell/TutorialText.h"
#include "platform/D3D12Api.h"

#include <cstdint>
#include <string>
#include <vector>

struct ImVec4;

namespace Quorvalin {
// Draws one line of a page's markdown; a link button opens its target
// through the shell, a relative one from the page's own folder.
void RenderMarkdownLine(const std::string& line, ImVec4 headingColor, float headingScale,
                        const std::string& pagePath);
// Draws a line's plain and backquoted pieces, each on its own line.
void DrawMarkdownInline(const std::string& line);
}  // namespace Quorvalin

struct TutorialState {
    std::vector<Quorvalin::TutorialFolder> folders;
    bool found = false;
    bool windowOpen = false;
    std::string pageTitle;
    std::string pagePath;
    std::string pageText;
    std::vector<Quorvalin::TutorialCodeExample> examples;
    std::string heading;
    std::string statusMessage;
    double lastScanTime = 0.0;
    // The preview, made on first use and kept until the IDE object goes.
    ComRef<ID3D12Resource> previewTarget;
    ComRef<ID3D12DescriptorHeap> previewRtvHeap;
    D3D12_CPU_DESCRIPTOR_HANDLE previewRtv{};
    std::uint64_t previewTextureId = 0;  // GPU handle of heap slot 121
    ComRef<ID3D12PipelineState> previewPipeline;
    ComRef<ID3D12DescriptorHeap> previewChannelHeap;
    std::string previewCode;
    std::uint32_t previewWidth = 512;
    std::uint32_t previewHeight = 288;
    int previewExample = -1;
    int shownExample = -1;
    int createExample = -1;
    bool createRequested = false;
    bool previewPlaying = true;
    double previewTime = 0.0;
};
