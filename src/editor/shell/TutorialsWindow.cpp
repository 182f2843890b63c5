// TutorialsWindow.cpp: the tutorials window: the "Tuts" menu over the pages
// of editor_assets/tuts, the page drawn as markdown with its code examples,
// a scene made from an example, and the live preview in heap slot 121.
#include "editor/shell/QuorvalinIDE.h"

#include "core/PathText.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "graphics/ResourceService.h"
#include "platform/Dialogs.h"
#include "platform/ImGuiCompat.h"
#include "shader/CompilationService.h"

#include <algorithm>
#include <cmath>

namespace Quorvalin {

namespace {

ImVec4 Color(const ThemeColor& c) { return ImVec4(c[0], c[1], c[2], c[3]); }

void DrawHeading(const std::string& text, ImVec4 color, float scale) {
    ImGui::SetWindowFontScale(scale);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
}

bool ValidRunnable(const std::vector<TutorialCodeExample>& examples, int index) {
    return index >= 0 && index < static_cast<int>(examples.size()) &&
           examples[static_cast<std::size_t>(index)].runnable;
}

void WriteTextureView(ID3D12Device* device, ID3D12Resource* resource, D3D12_CPU_DESCRIPTOR_HANDLE at) {
    D3D12_SHADER_RESOURCE_VIEW_DESC view = {};
    view.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Texture2D.MostDetailedMip = 0;
    view.Texture2D.MipLevels = 1;
    device->CreateShaderResourceView(resource, &view, at);
}

}  // namespace

void DrawMarkdownInline(const std::string& line) {
    for (const auto& [piece, code] : SplitInlineCode(line)) {
        if (code) {
            ImGui::TextDisabled("%s", piece.c_str());
        } else {
            ImGui::TextWrapped("%s", piece.c_str());
        }
    }
}

void RenderMarkdownLine(const std::string& line, ImVec4 headingColor, float headingScale,
                        const std::string& pagePath) {
    const MarkdownLineForm form = ClassifyMarkdownLine(line);
    switch (form.kind) {
    case MarkdownLine::Blank:
        ImGui::Spacing();
        break;
    case MarkdownLine::Numbered:
    case MarkdownLine::Bullet:
        ImGui::BulletText("%s", form.text.c_str());
        break;
    case MarkdownLine::Heading3:
        DrawHeading(form.text, headingColor, headingScale);
        break;
    case MarkdownLine::Heading2:
        ImGui::Separator();
        DrawHeading(form.text, headingColor, headingScale);
        break;
    case MarkdownLine::Heading1:
        ImGui::Separator();
        DrawHeading(form.text, headingColor, headingScale);
        ImGui::Separator();
        break;
    case MarkdownLine::Links: {
        ImGui::TextWrapped("%s", line.c_str());
        const auto links = ExtractMarkdownLinks(line);
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (i > 0) {
                ImGui::SameLine();
            }
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::SmallButton(links[i].first.c_str()) && !links[i].second.empty()) {
                platform::ShellOpen(ResolveTutorialLink(links[i].second, pagePath));
            }
            ImGui::PopID();
        }
        break;
    }
    case MarkdownLine::Inline:
        DrawMarkdownInline(line);
        break;
    }
}

void QuorvalinIDE::ScanTutorials() {
    const double now = ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0;
    TutorialState& t = tutorials;
    if (now - t.lastScanTime < 1.0) {
        return;
    }
    t.lastScanTime = now;
    t.folders = ScanTutorialFolders(PathFromUtf8(identity.applicationRoot) / "editor_assets" / "tuts");
    t.found = !t.folders.empty();
}

void QuorvalinIDE::OpenTutorial() {
    ScanTutorials();
    TutorialState& t = tutorials;
    if (!t.found || !ImGui::BeginMenu("Tuts")) {
        return;
    }
    const TutorialFolder* chosenFolder = nullptr;
    const TutorialPage* chosenPage = nullptr;
    for (const TutorialFolder& folder : t.folders) {
        if (!ImGui::BeginMenu(folder.name.c_str())) {
            continue;
        }
        for (const TutorialPage& page : folder.pages) {
            if (ImGui::MenuItem(page.title.c_str(), nullptr, false)) {
                chosenFolder = &folder;
                chosenPage = &page;
            }
        }
        ImGui::EndMenu();
    }
    if (chosenPage != nullptr) {
        ChooseTutorialPage(*chosenFolder, *chosenPage);
        if (t.windowOpen) {
            ImGui::OpenPopup("Tutorial");
        }
    }
    ImGui::EndMenu();
}

void QuorvalinIDE::ChooseTutorialPage(const TutorialFolder& folder, const TutorialPage& page) {
    TutorialState& t = tutorials;
    const std::string text = ReadTextFile(page.path);
    if (text.empty()) {
        t.statusMessage = "Failed to load tutorial markdown file.";
        return;
    }
    t.pageTitle = page.title;
    t.pagePath = page.path;
    t.pageText = text;
    t.examples = CollectCodeExamples(SplitLines(text));
    t.heading = folder.name + " / " + page.title;
    t.windowOpen = true;
    t.statusMessage.clear();
    t.previewExample = -1;
    t.shownExample = -1;
    for (std::size_t i = 0; i < t.examples.size(); ++i) {
        if (t.examples[i].runnable) {
            t.previewExample = static_cast<int>(i);
            t.previewCode = t.examples[i].code;
            t.previewPipeline.Reset();
            t.previewTime = 0.0;
            t.previewPlaying = true;
            break;
        }
    }
}

void QuorvalinIDE::DrawTutorialsWindow() {
    TutorialState& t = tutorials;
    if (!t.windowOpen || ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    if (const ImGuiViewport* viewport = ImGui::GetMainViewport()) {
        const ImVec2 work = viewport->WorkSize;
        const float maxW = std::max(work.x - 24.0f, 420.0f);
        const float maxH = std::max(work.y - 24.0f, 320.0f);
        const float minW = std::min(maxW, 960.0f);
        const float minH = std::min(maxH, 720.0f);
        ImGui::SetNextWindowSizeConstraints(ImVec2(minW, minH), ImVec2(maxW, maxH));
        ImGui::SetNextWindowSize(ImVec2(std::clamp(0.78f * work.x, minW, maxW), std::clamp(0.9f * work.y, minH, maxH)),
                                 ImGuiCond_Appearing);
        ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + work.x * 0.5f, viewport->WorkPos.y + work.y * 0.5f),
                                ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    }
    if (!ImGui::IsPopupOpen("Tutorial")) {
        ImGui::OpenPopup("Tutorial");
    }
    if (ImGui::BeginPopupModal("Tutorial", &t.windowOpen, ImGuiWindowFlags_NoCollapse)) {
        const ImVec4 accent = Color(theme.active.LogoFontColor);
        ImGui::TextUnformatted(t.heading.empty() ? "Tutorial" : t.heading.c_str());
        ImGui::SameLine();
        int target = ValidRunnable(t.examples, t.previewExample) ? t.previewExample : -1;
        for (std::size_t i = 0; target < 0 && i < t.examples.size(); ++i) {
            if (t.examples[i].runnable) {
                target = static_cast<int>(i);
            }
        }
        const bool disabled = target < 0;
        if (disabled) {
            ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
        }
        if (ImGui::Button("Open Source") && !disabled) {
            t.createExample = target;
            t.createRequested = true;
            ImGui::OpenPopup("Create Scene From Tutorial");
        }
        if (disabled) {
            ImGui::PopStyleVar();
        }
        ImGui::Separator();
        if (!t.statusMessage.empty()) {
            ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.45f, 1.0f), "%s", t.statusMessage.c_str());
            ImGui::Separator();
        }
        if (t.previewPlaying) {
            t.previewTime += ImGui::GetIO().DeltaTime;
        }

        const std::vector<std::string> lines = SplitLines(t.pageText);
        ImGuiCompat::BeginChild("##TutScroll", ImVec2(0.0f, -40.0f), false, ImGuiWindowFlags_None);
        bool inBlock = false;
        std::string collected;
        int example = 0;
        for (const std::string& line : lines) {
            if (IsCodeFence(line)) {
                if (inBlock) {
                    DrawTutorialExample(example, collected);
                    ++example;
                }
                collected.clear();
                inBlock = !inBlock;
            } else if (inBlock) {
                collected.append(line).push_back('\n');
            } else {
                RenderMarkdownLine(line, accent, 1.08f, t.pagePath);
            }
        }
        ImGui::EndChild();

        if (ImGui::Button("Close", ImVec2(120.0f, 0.0f))) {
            t.windowOpen = false;
            ImGui::CloseCurrentPopup();
        }
        if (t.createRequested &&
            ImGui::BeginPopupModal("Create Scene From Tutorial", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::TextWrapped("Create a new scene from this tutorial source? This will not modify existing scenes.");
            ImGui::Spacing();
            if (ImGui::Button("Create", ImVec2(120.0f, 0.0f))) {
                CreateSceneFromTutorialExample();
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
                t.createExample = -1;
                t.createRequested = false;
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
        ImGui::EndPopup();
    }
    if (!t.windowOpen) {
        t.shownExample = -1;
    }
}

void QuorvalinIDE::DrawTutorialExample(int index, const std::string& code) {
    TutorialState& t = tutorials;
    const ImVec4 accent = Color(theme.active.LogoFontColor);
    ImGui::PushID(index);
    ImGui::Separator();
    ImGui::TextColored(accent, "Code Example");
    CodeEditor& editor = editors.tutorial;
    if (t.shownExample != index) {
        editor.SetText(code);
        t.shownExample = index;
    }
    editor.SetReadOnly(true);
    ImFont* font = CodeFontForStep(-1);
    SetCodeEditorFont(editor, font);
    ImGuiCompat::PushFontAtOwnSize(font);
    const ImVec2 available = ImGui::GetContentRegionAvail();
    editor.Render("##TutCodeEditor", ImVec2(available.x, std::max(0.32f * available.y, 230.0f)), true);
    ImGui::PopFont();
    if (ValidRunnable(t.examples, index)) {
        if (index == t.previewExample) {
            ImGui::TextColored(accent, "Live Preview (120 BPM)");
            if (t.previewTextureId != 0) {
                const float width = ImGui::GetContentRegionAvail().x;
                const float w = std::min(0.92f * width, 760.0f);
                ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((width - w) * 0.5f, 0.0f));
                const ImVec2 topLeft = ImGui::GetCursorScreenPos();
                ImGui::Image(ImGuiCompat::TextureIdFromGpuHandle(t.previewTextureId), ImVec2(w, 0.5625f * w),
                             ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f));
                const ImVec2 bottomRight(topLeft.x + w, topLeft.y + 0.5625f * w);
                ImGui::SetCursorScreenPos(ImVec2(bottomRight.x - 94.0f, bottomRight.y - 40.0f));
                if (ImGui::Button(t.previewPlaying ? "Pause" : "Play", ImVec2(86.0f, 32.0f))) {
                    t.previewPlaying = !t.previewPlaying;
                }
                ImGui::SetCursorScreenPos(ImVec2(topLeft.x, bottomRight.y + 4.0f));
            } else {
                ImGui::TextDisabled("Preview unavailable.");
            }
        } else if (ImGui::Button("Activate Preview")) {
            t.previewExample = index;
            t.previewCode = t.examples[static_cast<std::size_t>(index)].code;
            t.previewPipeline.Reset();
            t.previewTime = 0.0;
            t.shownExample = -1;
        }
    }
    ImGui::Separator();
    ImGui::PopID();
}

void QuorvalinIDE::CreateSceneFromTutorialExample() {
    TutorialState& t = tutorials;
    if (ValidRunnable(t.examples, t.createExample)) {
        Scene scene;
        scene.name = t.pageTitle.empty() ? std::string("Tutorial Scene") : t.pageTitle + " (Tut)";
        scene.description = t.heading;
        scene.code = t.examples[static_cast<std::size_t>(t.createExample)].code;
        scene.needsCompile = true;
        content.scenes.push_back(std::move(scene));
        const int index = static_cast<int>(content.scenes.size()) - 1;
        SelectScene(index);
        content.selectedScene = index;
        content.editedScene = index;
        editorState.editorText = content.scenes.back().code;
        editors.shader.SetText(editorState.editorText);
        editorState.compileStatus = CompileStatus::Dirty;
        t.statusMessage = "Created a new scene from tutorial source.";
    }
    t.createExample = -1;
    t.createRequested = false;
}

void QuorvalinIDE::RenderTutorialPreview(ID3D12GraphicsCommandList* list) {
    TutorialState& t = tutorials;
    if (!t.windowOpen || t.previewExample < 0 || t.previewCode.empty() || gpu.previewPass == nullptr ||
        !gpu.compiler || gpu.device == nullptr || !gpu.device->device || !ui.heap || list == nullptr) {
        return;
    }
    ID3D12Device* device = gpu.device->device.Get();
    if (!gpu.defaultChannels.texture2D.texture) {
        CreateDefaultChannelTextures();
    }
    const UINT increment = device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    if (!t.previewTarget) {
        Dx12ResourceService resources(device);
        Texture2DDesc desc;
        desc.width = t.previewWidth;
        desc.height = t.previewHeight;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
        desc.initialState = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        if (!resources.CreateTexture2D(desc, t.previewTarget)) {
            return;
        }
        D3D12_DESCRIPTOR_HEAP_DESC heap = {};
        heap.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV;
        heap.NumDescriptors = 1;
        if (FAILED(device->CreateDescriptorHeap(&heap, IID_PPV_ARGS(&t.previewRtvHeap)))) {
            t.previewTarget.Reset();
            return;
        }
        t.previewRtv = t.previewRtvHeap->GetCPUDescriptorHandleForHeapStart();
        device->CreateRenderTargetView(t.previewTarget.Get(), nullptr, t.previewRtv);
        D3D12_CPU_DESCRIPTOR_HANDLE slot = ui.heap->GetCPUDescriptorHandleForHeapStart();
        slot.ptr += static_cast<SIZE_T>(increment) * HeapSlot::TutorialPreview;
        WriteTextureView(device, t.previewTarget.Get(), slot);
        t.previewTextureId = ui.heap->GetGPUDescriptorHandleForHeapStart().ptr +
                             static_cast<UINT64>(increment) * HeapSlot::TutorialPreview;
    }
    if (!t.previewChannelHeap) {
        D3D12_DESCRIPTOR_HEAP_DESC heap = {};
        heap.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
        heap.NumDescriptors = 8;
        heap.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
        if (FAILED(device->CreateDescriptorHeap(&heap, IID_PPV_ARGS(&t.previewChannelHeap)))) {
            t.previewChannelHeap.Reset();
            return;
        }
    }
    D3D12_CPU_DESCRIPTOR_HANDLE channel = t.previewChannelHeap->GetCPUDescriptorHandleForHeapStart();
    for (int i = 0; i < 8; ++i) {
        WriteTextureView(device, gpu.defaultChannels.texture2D.texture.Get(), channel);
        channel.ptr += increment;
    }
    if (!t.previewPipeline) {
        const CompileResult compiled =
            gpu.compiler->CompilePreview(t.previewCode, {}, false, "main", L"tutorial_example.hlsl", false);
        if (!compiled.success) {
            t.statusMessage = "Tutorial example compile failed.";
            return;
        }
        t.previewPipeline = gpu.previewPass->CreatePipelineState(compiled.bytecode);
        if (!t.previewPipeline) {
            t.statusMessage = "Failed creating preview pipeline for tutorial example.";
            return;
        }
        t.statusMessage.clear();
    }
    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = t.previewTarget.Get();
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
    list->ResourceBarrier(1, &barrier);
    ID3D12DescriptorHeap* heaps[] = {t.previewChannelHeap.Get()};
    list->SetDescriptorHeaps(1, heaps);
    const BeatValues beat = TutorialBeatValues(t.previewTime);
    gpu.previewPass->Render(list, t.previewPipeline.Get(), t.previewTarget.Get(), t.previewRtv,
                            t.previewChannelHeap->GetGPUDescriptorHandleForHeapStart(), t.previewWidth,
                            t.previewHeight, static_cast<float>(t.previewTime), beat.iBeat, beat.iBar,
                            beat.fBarBeat16, beat.fBeat, beat.fBarBeat);
    std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
    list->ResourceBarrier(1, &barrier);
}

}  // namespace Quorvalin
