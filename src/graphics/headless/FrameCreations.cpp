// FrameCreations.cpp: what each frame creates. Every object of the runtime
// notes itself when it is constructed; a present closes the frame into
// Records::frames and the trace. A steady frame of a renderer creates
// nothing: on a GPU each of these objects is an allocation (a shader-visible
// descriptor heap may be a large one), so tests read this record to catch a
// frame that makes again what it should keep.
#include "Objects.h"

namespace headless {

int Creations::Total() const {
    return devices + queues + allocators + commandLists + fences + descriptorHeaps + resources + rootSignatures +
           pipelineStates + swapChains + views;
}

Creations& Creations::operator+=(const Creations& other) {
    devices += other.devices;
    queues += other.queues;
    allocators += other.allocators;
    commandLists += other.commandLists;
    fences += other.fences;
    descriptorHeaps += other.descriptorHeaps;
    resources += other.resources;
    rootSignatures += other.rootSignatures;
    pipelineStates += other.pipelineStates;
    swapChains += other.swapChains;
    views += other.views;
    return *this;
}

namespace {

void AppendMade(std::vector<std::string>& made, std::string line) {
    if (made.size() < kMadeLimit) {
        made.push_back(std::move(line));
    }
}

}  // namespace

void NoteCreated(int Creations::*kind, std::string what) {
    FrameCreations& frame = State().records.frame;
    ++(frame.created.*kind);
    AppendMade(frame.made, std::move(what));
}

void NoteViewWritten(D3D12_CPU_DESCRIPTOR_HANDLE dest) {
    UINT index = 0;
    const DescriptorHeapImpl* heap = FindHeap(dest, &index);
    if (heap != nullptr && heap->Frame() == TheRegistry().frames) {
        ++State().records.frame.created.views;
    }
}

void EndFrame(std::uint64_t presentCount) {
    Records& records = State().records;
    FrameCreations ended = std::move(records.frame);
    records.frame = FrameCreations{};
    ended.present = presentCount;
    TraceCreations(ended);
    AppendCapped(records.frames, std::move(ended));
    ++TheRegistry().frames;
}

FrameCreations CreatedSincePresent(std::uint64_t present) {
    const Records& records = State().records;
    FrameCreations sum;
    sum.present = present;
    auto add = [&sum](const FrameCreations& frame) {
        sum.created += frame.created;
        for (const std::string& line : frame.made) {
            AppendMade(sum.made, line);
        }
    };
    for (const FrameCreations& frame : records.frames) {
        if (frame.present > present) {
            add(frame);
            sum.present = frame.present;
        }
    }
    add(records.frame);
    return sum;
}

std::string DescribeHeap(const D3D12_DESCRIPTOR_HEAP_DESC& desc) {
    static const char* const kTypes[] = {"CBV_SRV_UAV", "SAMPLER", "RTV", "DSV"};
    std::string text = "descriptor heap ";
    text += desc.Type < D3D12_DESCRIPTOR_HEAP_TYPE_NUM_TYPES ? kTypes[desc.Type] : "?";
    text += " " + std::to_string(desc.NumDescriptors);
    if ((desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE) != 0) {
        text += " shader-visible";
    }
    return text;
}

std::string DescribeResource(const D3D12_RESOURCE_DESC& desc, D3D12_HEAP_TYPE heap, bool backBuffer) {
    if (backBuffer) {
        return "back buffer " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height);
    }
    static const char* const kHeaps[] = {"?", "default", "upload", "readback", "custom"};
    const char* heapName = heap >= D3D12_HEAP_TYPE_DEFAULT && heap <= D3D12_HEAP_TYPE_CUSTOM ? kHeaps[heap] : "?";
    if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
        return std::string("resource buffer ") + std::to_string(desc.Width) + " bytes " + heapName;
    }
    std::string text = "resource texture " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height);
    if (desc.DepthOrArraySize > 1) {
        text += "x" + std::to_string(desc.DepthOrArraySize);
    }
    return text + " format " + std::to_string(static_cast<int>(desc.Format)) + " " + heapName;
}

}  // namespace headless
