// Defaults, constructors and value semantics of the project records.
#include "core/Project.h"

#include <gtest/gtest.h>

namespace {

// A resource that only counts its references, to watch records share,
// transfer and release their GPU objects.
class CountedResource final : public ID3D12Resource {
public:
    // refs starts at 1 to count the test's own stack instance. AddRef and Release only move this
    // counter and never free the object, so records can take and drop references while the test
    // reads the count.
    ULONG refs = 1;

    // Reports that no interface is supported and clears the out pointer, as COM requires on
    // failure.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // The remaining overrides only make the class concrete; they return E_NOTIMPL, empty values or
    // nothing.
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Map(UINT, const D3D12_RANGE*, void**) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE Unmap(UINT, const D3D12_RANGE*) override {}
    D3D12_RESOURCE_DESC STDMETHODCALLTYPE GetDesc() override { return {}; }
    D3D12_GPU_VIRTUAL_ADDRESS STDMETHODCALLTYPE GetGPUVirtualAddress() override { return 0; }
    HRESULT STDMETHODCALLTYPE WriteToSubresource(UINT, const D3D12_BOX*, const void*, UINT, UINT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReadFromSubresource(void*, UINT, UINT, UINT, const D3D12_BOX*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetHeapProperties(D3D12_HEAP_PROPERTIES*, D3D12_HEAP_FLAGS*) override {
        return E_NOTIMPL;
    }
};

// Track bpm (120) and transport bpm (140) are separate fields with different defaults.
TEST(ProjectModel, DefaultProjectIsEmptyWithDefaultTrackAndTransport) {
    const Project project;
    EXPECT_TRUE(project.scenes.empty());
    EXPECT_TRUE(project.audio.empty());
    EXPECT_EQ(project.track.name, "Untitled Track");
    EXPECT_EQ(project.track.bpm, 120.0f);
    EXPECT_EQ(project.track.len, 128);
    EXPECT_TRUE(project.track.rows.empty());
    EXPECT_EQ(project.track.currentRow, 0);
    EXPECT_EQ(project.track.lastRow, -1);
    EXPECT_EQ(project.transport.state, 0);
    EXPECT_EQ(project.transport.bpm, 140.0f);
    EXPECT_FALSE(project.transport.manualClock);
    EXPECT_FALSE(project.transport.beatClockHold);
    EXPECT_EQ(project.renderAspect, RenderAspect::Wide16x9);
    EXPECT_EQ(project.fullscreenRenderResolution, FullscreenRenderResolution::Full);
    EXPECT_TRUE(project.demoTitle.empty());
    EXPECT_TRUE(project.demoAuthor.empty());
    EXPECT_TRUE(project.demoDescription.empty());
}

// Several index fields default to -1: a track entry's scene, music and oneshot, and a binding's
// sourceIndex. A new effect is enabled, flagged for compilation and has historyCount 0.
TEST(ProjectModel, RecordDefaults) {
    const TrackEntry entry;
    EXPECT_EQ(entry.scene, -1);
    EXPECT_TRUE(entry.transStem.empty());
    EXPECT_EQ(entry.dur, 1.0f);
    EXPECT_EQ(entry.offset, 0.0f);
    EXPECT_EQ(entry.music, -1);
    EXPECT_EQ(entry.oneshot, -1);
    EXPECT_TRUE(entry.fullEntry);
    EXPECT_FALSE(entry.stop);

    const AudioClip clip;
    EXPECT_EQ(clip.type, 0);
    EXPECT_EQ(clip.bpm, 120.0f);

    const ChannelBinding binding;
    EXPECT_EQ(binding.channel, 0);
    EXPECT_FALSE(binding.enabled);
    EXPECT_EQ(binding.bindType, ChannelBindType::Scene);
    EXPECT_EQ(binding.sourceIndex, -1);
    EXPECT_EQ(binding.type, TextureType::Texture2D);
    EXPECT_FALSE(binding.textureLoaded);

    const ComputeEffect effect;
    EXPECT_EQ(effect.type, ComputeEffectKind::Custom);
    EXPECT_TRUE(effect.enabled);
    EXPECT_TRUE(effect.needsCompile);
    EXPECT_EQ(effect.param0 + effect.param1 + effect.param2 + effect.param3, 0.0f);
    EXPECT_EQ(effect.threadGroupX, 8u);
    EXPECT_EQ(effect.threadGroupY, 8u);
    EXPECT_EQ(effect.threadGroupZ, 1u);
    EXPECT_EQ(effect.entryPoint, "main");
    EXPECT_EQ(effect.historyCount, 0);
}

// Both constructor overloads, from std::string and from string literals, must give the same state:
// name and source set, every other field at its default, needsCompile true and no GPU objects yet.
TEST(ProjectModel, SceneAndPassFromNameAndSource) {
    const std::string name = "Intro";
    const Scene fromStrings(name, std::string("float4 main() {}"));
    const Scene fromPointers("Intro", "float4 main() {}");
    for (const Scene* scene : {&fromStrings, &fromPointers}) {
        EXPECT_EQ(scene->name, "Intro");
        EXPECT_EQ(scene->code, "float4 main() {}");
        EXPECT_TRUE(scene->description.empty());
        EXPECT_TRUE(scene->codePath.empty());
        EXPECT_TRUE(scene->precompiled.empty());
        EXPECT_TRUE(scene->bindings.empty());
        EXPECT_TRUE(scene->postfx.empty());
        EXPECT_TRUE(scene->compute.empty());
        EXPECT_EQ(scene->outputType, TextureType::Texture2D);
        EXPECT_TRUE(scene->needsCompile);
        EXPECT_EQ(scene->renderTarget, nullptr);
        EXPECT_EQ(scene->pipelineState, nullptr);
    }

    const PostFxPass pass(std::string("Bloom"), "code");
    EXPECT_EQ(pass.name, "Bloom");
    EXPECT_EQ(pass.code, "code");
    EXPECT_TRUE(pass.enabled);
    EXPECT_TRUE(pass.needsCompile);
    EXPECT_TRUE(pass.codePath.empty());
    EXPECT_TRUE(pass.lastCompiledSource.empty());
    EXPECT_TRUE(pass.precompiled.empty());
}

// renderTarget and history hold counted references. Assigning &resource adds one (2), copying the
// scene adds one (3), destroying the source drops one (2), and pushing into history adds one (3).
// Moving the pass keeps the count at 3 and empties the source, so the reference is transferred,
// not added. Leaving the scope releases the copy's and the moved pass's references, bringing the
// count back to 1.
TEST(ProjectModel, CopiesShareGpuObjectsMovesTransferThem) {
    CountedResource resource;
    {
        auto source = std::make_unique<Scene>("a", "b");
        source->renderTarget = &resource;  // takes a reference
        ASSERT_EQ(resource.refs, 2u);
        const Scene copy = *source;
        EXPECT_EQ(resource.refs, 3u);
        source.reset();
        EXPECT_EQ(resource.refs, 2u);
        EXPECT_EQ(copy.renderTarget.Get(), &resource);

        PostFxPass pass("p", "c");
        pass.history.push_back(&resource);
        PostFxPass moved = std::move(pass);
        EXPECT_EQ(resource.refs, 3u);
        EXPECT_TRUE(pass.history.empty());  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(moved.history.size(), 1u);
    }
    EXPECT_EQ(resource.refs, 1u);
}

// Only backslashes are rewritten. Doubled backslashes become //, a UNC prefix becomes //, letter
// case and existing slashes are untouched, and an empty string stays empty.
TEST(ProjectModel, ToForwardSlashesReplacesOnlyBackslashes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"assets/a.png", "assets/a.png"},
        {"assets\\tex\\a.png", "assets/tex/a.png"},
        {"C:\\Users\\Me\\\\x\\", "C:/Users/Me//x/"},
        {"\\\\server\\share\\A.PNG", "//server/share/A.PNG"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToForwardSlashes(c.in), c.out) << c.in;
    }
}

}  // namespace
