// GPU device: automatic and explicit adapter selection with their error
// codes, the adapter list and the video-memory query, on scripted machines.
#include "graphics/GpuDevice.h"

#include "GraphicsTestSupport.h"

#include <vector>

namespace {

using graphics_testing::Adapter;
using graphics_testing::ExpectNothingAlive;
using headless::AdapterScript;
using headless::State;

class GpuDeviceTest : public graphics_testing::HeadlessTest {};

AdapterScript WithoutAdapter3(AdapterScript script) {
    script.answersAdapter3 = false;
    return script;
}

struct SelectionCase {
    const char* name;
    std::vector<AdapterScript> adapters;
    int requested;
    bool succeeds;
    int errorCode;
    int adapterIndex;
    std::wstring adapterName;
};

TEST_F(GpuDeviceTest, SelectsAdaptersAndReportsWhyItCannot) {
    const AdapterScript warp = Adapter(L"Basic Render Driver", true);
    const AdapterScript gpuA = Adapter(L"GPU A");
    const AdapterScript gpuB = Adapter(L"GPU B");
    const AdapterScript oldGpu = Adapter(L"Old GPU", false, D3D_FEATURE_LEVEL_11_1);
    const std::vector<SelectionCase> cases = {
        {"automatic on one hardware adapter", {gpuA}, -1, true, 0, 0, L"GPU A"},
        {"automatic on a software-only machine", {warp}, -1, false, 2, -1, L""},
        {"explicit choice of the software adapter", {warp}, 0, true, 0, 0, L"Basic Render Driver"},
        {"automatic skips a software adapter listed first", {warp, gpuA}, -1, true, 0, 1, L"GPU A"},
        {"automatic skips hardware without feature level 12.0", {oldGpu, gpuB}, -1, true, 0, 1, L"GPU B"},
        {"automatic finds nothing on a machine without adapters", {}, -1, false, 2, -1, L""},
        {"explicit index past the last adapter", {gpuA, gpuB}, 2, false, 2, -1, L""},
        {"explicit hardware without feature level 12.0", {oldGpu}, 0, false, 3, 0, L"Old GPU"},
        {"automatic skips an adapter without IDXGIAdapter3",
         {WithoutAdapter3(gpuA), gpuB},
         -1,
         true,
         0,
         1,
         L"GPU B"},
        {"explicit adapter without IDXGIAdapter3 fails without a code",
         {WithoutAdapter3(gpuA)},
         0,
         false,
         0,
         -1,
         L""},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Reset();
        State().script.adapters = c.adapters;
        GpuDevice gpu;
        EXPECT_EQ(gpu.Initialize(c.requested), c.succeeds);
        EXPECT_EQ(gpu.errorCode, c.errorCode);
        EXPECT_EQ(gpu.adapterIndex, c.adapterIndex);
        EXPECT_EQ(gpu.adapterName, c.adapterName);
        EXPECT_EQ(gpu.device != nullptr, c.succeeds);
    }
}

TEST_F(GpuDeviceTest, AutomaticSelectionProbesWithoutCreatingDevices) {
    State().script.adapters = {Adapter(L"Old GPU", false, D3D_FEATURE_LEVEL_11_1), Adapter(L"GPU")};
    GpuDevice gpu;
    ASSERT_TRUE(gpu.Initialize(-1));

    // Two probes at 12.0 without an output pointer, then the one real device.
    const auto& creations = State().records.deviceCreations;
    ASSERT_EQ(creations.size(), 3u);
    EXPECT_TRUE(creations[0].probeOnly);
    EXPECT_EQ(creations[0].adapterIndex, 0);
    EXPECT_EQ(creations[0].result, DXGI_ERROR_UNSUPPORTED);
    EXPECT_TRUE(creations[1].probeOnly);
    EXPECT_EQ(creations[1].result, S_FALSE);
    EXPECT_FALSE(creations[2].probeOnly);
    EXPECT_EQ(creations[2].adapterIndex, 1);
    for (const auto& creation : creations) {
        EXPECT_EQ(creation.featureLevel, D3D_FEATURE_LEVEL_12_0);
    }
    EXPECT_EQ(State().live.devices, 1);
}

TEST_F(GpuDeviceTest, FactoryFailureIsErrorCodeOneAndAnEmptyList) {
    State().script.failFactoryCreation = true;
    GpuDevice gpu;
    EXPECT_FALSE(gpu.Initialize(-1));
    EXPECT_EQ(gpu.errorCode, 1);
    EXPECT_FALSE(gpu.factory);
    EXPECT_TRUE(GpuDevice::EnumerateAdapters().empty());
}

TEST_F(GpuDeviceTest, EnumerateAdaptersListsEveryAdapterInOrderWithoutDevices) {
    AdapterScript warp = Adapter(L"Basic Render Driver", true);
    warp.dedicatedVideoMemory = 0;
    AdapterScript gpu = Adapter(L"GPU");
    gpu.dedicatedVideoMemory = 8ull << 30;
    State().script.adapters = {warp, gpu};

    const std::vector<AdapterInfo> list = GpuDevice::EnumerateAdapters();

    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].description, L"Basic Render Driver");
    EXPECT_EQ(list[0].dedicatedVideoMemory, 0u);
    EXPECT_EQ(list[0].index, 0u);
    EXPECT_EQ(list[1].description, L"GPU");
    EXPECT_EQ(list[1].dedicatedVideoMemory, 8ull << 30);
    EXPECT_EQ(list[1].index, 1u);
    EXPECT_TRUE(State().records.deviceCreations.empty());
    ExpectNothingAlive();  // its factory and adapters are released again
}

TEST_F(GpuDeviceTest, VideoMemoryIsZeroWithoutAnAdapterAndScriptedWithOne) {
    AdapterScript warp = Adapter(L"Basic Render Driver", true);
    warp.memoryUsage = 123;
    warp.memoryBudget = 456;
    State().script.adapters = {warp};

    GpuDevice gpu;
    EXPECT_EQ(gpu.QueryVideoMemory().currentUsage, 0u);
    EXPECT_EQ(gpu.QueryVideoMemory().budget, 0u);

    ASSERT_FALSE(gpu.Initialize(-1));  // software only: no automatic choice
    EXPECT_EQ(gpu.QueryVideoMemory().currentUsage, 0u);
    EXPECT_EQ(gpu.QueryVideoMemory().budget, 0u);

    ASSERT_TRUE(gpu.Initialize(0));
    EXPECT_EQ(gpu.QueryVideoMemory().currentUsage, 123u);
    EXPECT_EQ(gpu.QueryVideoMemory().budget, 456u);
}

TEST_F(GpuDeviceTest, SecondInitializeReflectsOnlyTheSecondCall) {
    State().script.adapters = {Adapter(L"Basic Render Driver", true), Adapter(L"GPU")};
    GpuDevice gpu;
    ASSERT_TRUE(gpu.Initialize(-1));
    ASSERT_EQ(gpu.adapterIndex, 1);
    ID3D12Device* first = gpu.device.Get();

    // The old factory, adapter and device go; nothing of the first call stays.
    State().script.adapters = {Adapter(L"Basic Render Driver", true)};
    EXPECT_FALSE(gpu.Initialize(-1));
    EXPECT_EQ(gpu.errorCode, 2);
    EXPECT_EQ(gpu.adapterIndex, -1);
    EXPECT_EQ(gpu.adapterName, L"");
    EXPECT_FALSE(gpu.device);
    EXPECT_FALSE(gpu.adapter);
    EXPECT_EQ(State().live.factories, 1);
    EXPECT_EQ(State().live.devices, 0);

    ASSERT_TRUE(gpu.Initialize(0));
    EXPECT_EQ(gpu.errorCode, 0);
    EXPECT_EQ(gpu.adapterIndex, 0);
    EXPECT_EQ(gpu.adapterName, L"Basic Render Driver");
    EXPECT_NE(gpu.device.Get(), first);
    EXPECT_EQ(State().live.factories, 1);
    EXPECT_EQ(State().live.devices, 1);
}

TEST_F(GpuDeviceTest, ShutdownReleasesEverythingAndKeepsTheSelection) {
    {
        GpuDevice gpu;
        ASSERT_TRUE(gpu.Initialize(-1));
        gpu.Shutdown();
        EXPECT_FALSE(gpu.device);
        EXPECT_FALSE(gpu.factory);
        EXPECT_FALSE(gpu.adapter);
        EXPECT_EQ(gpu.adapterIndex, 0);
        EXPECT_EQ(gpu.adapterName, L"Headless Direct3D 12 Adapter");
        ExpectNothingAlive();

        ASSERT_TRUE(gpu.Initialize(-1));  // usable again
    }
    ExpectNothingAlive();  // the destructor releases what was held
}

}  // namespace
