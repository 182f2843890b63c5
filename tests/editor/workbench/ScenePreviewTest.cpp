// Preview rendering on the strict headless runtime: scenes drawn with their
// channels, cycles broken by the render stack, compiles that fail keeping the
// last good pipeline, views that follow the compiled declarations, the
// preview target kept at its size, and the compute chain's dispatches.
#include "../shell/IdeTestSupport.h"

#include "graphics/CommandContext.h"
#include "graphics/ComputeChain.h"
#include "core/PathText.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "shader/CompilationService.h"
#include "shader/DxcContext.h"

#include <bit>

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinIDE;

// Reads channel 0 and uses fBeat, so every scene built from this code declares a channel-0 texture
// and depends on the beat.
constexpr const char* kFlat =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return iChannel0.Load(int3(fragCoord, 0)) + float4(fBeat, iTime, 0.0, 1.0);\n"
    "}\n";
// Samples channel 0 with a three-component coordinate, so its channel-0 register must be a cube.
constexpr const char* kCubeReader =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return iChannel0.Sample(iSampler0, float3(fragCoord / iResolution, 1.0));\n"
    "}\n";
// Refers to an undefined name, so compiling it always fails.
constexpr const char* kBroken = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return nope; }\n";

// Builds an enabled binding that feeds scene `source` into `channel`. The type is Texture2D unless
// given.
ChannelBinding SceneInput(int channel, int source, int type = TextureType::Texture2D) {
    ChannelBinding binding;
    binding.channel = channel;
    binding.enabled = true;
    binding.bindType = ChannelBindType::Scene;
    binding.sourceIndex = source;
    binding.type = type;
    return binding;
}

Scene SceneWith(const char* code, std::vector<ChannelBinding> bindings = {}) {
    Scene scene;
    scene.code = code;
    scene.bindings = std::move(bindings);
    return scene;
}

// The fixture builds a device, a direct command context, the DXC compiler and the preview renderer
// on the headless runtime, then wires them into the IDE's gpu fields with a 64 x 36 preview
// target.
class ScenePreview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Initialize(-1));
        ASSERT_TRUE(context.Initialize(&device, D3D12_COMMAND_LIST_TYPE_DIRECT));
        ASSERT_TRUE(dxc.Load());
        ASSERT_TRUE(renderer.Initialize(&device, &dxc, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr));
        ide.gpu.device = &device;
        ide.gpu.previewPass = &renderer;
        ide.gpu.compiler = std::make_unique<Quorvalin::DxcCompilationService>();
        ide.transport.bpm = 120.0f;
        ide.ResizePreviewTarget(64, 36);
        ASSERT_TRUE(ide.gpu.previewTarget.texture);
    }
    void TearDown() override {
        // It waits for the GPU before anything is released, so no work still in flight refers to a
        // freed object. Scenes and declarations are cleared before the gpu fields are reset, and
        // DXC is unloaded last.
        context.WaitForIdle();
        ReleaseComputeGlobals();
        ide.content.scenes.clear();
        ide.sceneDeclarations.clear();
        ide.gpu = {};
        context.Shutdown();
        dxc.Unload();
    }

    // Records the passes of `scene` into one list and runs it.
    std::vector<headless::Command> Frame(int scene) {
        context.BeginFrame();
        // Each frame records scene `scene` at 64 x 36 and time 1.5. It returns only the commands
        // of the last executed list, which is this frame's.
        ide.RenderScenePass(context.commandList.Get(), scene, 64, 36, 1.5);
        context.Execute();
        context.WaitForIdle();
        return headless::State().records.executed.back().commands;
    }

    // Walks the commands and remembers the last resource moved into the RENDER_TARGET state. Each
    // Draw or DrawIndexed is credited to that resource. A draw before any such barrier is reported
    // as nullptr.
    static std::vector<ID3D12Resource*> DrawTargets(const std::vector<headless::Command>& commands) {
        std::vector<ID3D12Resource*> targets;
        ID3D12Resource* last = nullptr;
        for (const headless::Command& command : commands) {
            if (const auto* barrier = std::get_if<headless::cmd::Barrier>(&command)) {
                for (const D3D12_RESOURCE_BARRIER& b : barrier->barriers) {
                    if (b.Type == D3D12_RESOURCE_BARRIER_TYPE_TRANSITION &&
                        b.Transition.StateAfter == D3D12_RESOURCE_STATE_RENDER_TARGET) {
                        last = b.Transition.pResource;
                    }
                }
            } else if (std::holds_alternative<headless::cmd::Draw>(command) ||
                       std::holds_alternative<headless::cmd::DrawIndexed>(command)) {
                targets.push_back(last);
            }
        }
        return targets;
    }

    IdeFolders folders;
    GpuDevice device;
    CommandContext context;
    DxcContext dxc;
    PreviewRenderer renderer;
    QuorvalinIDE ide;
};

TEST_F(ScenePreview, ScenesThatReadEachOtherDrawSourcesFirstAndBreakTheCycle) {
    ide.content.scenes = {SceneWith(kFlat, {SceneInput(0, 1)}), SceneWith(kFlat, {SceneInput(0, 0)}),
                          SceneWith(kFlat, {SceneInput(0, 2)})};  // scene 2 reads itself
    // Scene 0 needs scene 1 first. Scene 1 needs scene 0, which is already on the render stack, so
    // the cycle stops there and scene 1 reads scene 0's previous image. That gives two draws in
    // total.
    const auto commands = Frame(0);
    const auto targets = DrawTargets(commands);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], ide.content.scenes[1].renderTarget.Get());  // B first, reading A's last image
    EXPECT_EQ(targets[1], ide.content.scenes[0].renderTarget.Get());
    // The render stack is empty again after the pass, so every push during the recursion was
    // matched by a pop.
    EXPECT_TRUE(ide.renderStack.scenes.empty());
    EXPECT_TRUE(ide.content.scenes[0].rendered && ide.content.scenes[1].rendered);
    EXPECT_GT(ide.content.scenes[0].compiledSize, 0u);

    EXPECT_EQ(DrawTargets(Frame(2)).size(), 1u);  // itself as input: one draw, the default in its channel
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(ScenePreview, AFailedRecompileKeepsThePipelineAndStopsPlayback) {
    ide.content.scenes = {SceneWith(kFlat), SceneWith(kFlat)};
    ide.content.selectedScene = 0;
    ASSERT_TRUE(ide.CompileScene(0));
    ASSERT_TRUE(ide.CompileScene(1));
    EXPECT_EQ(ide.editorState.compileStatus, CompileStatus::OK);
    ID3D12PipelineState* good = ide.content.scenes[0].pipelineState.Get();

    // Playing state and a current clip are set here, so the test can see that a failed compile
    // stops both.
    ide.transport.state = 1;
    ide.content.currentMusicClip = 2;
    ide.editorState.compileStatus = CompileStatus::Dirty;
    ide.content.scenes[1].code = kBroken;
    EXPECT_FALSE(ide.CompileScene(1));  // not the selected scene: no status, no messages
    EXPECT_EQ(ide.editorState.compileStatus, CompileStatus::Dirty);
    EXPECT_TRUE(ide.editorState.diagnostics.empty());
    // Any failed compile, even of a scene that is not selected, stops the transport, clears the
    // clip to -1 and disables playback.
    EXPECT_EQ(ide.transport.state, 0);
    EXPECT_EQ(ide.content.currentMusicClip, -1);
    EXPECT_TRUE(ide.console.playbackDisabled);

    ide.content.scenes[0].code = kBroken;
    ide.content.scenes[0].needsCompile = true;
    EXPECT_FALSE(ide.CompileScene(0));
    const Scene& scene = ide.content.scenes[0];
    EXPECT_EQ(scene.pipelineState.Get(), good);
    // A failed compile of the selected scene keeps the last good pipeline. It resets compiledSize
    // to 0, leaves needsCompile set, and reports the error with diagnostics.
    EXPECT_EQ(scene.compiledSize, 0u);
    EXPECT_TRUE(scene.needsCompile);
    EXPECT_EQ(ide.editorState.compileStatus, CompileStatus::Error);
    EXPECT_FALSE(ide.editorState.diagnostics.empty());

    // The pass tries once, then draws on with the good pipeline.
    EXPECT_EQ(DrawTargets(Frame(0)).size(), 1u);
    // The pass clears needsCompile after its one attempt, so broken code is not recompiled on
    // every frame.
    EXPECT_FALSE(ide.content.scenes[0].needsCompile);
    EXPECT_EQ(ide.content.scenes[0].pipelineState.Get(), good);

    ide.content.scenes[0].code = kFlat;
    EXPECT_TRUE(ide.CompileScene(0));
    // A successful compile enables playback again.
    EXPECT_FALSE(ide.console.playbackDisabled);
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(ScenePreview, ChannelViewsFollowTheCompiledDeclarations) {
    // Scene 0 reads a cube at channel 0; scene targets are 2D, so it gets the
    // default cube. Its binding then turns 2D without a recompile: the
    // register is still a cube and must keep a cube view.
    ide.content.scenes = {SceneWith(kCubeReader, {SceneInput(0, 1, TextureType::TextureCube)}), SceneWith(kFlat)};
    // Two draws happen: scene 1 first, then scene 0 with the default cube in its channel.
    EXPECT_EQ(DrawTargets(Frame(0)).size(), 2u);
    ide.content.scenes[0].bindings[0].type = TextureType::Texture2D;
    // The binding now says 2D, but without a recompile the frame still draws twice and the runtime
    // reports no view mismatch.
    EXPECT_EQ(DrawTargets(Frame(0)).size(), 2u);
    // A lone disabled cube binding declares nothing: a 2D register, a 2D default.
    ide.content.scenes.push_back(SceneWith(kFlat, {SceneInput(0, 1, TextureType::TextureCube)}));
    ide.content.scenes[2].bindings[0].enabled = false;
    EXPECT_EQ(DrawTargets(Frame(2)).size(), 1u);
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(ScenePreview, ResizingToTheSameSizeKeepsEveryObject) {
    ide.content.scenes = {SceneWith(kFlat)};
    Frame(0);
    const PreviewTarget before = ide.gpu.previewTarget;
    ID3D12Resource* sceneTarget = ide.content.scenes[0].renderTarget.Get();
    ID3D12DescriptorHeap* sceneHeap = ide.content.scenes[0].srvHeap.Get();
    ide.ResizePreviewTarget(64, 36);
    // Asking for the size the targets already have leaves every object in place, and the scene
    // keeps its rendered image.
    ide.EnsureSceneTarget(0, 64, 36);
    EXPECT_EQ(ide.gpu.previewTarget.texture.Get(), before.texture.Get());
    EXPECT_EQ(ide.gpu.previewTarget.rtvHeap.Get(), before.rtvHeap.Get());
    EXPECT_EQ(ide.content.scenes[0].renderTarget.Get(), sceneTarget);
    EXPECT_EQ(ide.content.scenes[0].srvHeap.Get(), sceneHeap);
    EXPECT_TRUE(ide.content.scenes[0].rendered);

    ide.ResizePreviewTarget(32, 18);
    ide.EnsureSceneTarget(0, 32, 18);
    // A new size recreates the scene target. The new target holds no image yet, so the scene no
    // longer counts as rendered.
    EXPECT_NE(ide.content.scenes[0].renderTarget.Get(), sceneTarget);
    EXPECT_FALSE(ide.content.scenes[0].rendered);
    EXPECT_EQ(ide.gpu.previewTarget.width, 32u);
    ide.ResizePreviewTarget(0, 18);  // ignored
    EXPECT_EQ(ide.gpu.previewTarget.width, 32u);
}

// Compute effect with constants at b0, the scene image at t0, the history frame at t1 and the
// output at u0. It runs in 8 x 8 thread groups.
constexpr const char* kComputeEffect =
    "cbuffer Params : register(b0) { float param0; float param1; float param2; float param3;\n"
    "    float time; float invWidth; float invHeight; uint frame; };\n"
    "Texture2D<float4> source : register(t0);\n"
    "Texture2D<float4> previous : register(t1);\n"
    "RWTexture2D<float4> result : register(u0);\n"
    "[numthreads(8, 8, 1)]\n"
    "void main(uint3 id : SV_DispatchThreadID) {\n"
    "    result[id.xy] = source.Load(int3(id.xy, 0)) * param0 + previous.Load(int3(id.xy, 0)) * time;\n"
    "}\n";

// An enabled effect with param0 set to 0.5 and the given history length.
ComputeEffect Effect(const char* code, int historyCount = 0) {
    ComputeEffect effect;
    effect.code = code;
    effect.enabled = true;
    effect.historyCount = historyCount;
    effect.param0 = 0.5f;
    return effect;
}

TEST_F(ScenePreview, ComputeEffectsPingPongAndSkipAnEffectThatDoesNotCompile) {
    Scene scene = SceneWith(kFlat);
    // The middle effect is not HLSL, so its compile fails and the chain has to go on without it.
    scene.compute = {Effect(kComputeEffect, 2), Effect("this is not HLSL"), Effect(kComputeEffect, 3)};
    ide.content.scenes = {scene};
    ide.content.selectedScene = 0;
    ide.view.mode = EditorMode::Scene;
    // Two frames are run, and only the second frame's command list is checked below.
    for (int frame = 0; frame < 2; ++frame) {
        context.BeginFrame();
        ASSERT_TRUE(ide.RenderPreviewFrame(context.commandList.Get()));
        context.Execute();
        context.WaitForIdle();
    }
    const auto& commands = headless::State().records.executed.back().commands;
    // Group counts round up: 64 / 8 = 8 and 36 / 8 = 4.5, which becomes 5, so the last partial row
    // of pixels is still covered.
    const auto dispatches = headless::CommandsOf<headless::cmd::Dispatch>(commands);
    ASSERT_EQ(dispatches.size(), 2u);  // the broken middle effect is skipped
    EXPECT_EQ(dispatches[0]->x, 8u);   // 64 x 36 in 8 x 8 groups
    EXPECT_EQ(dispatches[0]->y, 5u);
    const ComputeTargetPair& pair = SharedComputeChain().targets.at(0);
    const auto copies = headless::CommandsOf<headless::cmd::CopyResource>(commands);
    ASSERT_FALSE(copies.empty());
    // The chain's last output is copied into the preview target. With two effects run, A and then
    // B, the last output is in B.
    EXPECT_EQ(copies.back()->destination, ide.gpu.previewTarget.texture.Get());
    EXPECT_EQ(copies.back()->source, pair.targetB.Get());  // A from the scene, then B from A
    const auto& effects = ide.content.scenes[0].compute;
    // The broken effect is left without a pipeline state, which is why it is skipped.
    EXPECT_FALSE(effects[1].pipelineState);
    // Each working effect holds as many history textures as its historyCount, here 2 and 3.
    EXPECT_EQ(effects[0].history.size(), 2u);
    EXPECT_EQ(effects[2].history.size(), 3u);
    EXPECT_TRUE(effects[0].historyReady);
    // History is read at t1 from the compute state the dispatch moved it to.
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(ScenePreview, ComputeHistoryHoldsTheWantedCountUpToEight) {
    // Counts are clamped to the range 0 to 8: -2 gives 0 and 12 gives 8.
    const struct {
        int historyCount;
        std::size_t textures;
    } cases[] = {{-2, 0}, {0, 0}, {1, 1}, {3, 3}, {8, 8}, {12, 8}};
    for (const auto& c : cases) {
        ComputeEffect effect = Effect(kComputeEffect, c.historyCount);
        ide.EnsureComputeHistory(effect, 64, 36);
        EXPECT_EQ(effect.history.size(), c.textures) << c.historyCount;
        if (c.textures > 0) {
            // A size change makes the history again, empty and not yet valid.
            effect.historyIndex = 1;
            effect.historyReady = true;
            ID3D12Resource* first = effect.history[0].Get();
            ide.EnsureComputeHistory(effect, 32, 18);
            ASSERT_EQ(effect.history.size(), c.textures);
            EXPECT_NE(effect.history[0].Get(), first);
            EXPECT_EQ(effect.historyIndex, 0);
            EXPECT_FALSE(effect.historyReady);
        }
        // The textures replaced by the resize are freed before the next case.
        ide.FlushDeferredReleases();
    }
}

// Mixes channel 0, the input, half and half with channel 1, the history frame.
constexpr const char* kPostEffect =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return iChannel0.Load(int3(fragCoord, 0)) * 0.5 + iChannel1.Load(int3(fragCoord, 0)) * 0.5;\n"
    "}\n";

TEST_F(ScenePreview, PostChainsDrawAtMost32EffectsAndEndInAOrBByParity) {
    ide.content.scenes = {SceneWith(kFlat)};
    PostFxPass effect;
    effect.code = kPostEffect;
    std::vector<std::string> errors;
    // The effect is compiled once, and every copy made from it below shares its pipeline.
    ASSERT_TRUE(ide.CompilePostFxPass(effect, errors)) << (errors.empty() ? "" : errors.front());
    Scene& scene = ide.content.scenes[0];
    for (const std::size_t count : {std::size_t{3}, std::size_t{40}}) {
        SCOPED_TRACE(count);
        scene.postfx.assign(count, effect);
        for (PostFxPass& pass : scene.postfx) {
            pass.history.clear();  // each effect keeps a history of its own
        }
        scene.postfx[1].enabled = false;  // skipped, and not counted
        context.BeginFrame();
        ID3D12Resource* result = ide.RenderSceneWithEffects(context.commandList.Get(), 0, 64, 36, 0.5);
        context.Execute();
        context.WaitForIdle();
        // One effect is disabled, so 3 copies draw 2 effects and 40 copies draw 39, capped at 32.
        // One more draw is the scene itself.
        const std::size_t drawn = std::min<std::size_t>(count - 1, 32);
        EXPECT_EQ(DrawTargets(headless::State().records.executed.back().commands).size(), drawn + 1);
        // The first effect writes A and the second writes B, so an odd number of effects ends in A
        // and an even number ends in B. Here both 2 and 32 end in B.
        EXPECT_EQ(result, drawn % 2 == 1 ? scene.postTargetA.Get() : scene.postTargetB.Get());
        EXPECT_TRUE(scene.postChainRan);
    }
    EXPECT_TRUE(scene.postfx.back().history.empty());  // past the 32nd: never drawn

    // The drafts of the Post FX mode draw into the shared pair and leave the
    // scene's pair and its effects' histories alone.
    ID3D12Resource* ownA = scene.postTargetA.Get();
    // The ring position of the scene's first effect is saved, so the test can check that drawing
    // the drafts did not advance it.
    const int ring = scene.postfx[0].historyIndex;
    // postChainRan is cleared, so the check below shows whether the Post FX mode ran the scene's
    // own chain.
    scene.postChainRan = false;
    ide.view.mode = EditorMode::PostFx;
    ide.postFxDrafts.sourceScene = 0;
    ide.postFxDrafts.passes = {effect};
    ide.postFxDrafts.passes[0].history.clear();
    context.BeginFrame();
    ASSERT_TRUE(ide.RenderPreviewFrame(context.commandList.Get()));
    context.Execute();
    context.WaitForIdle();
    EXPECT_TRUE(ide.sharedPost.targetA);
    EXPECT_EQ(scene.postTargetA.Get(), ownA);
    EXPECT_FALSE(scene.postChainRan);
    EXPECT_EQ(scene.postfx[0].historyIndex, ring);
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(ScenePreview, ANewHistoryIsSeededWithTheInputThenFollowsTheOutput) {
    ide.content.scenes = {SceneWith(kFlat)};
    PostFxPass effect;
    effect.code = kPostEffect;
    std::vector<std::string> errors;
    ASSERT_TRUE(ide.CompilePostFxPass(effect, errors));
    ide.content.scenes[0].postfx = {effect};
    context.BeginFrame();
    ide.RenderSceneWithEffects(context.commandList.Get(), 0, 64, 36, 0.5);
    context.Execute();
    context.WaitForIdle();
    const auto& commands = headless::State().records.executed.back().commands;
    const auto copies = headless::CommandsOf<headless::cmd::CopyResource>(commands);
    const PostFxPass& pass = ide.content.scenes[0].postfx[0];
    ASSERT_EQ(copies.size(), 5u);  // four seeds from the scene's image, then the output
    // A new history has each of its four textures seeded with the scene's image before the effect
    // reads any of them.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(copies[i]->source, ide.content.scenes[0].renderTarget.Get());
        EXPECT_EQ(copies[i]->destination, pass.history[i].Get());
    }
    // The effect's output, in postTargetA, is copied into history slot 1, the slot the ring moves
    // to next.
    EXPECT_EQ(copies[4]->source, ide.content.scenes[0].postTargetA.Get());
    EXPECT_EQ(copies[4]->destination, pass.history[1].Get());
    EXPECT_EQ(pass.historyIndex, 1);  // next frame's t1 is this frame's output

    // A failed compile drops the effect's pipeline state, and with it the effect.
    PostFxPass broken = effect;
    broken.code = kBroken;
    broken.needsCompile = true;
    // The `errors` vector is reused here, and the failed compile adds to it.
    EXPECT_FALSE(ide.CompilePostFxPass(broken, errors));
    EXPECT_FALSE(broken.pipelineState);
    EXPECT_TRUE(broken.needsCompile);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(ScenePreview, PostFxModeWithoutASourceShowsOpaqueBlack) {
    ide.view.mode = EditorMode::PostFx;
    // No scene exists at index 3, so the Post FX mode has no source to draw.
    ide.postFxDrafts.sourceScene = 3;
    context.BeginFrame();
    ASSERT_TRUE(ide.RenderPreviewFrame(context.commandList.Get()));
    context.Execute();
    context.WaitForIdle();
    // Subresource 0 is read back as RGBA8: 64 * 36 pixels of 4 bytes each. The first pixel must be
    // opaque black.
    const std::vector<std::uint8_t> pixels = headless::ReadSubresource(ide.gpu.previewTarget.texture.Get(), 0);
    ASSERT_EQ(pixels.size(), 64u * 36u * 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<std::uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

// Blends channel 0 into channel 1 by iTime, so iTime carries the transition's progress.
constexpr const char* kFade =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    int3 p = int3(fragCoord, 0);\n"
    "    return lerp(iChannel0.Load(p), iChannel1.Load(p), iTime);\n"
    "}\n";

TEST_F(ScenePreview, ADemoTransitionBlendsAtItsProgressAndEndsWhilePlaying) {
    // The preset roots point at temporary folders, and the Transitions category gets a single Fade
    // entry whose stem matches the transition below.
    SetPresetRoots(PathToUtf8(folders.Path("workspace")), PathToUtf8(folders.Path("app")));
    ThePresetLibrary().Category(PresetLibrary::kTransitions).entries = {{"Fade", kFade, "fade.hlsl", "fade"}};
    ide.content.scenes = {SceneWith(kFlat), SceneWith(kFlat)};
    ide.view.mode = EditorMode::Demo;
    ide.transport.state = 1;
    ide.transport.bpm = 120.0f;
    ide.transition.active = true;
    // At 120 bpm a beat lasts half a second. So 8.5 s is beat 17, giving progress (17 - 16) / 2 =
    // 0.5, and 9.0 s is beat 18, where the transition ends.
    ide.transition.startBeat = 16.0;
    ide.transition.durationBeats = 2.0;
    ide.transition.fromScene = 0;
    ide.transition.toScene = 1;
    ide.transition.toStartBeat = 16.0;
    ide.transition.toOffset = 4.0f;
    ide.transition.stem = "fade";
    ide.transition.pendingScene = 1;
    auto frameAt = [this](double seconds) {
        ide.transport.time = seconds;
        context.BeginFrame();
        EXPECT_TRUE(ide.RenderPreviewFrame(context.commandList.Get()));
        context.Execute();
        context.WaitForIdle();
        return headless::State().records.executed.back().commands;
    };
    auto commands = frameAt(8.5);  // beat 17: halfway
    auto targets = DrawTargets(commands);
    ASSERT_EQ(targets.size(), 3u);  // both scenes, then the blend into the preview
    EXPECT_EQ(targets.back(), ide.gpu.previewTarget.texture.Get());
    EXPECT_TRUE(ide.transition.pipelineState);
    bool halfway = false;
    // The progress reaches the blend shader as a root constant, so the test looks for the bit
    // pattern of 0.5f among all root constant values.
    for (const auto* constants : headless::CommandsOf<headless::cmd::SetRootConstants>(commands)) {
        for (const std::uint32_t value : constants->values) {
            halfway = halfway || value == std::bit_cast<std::uint32_t>(0.5f);
        }
    }
    EXPECT_TRUE(halfway);
    EXPECT_TRUE(ide.transition.active);

    commands = frameAt(9.0);  // beat 18: over, the target scene alone
    EXPECT_FALSE(ide.transition.active);
    // When the transition ends, the target scene becomes selected and takes toStartBeat and
    // toOffset as its start beat and offset.
    EXPECT_EQ(ide.content.selectedScene, 1);
    EXPECT_EQ(ide.content.currentSceneStartBeat, 16.0);
    EXPECT_EQ(ide.content.currentSceneOffset, 4.0f);
    targets = DrawTargets(commands);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], ide.content.scenes[1].renderTarget.Get());
    // The preset library is shared, so the Fade entry is removed and later tests do not see it.
    ThePresetLibrary().Category(PresetLibrary::kTransitions).entries.clear();
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

}  // namespace
