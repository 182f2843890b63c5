// The player's frame beyond a plain scene, read back from the headless
// runtime's recorded commands and descriptors: scenes that read other scenes
// (order, cycles, references to deleted scenes, the views each channel
// gets), post chains (ping-pong targets, history rings), compute effects
// (dispatch sizes, Params bytes, history views, the D3DCompile fallback),
// transitions (pipelines from blobs, generated or cached, and the blended
// frame), and the interface windows (bound to the back buffer, clicked at
// the render size).
//
// Index: [SECTION] Helpers, Scene inputs, Post chain, Compute effects,
// Transitions, Interface.
#include "PlayerGpuFixture.h"

#include "graphics/PreviewRenderer.h"
#include "platform/Window.h"
#include "shader/DxcContext.h"
#include "support/ImGuiHarness.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

using namespace player_testing;
using headless::Command;
using headless::CommandsOf;
using headless::DescriptorInfo;
using testing_support::ImGuiHarness;
using testing_support::WriteFile;
namespace cmd = headless::cmd;

using PlayerFrame = PlayerGpuTest;

// [SECTION] Helpers ------------------------------------------------------------------

// The pipeline state of every draw, in order.
std::vector<ID3D12PipelineState*> DrawnPipelines(const std::vector<Command>& commands) {
    // `current` is the pipeline from the most recent `SetPipelineState`, or null if a draw comes
    // before any. Each `Draw` records it, so the result has one entry per draw in command order.
    std::vector<ID3D12PipelineState*> drawn;
    ID3D12PipelineState* current = nullptr;
    for (const Command& command : commands) {
        if (const auto* set = std::get_if<cmd::SetPipelineState>(&command)) {
            current = set->pipelineState;
        } else if (std::holds_alternative<cmd::Draw>(command)) {
            drawn.push_back(current);
        }
    }
    return drawn;
}

// The scene index of every draw (-1 for a pipeline that is no scene's).
std::vector<int> DrawnScenes(const std::vector<Command>& commands, const DemoPlayer& player) {
    // A draw maps to the scene whose pipeline pointer matches. Post passes, compute and transition
    // draws match no scene and give -1.
    std::vector<int> scenes;
    for (ID3D12PipelineState* pipeline : DrawnPipelines(commands)) {
        int found = -1;
        for (std::size_t i = 0; i < player.project.scenes.size(); ++i) {
            if (player.project.scenes[i].pipelineState.Get() == pipeline) {
                found = static_cast<int>(i);
            }
        }
        scenes.push_back(found);
    }
    return scenes;
}

// The resource each draw renders into, for draws into textures other than
// the back buffer: the last one moved into the render-target state before it.
std::vector<ID3D12Resource*> DrawTargets(const std::vector<Command>& commands) {
    // Only transition barriers whose after-state is `RENDER_TARGET` move `current`. A draw before
    // any such barrier records null.
    std::vector<ID3D12Resource*> targets;
    ID3D12Resource* current = nullptr;
    for (const Command& command : commands) {
        if (const auto* barrier = std::get_if<cmd::Barrier>(&command)) {
            for (const D3D12_RESOURCE_BARRIER& entry : barrier->barriers) {
                if (entry.Type == D3D12_RESOURCE_BARRIER_TYPE_TRANSITION &&
                    entry.Transition.StateAfter == D3D12_RESOURCE_STATE_RENDER_TARGET) {
                    current = entry.Transition.pResource;
                }
            }
        } else if (std::holds_alternative<cmd::Draw>(command)) {
            targets.push_back(current);
        }
    }
    return targets;
}

// The render-target view bound for the last draw.
SIZE_T LastDrawTarget(const std::vector<Command>& commands) {
    // `bound` follows the first render target of each `SetRenderTargets`, with 0 for an empty
    // list. The value kept is the one in force at the last draw, or 0 if there was no draw.
    SIZE_T bound = 0;
    SIZE_T atLastDraw = 0;
    for (const Command& command : commands) {
        if (const auto* targets = std::get_if<cmd::SetRenderTargets>(&command)) {
            bound = targets->renderTargets.empty() ? 0 : targets->renderTargets[0].ptr;
        } else if (std::holds_alternative<cmd::Draw>(command)) {
            atLastDraw = bound;
        }
    }
    return atLastDraw;
}

// Root constants are recorded as raw 32-bit words. `bit_cast` reads them back as the floats the
// shader sees, such as `iTime`.
std::vector<float> AsFloats(const std::vector<std::uint32_t>& bits) {
    std::vector<float> values;
    for (std::uint32_t value : bits) {
        values.push_back(std::bit_cast<float>(value));
    }
    return values;
}

// Looks up a CBV/SRV/UAV heap's descriptors by slot, at heap start plus slot times the device's
// increment. A slot the headless runtime has no record of fails the expectation but returns a
// default `DescriptorInfo`, so the test can go on.
class Slots {
public:
    Slots(GpuDevice& gpu, ID3D12DescriptorHeap* heap)
        : first_(heap->GetCPUDescriptorHandleForHeapStart()),
          increment_(gpu.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV)) {}
    DescriptorInfo operator[](UINT slot) const {
        const auto info = headless::InspectDescriptor(D3D12_CPU_DESCRIPTOR_HANDLE{first_.ptr + slot * increment_});
        EXPECT_TRUE(info.has_value()) << "slot " << slot;
        return info.value_or(DescriptorInfo{});
    }
    ID3D12Resource* Resource(UINT slot) const { return (*this)[slot].resource; }

private:
    D3D12_CPU_DESCRIPTOR_HANDLE first_;
    UINT increment_;
};

// An enabled channel binding that reads scene `source`, viewed as a 2D texture unless `type` says
// otherwise.
ChannelBinding Reads(int channel, int source, int type = TextureType::Texture2D) {
    ChannelBinding binding;
    binding.channel = channel;
    binding.enabled = true;
    binding.sourceIndex = source;
    binding.type = type;
    return binding;
}

// A post pass whose only shader is a precompiled blob path. `Pass("")` has no blob at all.
PostFxPass Pass(const std::string& blob, bool enabled = true) {
    PostFxPass pass("p", "");
    pass.precompiled = blob;
    pass.enabled = enabled;
    return pass;
}

// A compute effect that blends `Input` toward `Previous` by `param0`. Its `Params` layout (seven
// floats, then `uint frame` at byte 28) is what `ParamsBytes` rebuilds.
constexpr const char* kEchoSource = R"(
Texture2D<float4> Input : register(t0);
Texture2D<float4> Previous : register(t1);
RWTexture2D<float4> Output : register(u0);
cbuffer Params : register(b0) {
    float param0; float param1; float param2; float param3;
    float time; float invWidth; float invHeight; uint frame;
};
[numthreads(8, 4, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    Output[id.xy] = lerp(Input.Load(int3(id.xy, 0)), Previous.Load(int3(id.xy, 0)), param0);
}
)";

// [SECTION] Scene inputs -----------------------------------------------------------

struct InputCase {
    const char* name;
    int scenes;
    // Each pair adds the binding to scene `first`'s bindings. `drawn` lists the scene of every
    // draw in the frame.
    std::vector<std::pair<int, ChannelBinding>> bindings;  // reader, binding
    std::vector<int> drawn;                                 // scenes in drawing order
};

// Every case shows scene 0 with one `Cut`. The sources a scene reads are drawn before it, once per
// reading binding, a scene reached again through a cycle is not drawn again, and the shown picture
// is copied out exactly once.
TEST_F(PlayerFrame, ScenesDrawWhatTheyReadFirstOncePerReaderAndCutCycles) {
    ChannelBinding file = Reads(0, 1);
    file.bindType = ChannelBindType::File;
    const InputCase cases[] = {
        {"the source first", 2, {{0, Reads(0, 1)}}, {1, 0}},
        {"a cycle of two: each once, the inner one first", 2, {{0, Reads(0, 1)}, {1, Reads(0, 0)}}, {1, 0}},
        {"a cycle of three", 3, {{0, Reads(0, 1)}, {1, Reads(0, 2)}, {2, Reads(0, 0)}}, {2, 1, 0}},
        {"a source read by two readers is drawn for each", 3,
         {{0, Reads(0, 1)}, {0, Reads(1, 2)}, {1, Reads(0, 2)}}, {2, 1, 2, 0}},
        // An index far past the scenes, as a damaged file may hold, would
        // fault if it were ever used to reach a scene.
        {"itself and scenes that do not exist draw nothing more", 1,
         {{0, Reads(0, 0)}, {0, Reads(1, 7)}, {0, Reads(2, 1000000)}}, {0}},
        {"a file binding's source index counts too", 2, {{0, file}}, {1, 0}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The runtime's error records are shared across cases. Clearing them here makes each
        // case's `RuntimeErrors()` check see only its own frame.
        headless::State().records.errors.clear();
        Project project;
        project.scenes = Scenes(c.scenes);
        for (const auto& [reader, binding] : c.bindings) {
            // `reader` picks the scene that holds the binding, so it must be below `c.scenes`.
            project.scenes[static_cast<std::size_t>(reader)].bindings.push_back(binding);
        }
        project.track.rows = {Cut(0, 0)};
        LoadToReady(Save(project));
        player->Update(0.1f);
        const std::vector<Command> commands = Frame();
        EXPECT_EQ(DrawnScenes(commands, *player), c.drawn);
        const auto copies = CommandsOf<cmd::CopyResource>(commands);
        // The frame's one `CopyResource` carries scene 0's picture. Sources drawn for a reader are
        // never copied out themselves.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0]->source, player->project.scenes[0].renderTarget.Get());
        EXPECT_EQ(RuntimeErrors(), "");
    }
}

// Channel 3 asks for a cube from a 2D picture and gets null in the cube shape. Channel 6 is bound
// twice and the second binding, the cube scene, wins, viewed as 2D, which shows its first face.
// Channel 7 has no binding and is null 2D.
TEST_F(PlayerFrame, EachChannelViewsItsLastUsableSourceOrIsNullInItsDeclaredShape) {
    Project project;
    project.scenes = Scenes(3);
    project.scenes[2].outputType = TextureType::TextureCube;
    ChannelBinding file = Reads(5, -1);
    file.bindType = ChannelBindType::File;
    file.path = "assets/noise.png";
    project.scenes[0].bindings = {
        Reads(0, 1),                           // another scene
        Reads(1, 0),                           // itself: it would read the target it draws into
        Reads(2, 1000000),                     // a scene that does not exist
        Reads(3, 1, TextureType::TextureCube),  // a cube read of a 2D picture
        Reads(4, 2, TextureType::TextureCube),  // a cube read of a cube picture
        file,                                  // the player decodes no images
        Reads(6, 1), Reads(6, 2),              // the last one wins: a cube picture's first face
    };
    project.track.rows = {Cut(0, 0)};
    LoadToReady(Save(project));
    player->Update(0.1f);
    Frame();

    struct Expected {
        ID3D12Resource* resource;
        D3D12_SRV_DIMENSION dimension;
    };
    ID3D12Resource* flat = player->project.scenes[1].renderTarget.Get();
    ID3D12Resource* cube = player->project.scenes[2].renderTarget.Get();
    const Expected expected[8] = {
        {flat, D3D12_SRV_DIMENSION_TEXTURE2D},    {nullptr, D3D12_SRV_DIMENSION_TEXTURE2D},
        {nullptr, D3D12_SRV_DIMENSION_TEXTURE2D}, {nullptr, D3D12_SRV_DIMENSION_TEXTURECUBE},
        {cube, D3D12_SRV_DIMENSION_TEXTURECUBE},  {nullptr, D3D12_SRV_DIMENSION_TEXTURE2D},
        {cube, D3D12_SRV_DIMENSION_TEXTURE2D},    {nullptr, D3D12_SRV_DIMENSION_TEXTURE2D},
    };
    // In a scene's SRV heap the slot number equals the channel number.
    const Slots channels(gpu, player->project.scenes[0].srvHeap.Get());
    for (UINT channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        const DescriptorInfo view = channels[channel];
        EXPECT_EQ(view.kind, headless::DescriptorKind::ShaderResourceView);
        EXPECT_EQ(view.resource, expected[channel].resource);
        EXPECT_EQ(view.viewDimension, static_cast<UINT>(expected[channel].dimension));
        EXPECT_EQ(view.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    }
    EXPECT_EQ(RuntimeErrors(), "");
}

// [SECTION] Post chain -------------------------------------------------------------

TEST_F(PlayerFrame, PostPassesPingPongAndSeedTheirHistoryFromTheirFirstInput) {
    // The four passes are enabled, disabled, blob-less and enabled.
    Project project;
    project.scenes = Scenes(1);
    project.scenes[0].postfx = {Pass("assets/shaders/post_0.cso"), Pass("assets/shaders/post_1.cso", false),
                                Pass(""), Pass("assets/shaders/post_3.cso")};
    project.track.rows = {Cut(0, 0)};
    LoadToReady(Save(project));
    player->Update(0.1f);
    const std::vector<Command> commands = Frame();

    Scene& scene = player->project.scenes[0];
    ID3D12Resource* picture = scene.renderTarget.Get();
    ID3D12Resource* a = scene.postTargetA.Get();
    ID3D12Resource* b = scene.postTargetB.Get();
    const std::vector<ID3D12PipelineState*> drawn = DrawnPipelines(commands);
    // Three draws: the scene, pass 0 and pass 3. The disabled pass and the pass without a blob are
    // skipped and do not take a ping-pong turn.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1], scene.postfx[0].pipelineState.Get());
    EXPECT_EQ(drawn[2], scene.postfx[3].pipelineState.Get());
    // The scene renders into its own picture, pass 0 into target A and pass 3 into target B. Each
    // pass writes the target its input is not in.
    EXPECT_EQ(DrawTargets(commands), (std::vector<ID3D12Resource*>{picture, a, b}));

    // Seeding: four copies of each pass's input; then each pass's output
    // into its ring; then the chain's result into the back buffer.
    std::vector<std::pair<ID3D12Resource*, ID3D12Resource*>> copies;  // destination, source
    for (const cmd::CopyResource* copy : CommandsOf<cmd::CopyResource>(commands)) {
        copies.emplace_back(copy->destination, copy->source);
    }
    const auto& first = scene.postfx[0].history;
    const auto& last = scene.postfx[3].history;
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(last.size(), 4u);
    // Read in order: pass 0's ring is filled four times from its input, and pass 0 copies its
    // output into ring entry 1. Pass 3's ring is then filled from its input A, pass 3 copies its
    // output into its entry 1, and B, the chain's result, goes to the back buffer.
    const std::vector<std::pair<ID3D12Resource*, ID3D12Resource*>> expected = {
        {first[0].Get(), picture}, {first[1].Get(), picture}, {first[2].Get(), picture}, {first[3].Get(), picture},
        {first[1].Get(), a},       {last[0].Get(), a},        {last[1].Get(), a},        {last[2].Get(), a},
        {last[3].Get(), a},        {last[1].Get(), b},        {chain.GetCurrentBackBuffer(), b},
    };
    EXPECT_EQ(copies, expected);

    // Pass slots: 8 per pass that ran. t0 the input, t1-t4 the ring newest
    // first (seeded, so all the input), t5-t7 opaque black.
    const Slots slots(gpu, scene.postSrvHeap.Get());
    ID3D12Resource* black = player->offscreenTarget.Get();
    // Before pass 0 runs, entry 0 is the newest, so t1..t4 walk the ring backwards as 0, 3, 2, 1.
    // Slots t5..t7 are filled with `offscreenTarget`.
    const std::vector<ID3D12Resource*> firstPass = {picture,         first[0].Get(), first[3].Get(), first[2].Get(),
                                                    first[1].Get(), black,          black,          black};
    for (UINT slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(slots.Resource(slot), firstPass[slot]) << "slot " << slot;
    }
    // Slot 8 is the first slot of the next pass that ran (pass 3), whose input is pass 0's output,
    // A.
    EXPECT_EQ(slots.Resource(8), a);
    // The first frame's output went to entry 1, so the write index is 1 and the ring counts as
    // filled.
    EXPECT_EQ(scene.postfx[0].historyIndex, 1);
    EXPECT_TRUE(scene.postfx[0].historyReady);
    EXPECT_TRUE(scene.postfx[1].history.empty());  // disabled: never set up
    EXPECT_EQ(RuntimeErrors(), "");
}

TEST_F(PlayerFrame, APostHistoryRingAdvancesEachFrameAndRestartsWithNewTargets) {
    Project project;
    project.scenes = Scenes(1);
    project.scenes[0].postfx = {Pass("assets/shaders/post_0.cso")};
    project.track.rows = {Cut(0, 0)};
    LoadToReady(Save(project));
    player->Update(0.1f);
    Frame();
    const std::vector<Command> second = Frame();

    Scene& scene = player->project.scenes[0];
    PostFxPass& pass = scene.postfx[0];
    const std::vector<ID3D12Resource*> ring = {pass.history[0].Get(), pass.history[1].Get(), pass.history[2].Get(),
                                               pass.history[3].Get()};
    // No seeding: one copy into the ring (slot 2 now) and one to the back buffer.
    const auto copies = CommandsOf<cmd::CopyResource>(second);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->destination, ring[2]);
    EXPECT_EQ(pass.historyIndex, 2);
    // The frame's t1 was last frame's output (slot 1), then back around the ring.
    const Slots slots(gpu, scene.postSrvHeap.Get());
    // The newest first order starts at last frame's entry 1 and steps back to 0, 3 and 2. Entry 2
    // is still the oldest frame when it is read, because the copy into it comes after the draw.
    EXPECT_EQ((std::vector<ID3D12Resource*>{slots.Resource(1), slots.Resource(2), slots.Resource(3),
                                            slots.Resource(4)}),
              (std::vector<ID3D12Resource*>{ring[1], ring[0], ring[3], ring[2]}));

    // A new render size makes new targets and a new ring, seeded again.
    // Held, so that the new target cannot take the old one's address.
    const ComRef<ID3D12Resource> oldTarget = scene.postTargetA;
    player->Resize(32, 16);
    const std::vector<Command> resized = Frame();
    EXPECT_NE(scene.postTargetA.Get(), oldTarget.Get());
    const D3D12_RESOURCE_DESC desc = scene.postTargetA->GetDesc();
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    ASSERT_EQ(pass.history.size(), 4u);
    EXPECT_EQ(pass.history[0]->GetDesc().Width, 32u);
    // The new ring was filled again and took this frame's output at entry 1, as on the first
    // frame. The first four copies of the frame are that filling, from the scene's picture.
    EXPECT_EQ(pass.historyIndex, 1);
    const auto reseeded = CommandsOf<cmd::CopyResource>(resized);
    ASSERT_GE(reseeded.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reseeded[i]->source, scene.renderTarget.Get());
        EXPECT_EQ(reseeded[i]->destination, pass.history[i].Get());
    }
}

TEST_F(PlayerFrame, APostChainRunsAtMost32Passes) {
    Project project;
    project.scenes = Scenes(1);
    for (int i = 0; i < 40; ++i) {
        project.scenes[0].postfx.push_back(Pass("assets/shaders/post_" + std::to_string(i) + ".cso"));
    }
    project.track.rows = {Cut(0, 0)};
    LoadToReady(Save(project));
    player->Update(0.1f);
    // 40 passes give one scene draw plus 32 pass draws. Pass 32 and those after it are never
    // prepared, so their rings stay empty.
    EXPECT_EQ(DrawnPipelines(Frame()).size(), 1u + 32u);
    EXPECT_TRUE(player->project.scenes[0].postfx[32].history.empty());
    EXPECT_EQ(RuntimeErrors(), "");
}

// [SECTION] Compute effects -----------------------------------------------------------

std::vector<std::uint8_t> ParamsBytes(const std::array<float, 7>& floats, std::uint32_t frame) {
    // 32 bytes: `param0..3`, `time`, `invWidth` and `invHeight` as floats at offsets 0..27, and
    // `frame` as a `uint32` at offset 28, matching the cbuffer in `kEchoSource`.
    std::vector<std::uint8_t> bytes(32);
    std::memcpy(bytes.data(), floats.data(), sizeof floats);
    std::memcpy(bytes.data() + 28, &frame, sizeof frame);
    return bytes;
}

TEST_F(PlayerFrame, ComputeEffectsDispatchByGroupSizeWithTheirParamsAndHistory) {
    ComputeEffect echo;  // compiled from source: no blob
    echo.code = kEchoSource;
    echo.threadGroupX = 8;
    echo.threadGroupY = 4;
    echo.historyCount = 2;
    echo.param0 = 0.25f;
    echo.param1 = 0.5f;
    echo.param2 = 0.75f;
    echo.param3 = 1.0f;
    ComputeEffect disabled = echo;
    disabled.enabled = false;
    ComputeEffect broken;
    broken.code = "this is not HLSL";
    ComputeEffect blob;  // from its blob; groups below 2 count as 1; no history
    // This effect is built from a blob written with tag 900. Its group size of 0 by 1 is counted
    // as 1 by 1.
    blob.precompiled = "assets/shaders/compute_3.cso";
    blob.threadGroupX = 0;
    blob.threadGroupY = 1;
    Project project;
    project.scenes = Scenes(1);
    project.scenes[0].compute = {echo, disabled, broken, blob};
    project.track.rows = {Cut(0, 0)};
    const std::string path = Save(project);
    WriteBlob(blob.precompiled, standin::ShaderStage::Compute, 900);
    LoadToReady(path);
    player->Update(1.5f);  // 60 BPM: local time 1.5 s, frame 90
    const std::vector<Command> commands = Frame();

    std::vector<ComputeEffect>& effects = player->project.scenes[0].compute;
    ASSERT_TRUE(effects[0].pipelineState);  // D3DCompile's stand-in built it
    EXPECT_TRUE(headless::InspectPipelineState(effects[0].pipelineState.Get())->compute);
    EXPECT_EQ(effects[0].lastCompiledSource, kEchoSource);
    // Source that does not compile leaves no pipeline and keeps `needsCompile` set. The effect is
    // then skipped, as is the disabled one, so only two dispatches remain.
    EXPECT_FALSE(effects[2].pipelineState);
    EXPECT_TRUE(effects[2].needsCompile);
    ASSERT_TRUE(effects[3].pipelineState);

    const auto dispatches = CommandsOf<cmd::Dispatch>(commands);
    ASSERT_EQ(dispatches.size(), 2u);
    // The echo effect's groups are 8 by 4, so the dispatch is the render size divided by those.
    // The blob effect's 1 by 1 groups need one group per pixel.
    EXPECT_EQ((std::array<UINT, 3>{dispatches[0]->x, dispatches[0]->y, dispatches[0]->z}),
              (std::array<UINT, 3>{kWidth / 8, kHeight / 4, 1}));
    EXPECT_EQ((std::array<UINT, 3>{dispatches[1]->x, dispatches[1]->y, dispatches[1]->z}),
              (std::array<UINT, 3>{kWidth, kHeight, 1}));

    // Each dispatch's tables: t0, t1-t8, u0, b0.
    std::vector<std::array<D3D12_GPU_DESCRIPTOR_HANDLE, 4>> tables(2);
    // Only compute tables are counted. The first table seen for a root parameter belongs to the
    // first dispatch and any later one to the second, since each dispatch sets each of its four
    // parameters once.
    for (const cmd::SetRootDescriptorTable* table : CommandsOf<cmd::SetRootDescriptorTable>(commands)) {
        if (table->compute) {
            const std::size_t dispatch = tables[0][table->parameter].ptr == 0 ? 0 : 1;
            tables[dispatch][table->parameter] = table->table;
        }
    }
    const ComputeChainShared& shared = SharedComputeChain();
    const ComputeTargetPair& pair = shared.targets.at(0);
    // Descriptors in a table are spaced by the device's increment, so slot `k` of a table is at
    // its base plus `k` times the increment.
    const std::uint32_t increment = gpu.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    auto resourceAt = [&](D3D12_GPU_DESCRIPTOR_HANDLE table, UINT slot) {
        return headless::InspectDescriptor(D3D12_GPU_DESCRIPTOR_HANDLE{table.ptr + slot * increment})->resource;
    };
    // Finds where the CBV points inside the shared constant buffer and returns the 32 `Params`
    // bytes there. Each view spans 256 bytes, the alignment D3D12 requires for constant buffer
    // views.
    auto params = [&](D3D12_GPU_DESCRIPTOR_HANDLE table) {
        const DescriptorInfo view = *headless::InspectDescriptor(table);
        const std::vector<std::uint8_t> buffer = headless::ReadSubresource(shared.constantBuffer.Get(), 0);
        const std::size_t offset = view.bufferLocation - shared.constantBuffer->GetGPUVirtualAddress();
        EXPECT_EQ(view.sizeInBytes, 256u);
        return std::vector<std::uint8_t>(buffer.begin() + static_cast<std::ptrdiff_t>(offset),
                                         buffer.begin() + static_cast<std::ptrdiff_t>(offset + 32));
    };
    const auto& history = effects[0].history;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(resourceAt(tables[0][0], 0), player->project.scenes[0].renderTarget.Get());
    // With a ring of two, the eight history slots repeat its entries, starting from the newest
    // (index 0 before this frame's write).
    for (UINT k = 0; k < 8; ++k) {  // index 0: entries 0, 1, 0, 1 ...
        EXPECT_EQ(resourceAt(tables[0][1], k), history[k % 2].Get()) << "t" << k + 1;
    }
    EXPECT_EQ(resourceAt(tables[0][2], 0), pair.targetA.Get());
    // `time` is the scene's local 1.5 s. 1/64 and 1/32 are the reciprocals of the render width and
    // height, and the frame number is 90.
    EXPECT_EQ(params(tables[0][3]), ParamsBytes({0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 1.0f / 64, 1.0f / 32}, 90));
    // The second effect reads the first one's output and, without history,
    // that same picture at t1-t8; it writes the other target.
    EXPECT_EQ(resourceAt(tables[1][0], 0), pair.targetA.Get());
    for (UINT k = 0; k < 8; ++k) {
        EXPECT_EQ(resourceAt(tables[1][1], k), pair.targetA.Get()) << "t" << k + 1;
    }
    EXPECT_EQ(resourceAt(tables[1][2], 0), pair.targetB.Get());
    // The blob effect leaves its four params at their defaults, which must be zero. The shared
    // fields still match the first effect's.
    EXPECT_EQ(params(tables[1][3]), ParamsBytes({0, 0, 0, 0, 1.5f, 1.0f / 64, 1.0f / 32}, 90));
    // The chain's final output, the second effect's target B, is what reaches the back buffer.
    EXPECT_EQ(CommandsOf<cmd::CopyResource>(commands).back()->source, pair.targetB.Get());

    // The ring moved on: the newest entry is 1, and the next frame shows it first.
    EXPECT_EQ(effects[0].historyIndex, 1);
    const std::vector<Command> next = Frame();
    for (const cmd::SetRootDescriptorTable* table : CommandsOf<cmd::SetRootDescriptorTable>(next)) {
        if (table->compute && table->parameter == 1) {
            EXPECT_EQ(resourceAt(table->table, 0), history[1].Get());
            EXPECT_EQ(resourceAt(table->table, 1), history[0].Get());
            break;
        }
    }
    EXPECT_EQ(RuntimeErrors(), "");
}

TEST_F(PlayerFrame, ComputeHistoryKeepsAtMostEightFrames) {
    LoadToReady(WriteProject(1, {}));
    // Zero or negative counts allocate no history, and counts above eight are clamped to eight.
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {-3, 0}, {2, 2}, {12, 8}};
    for (const auto& [count, kept] : cases) {
        ComputeEffect effect;
        effect.historyCount = count;
        player->EnsureComputeHistory(effect);
        EXPECT_EQ(effect.history.size(), kept) << count;
    }
}

// [SECTION] Transitions ---------------------------------------------------------------

TEST(TransitionSource, TheBuiltInStatementsUnindentedAndTheIncomingSceneForOtherNames) {
    // Every generated shader starts with this head. The pixel is clamped into the picture, `iTime`
    // is saturated to 0..1 as `t`, and both inputs are loaded.
    const std::string head =
        "\n"
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
        "int2 dims = max(int2(iResolution) - int2(1, 1), int2(0, 0));\n"
        "int2 pixel = clamp(int2(fragCoord), int2(0, 0), dims);\n"
        "float t = saturate(iTime);\n"
        "float4 colA = iChannel0.Load(int3(pixel, 0));\n"
        "float4 colB = iChannel1.Load(int3(pixel, 0));\n";
    // The name is matched in any letter case. Dip to black fades A to black over the first half of
    // `t` and black to B over the second half.
    EXPECT_EQ(BuildTransitionShaderSource("Dip_To_Black"),
              head +
                  "\nreturn (t < 0.5) ? lerp(colA, float4(0,0,0,1), t*2.0) : lerp(float4(0,0,0,1), colB, "
                  "(t-0.5)*2.0);\n}\n");
    // A name with no built-in body just returns the incoming scene.
    EXPECT_EQ(BuildTransitionShaderSource("wipe"), head + " return colB; }");
}

TEST_F(PlayerFrame, TransitionPipelinesComeFromTheirBlobsAndAreCachedByName) {
    Project project;
    project.scenes = Scenes(1);
    project.track.rows = {Cut(0, 0), Fade(4, 0, 1.0f, "Glitch")};
    const std::string path = Save(project);
    // Each blob carries its own tag, so an inspected pipeline's pixel shader shows which file it
    // was built from.
    const std::map<std::string, std::uint32_t> blobs = {{"assets/shaders/transition_fade_a_b.cso", 500},
                                                        {"assets/shaders/transition_dip_to_black.cso", 501},
                                                        {"assets/shaders/transition_glitch.cso", 502},
                                                        {"assets/shaders/transition_pixelate.cso", 503}};
    for (const auto& [blobPath, tag] : blobs) {
        WriteBlob(blobPath, standin::ShaderStage::Pixel, tag);
    }
    LoadToReady(path);
    // The track's built-in transitions are ready before playback.
    EXPECT_EQ(player->transitionPipelines.count("glitch"), 1u);

    const std::pair<const char*, const char*> names[] = {
        {"crossfade", "assets/shaders/transition_fade_a_b.cso"},  {"fade_in", "assets/shaders/transition_fade_a_b.cso"},
        {"fade_out", "assets/shaders/transition_fade_a_b.cso"},   {"dip_to_black", "assets/shaders/transition_dip_to_black.cso"},
        {"glitch", "assets/shaders/transition_glitch.cso"},       {"pixelate", "assets/shaders/transition_pixelate.cso"},
    };
    std::map<std::string, ID3D12PipelineState*> built;
    for (const auto& [name, blobPath] : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(player->EnsureTransitionPipeline(name));
        EXPECT_EQ(player->transition.builtStem, name);
        EXPECT_EQ(headless::InspectPipelineState(player->transition.pipelineState.Get())->ps,
                  Blob(standin::ShaderStage::Pixel, blobs.at(blobPath)));
        built[name] = player->transition.pipelineState.Get();
    }
    // Crossfade, fade in and fade out share one blob, but each name gets its own pipeline.
    EXPECT_NE(built["fade_in"], built["fade_out"]);  // one blob, two entries
    EXPECT_EQ(player->transitionPipelines.size(), 6u);

    // Any case, the same entry; a second use reads nothing.
    std::filesystem::remove_all(folder / "assets/shaders");
    ASSERT_TRUE(player->EnsureTransitionPipeline("CrossFade"));
    EXPECT_EQ(player->transition.pipelineState.Get(), built["crossfade"]);
    EXPECT_EQ(player->transition.builtStem, "crossfade");
    EXPECT_EQ(player->transitionPipelines.size(), 6u);

    // A name outside the table never gets one; the pipeline in use stays.
    EXPECT_FALSE(player->EnsureTransitionPipeline("wipe"));
    EXPECT_EQ(player->transition.pipelineState.Get(), built["crossfade"]);
    EXPECT_EQ(player->transition.builtStem, "crossfade");
}

TEST_F(PlayerFrame, WithoutABlobOnlyARendererThatCompilesGeneratesTheTransition) {
    LoadToReady(WriteProject(1, {}));
    // No `pixelate` blob exists in this project, so it can only be generated.
    EXPECT_FALSE(player->EnsureTransitionPipeline("pixelate"));  // the player's renderer has no compiler

    DxcContext compiler;
    ASSERT_TRUE(compiler.Load());
    player->renderer->compiler = &compiler;
    // With a compiler the shader is generated from `BuildTransitionShaderSource`. An unknown name
    // like "wipe" also succeeds, with the body that returns the incoming scene.
    EXPECT_TRUE(player->EnsureTransitionPipeline("pixelate"));
    EXPECT_TRUE(player->EnsureTransitionPipeline("wipe"));  // shows the incoming scene
    EXPECT_EQ(player->transitionPipelines.size(), 2u);
    // The compiler is detached before it unloads, so the renderer keeps no pointer to it.
    player->renderer->compiler = nullptr;
    compiler.Unload();
}

struct TransitionCase {
    const char* name;
    std::vector<TrackEntry> rows;
    bool blob;
    std::vector<int> scenesDrawn;  // before the transition's own draw
    // `scenesDrawn` lists the scenes drawn before the blend, and `incoming` is the expected input
    // in slot 1.
    int incoming;                  // the scene in slot 1; -1 the black texture
};

TEST_F(PlayerFrame, ATransitionBlendsTheOutgoingSceneIntoTheIncomingOne) {
    const TransitionCase cases[] = {
        {"into a scene", {Cut(0, 0), Fade(2, 1, 2.0f)}, true, {0, 1}, 1},
        {"into black", {Cut(0, 0), Fade(2, -1, 2.0f)}, true, {0}, -1},
        {"without any pipeline: black", {Cut(0, 0), Fade(2, 1, 2.0f, "glitch")}, false, {0, 1}, 1},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::State().records.errors.clear();
        Project project;
        project.scenes = Scenes(2);
        project.track.rows = c.rows;
        project.track.bpm = 60.0f;
        const std::string path = Save(project);
        // Each case starts with no blob, so `c.blob` alone decides whether the pipeline can be
        // found. The "glitch" case writes no glitch blob either.
        std::filesystem::remove(folder / "assets/shaders/transition_fade_a_b.cso");
        if (c.blob) {
            WriteBlob("assets/shaders/transition_fade_a_b.cso", standin::ShaderStage::Pixel, 500);
        }
        LoadToReady(path);
        player->Update(0.1f);
        // At 60 BPM, 0.1 + 2.4 s is beat 2.5. The fade starts at beat 2 and lasts 2 beats, so it
        // is (2.5 - 2) / 2 = 0.25 of the way through, the `iTime` checked below.
        player->Update(2.4f);  // beat 2.5: a quarter through
        ASSERT_TRUE(player->transition.active);
        const std::vector<Command> commands = Frame();
        std::vector<int> drawn = DrawnScenes(commands, *player);
        if (!c.blob) {
            EXPECT_EQ(drawn, c.scenesDrawn);
            // Without a pipeline both scenes are still drawn, but the frame ends by clearing the
            // back buffer to opaque black.
            const auto clears = CommandsOf<cmd::ClearRenderTarget>(commands);
            EXPECT_EQ(clears.back()->view.ptr, chain.GetCurrentRtv().ptr);
            EXPECT_EQ(clears.back()->color, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
            continue;
        }
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(DrawnPipelines(commands).back(), player->transition.pipelineState.Get());
        drawn.pop_back();
        EXPECT_EQ(drawn, c.scenesDrawn);
        // The blend is the last draw, into the back buffer's render target view. Slot 0 is the
        // outgoing scene, and slot 1 is the incoming scene or, for a fade to nothing,
        // `offscreenTarget`.
        EXPECT_EQ(LastDrawTarget(commands), chain.GetCurrentRtv().ptr);
        EXPECT_FLOAT_EQ(AsFloats(CommandsOf<cmd::SetRootConstants>(commands).back()->values)[0], 0.25f);  // iTime
        const Slots inputs(gpu, player->transition.srvHeap.Get());
        EXPECT_EQ(inputs.Resource(0), player->project.scenes[0].renderTarget.Get());
        EXPECT_EQ(inputs.Resource(1), c.incoming >= 0
                                          ? player->project.scenes[static_cast<std::size_t>(c.incoming)].renderTarget.Get()
                                          : player->offscreenTarget.Get());
        EXPECT_EQ(RuntimeErrors(), "");
    }
}

// [SECTION] Interface ----------------------------------------------------------------

TEST_F(PlayerFrame, TheWindowsAreDrawnIntoTheBackBufferAfterACopy) {
    Project project;
    project.scenes = Scenes(2);
    project.scenes[0].bindings = {Reads(0, 1)};
    project.track.rows = {Cut(0, 0)};
    LoadToReady(Save(project));
    player->Update(0.1f);
    const std::vector<Command> commands = Frame();

    std::size_t copy = 0;
    std::size_t bound = 0;
    std::size_t heaps = 0;
    // Each index ends as the last matching command of the frame.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (std::holds_alternative<cmd::CopyResource>(commands[i])) {
            copy = i;
        } else if (const auto* targets = std::get_if<cmd::SetRenderTargets>(&commands[i])) {
            // Any later binding other than the single back-buffer view resets the index to 0. A
            // nonzero value therefore means the frame's last binding was the back buffer.
            bound = targets->renderTargets.size() == 1 &&
                            targets->renderTargets[0].ptr == chain.GetCurrentRtv().ptr
                        ? i
                        : 0;
        } else if (std::holds_alternative<cmd::SetDescriptorHeaps>(commands[i])) {
            heaps = i;
        }
    }
    ASSERT_NE(copy, 0u);
    EXPECT_GT(bound, copy);  // the last binding of the frame: the back buffer
    EXPECT_GT(heaps, bound);
    // The interface draws with the UI heap bound alone, after the shown picture has been copied
    // into the back buffer.
    EXPECT_EQ(std::get<cmd::SetDescriptorHeaps>(commands[heaps]).heaps,
              (std::vector<ID3D12DescriptorHeap*>{player->uiSrvHeap.Get()}));
}

TEST_F(PlayerFrame, ACubeScenesChainsKeepItsFirstFace) {
    ComputeEffect echo;
    echo.code = kEchoSource;
    echo.historyCount = 1;
    Project project;
    project.scenes = Scenes(1);
    project.scenes[0].outputType = TextureType::TextureCube;
    project.scenes[0].postfx = {Pass("assets/shaders/post_0.cso")};
    project.scenes[0].compute = {echo};
    project.track.rows = {Cut(0, 0)};
    LoadToReady(Save(project));
    player->Update(0.1f);
    const std::vector<Command> commands = Frame();
    Frame();

    const Scene& scene = player->project.scenes[0];
    // The cube scene's picture has six array slices.
    ASSERT_EQ(scene.renderTarget->GetDesc().DepthOrArraySize, 6u);
    // The ring is seeded from face 0 of the cube, never by a copy of the whole cube.
    const auto regions = CommandsOf<cmd::CopyTextureRegion>(commands);
    // Four region copies fill the post pass's ring, each from subresource 0 to subresource 0. No
    // whole-resource copy reads the cube.
    ASSERT_EQ(regions.size(), 4u);
    for (const cmd::CopyTextureRegion* region : regions) {
        EXPECT_EQ(region->source.pResource, scene.renderTarget.Get());
        EXPECT_EQ(region->source.SubresourceIndex, 0u);
        EXPECT_EQ(region->destination.SubresourceIndex, 0u);
    }
    for (const cmd::CopyResource* copy : CommandsOf<cmd::CopyResource>(commands)) {
        EXPECT_NE(copy->source, scene.renderTarget.Get());
    }
    // The post pass reads the cube's first face through a 2D view.
    EXPECT_EQ(Slots(gpu, scene.postSrvHeap.Get())[0].viewDimension, static_cast<UINT>(D3D12_SRV_DIMENSION_TEXTURE2D));
    // The chains end in a one-slice picture, which reaches the back buffer.
    EXPECT_EQ(CommandsOf<cmd::CopyResource>(commands).back()->destination, chain.GetCurrentBackBuffer());
    EXPECT_EQ(RuntimeErrors(), "");
}

TEST_F(PlayerFrame, TheTitleBarIsLaidOutAndClickedInRenderPixels) {
    LoadToReady(WriteProject(1, {Cut(0, 0)}));
    // The picture is 640 x 360 and the window twice that: the swap chain stretches it.
    player->Resize(640, 360);
    platform::headless_window::PostResize(1280, 720);
    Frame();

    const ImDrawList* bar = ImGuiHarness::DrawListOf("Runtime Titlebar");
    ASSERT_NE(bar, nullptr);
    const auto background = ImGuiHarness::BoundsOfColor(*bar, ImGui::GetColorU32(ImGuiCol_WindowBg));
    // The bar spans the full render width of 640 and is 34 pixels high, in render pixels and not
    // window pixels.
    EXPECT_EQ(background.min.x, 0.0f);
    EXPECT_EQ(background.min.y, 0.0f);
    EXPECT_EQ(background.max.x, 640.0f);
    EXPECT_EQ(background.max.y, 34.0f);
    // With `debugOverlay` off, no overlay window is drawn.
    EXPECT_EQ(ImGuiHarness::DrawListOf("Debug Overlay"), nullptr);
    const auto boxes = ImGuiHarness::QuadsOfColor(*bar, ImGui::GetColorU32(ImGuiCol_FrameBg));
    ASSERT_EQ(boxes.size(), 1u);  // the check box
    // The box centre is in render pixels. A window click must be at twice these coordinates to
    // land on it.
    const ImVec2 box((boxes[0].min.x + boxes[0].max.x) / 2, (boxes[0].min.y + boxes[0].max.y) / 2);

    // The move is posted and every pending message is pumped so the cursor position is seen. Then
    // the left button (virtual key 0x01) is held for one frame and released for the next, which
    // makes a click.
    auto clickAt = [this](float x, float y) {
        platform::headless_window::PostMouseMove(static_cast<int>(x), static_cast<int>(y));
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
        platform::headless_window::SetKeyHeld(0x01, true);  // the left button
        Frame();
        platform::headless_window::SetKeyHeld(0x01, false);
        Frame();
    };
    // Window pixels (x, y) map to render pixels (x/2, y/2), which are off the box, so `vsync`
    // keeps its starting value.
    clickAt(box.x, box.y);  // in window pixels: half way to the box, off it
    EXPECT_TRUE(player->vsync);
    // Each click on the box flips `vsync`: the first clears it and the second sets it again.
    clickAt(box.x * 2, box.y * 2);
    EXPECT_FALSE(player->vsync);
    clickAt(box.x * 2, box.y * 2);
    EXPECT_TRUE(player->vsync);

    player->debugOverlay = true;
    Frame();  // a window that sizes itself to its contents shows from its second frame
    Frame();
    const ImDrawList* overlay = ImGuiHarness::DrawListOf("Debug Overlay");
    ASSERT_NE(overlay, nullptr);
    // The window background colour with its alpha byte replaced by 128.
    const ImU32 halfOpaque = (ImGui::GetColorU32(ImGuiCol_WindowBg) & ~IM_COL32_A_MASK) | (128u << IM_COL32_A_SHIFT);
    const auto panel = ImGuiHarness::BoundsOfColor(*overlay, halfOpaque);
    // The overlay panel sits 10 pixels in from the top-left corner.
    EXPECT_EQ(panel.min.x, 10.0f);
    EXPECT_EQ(panel.min.y, 10.0f);
}

}  // namespace
