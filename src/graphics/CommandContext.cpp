// CommandContext.cpp: queue, allocator, command list, fence and the CPU wait.
#include "graphics/CommandContext.h"

#include "graphics/GpuDevice.h"

// Shutdown waits for the queue to finish before releasing anything, so destroying the context
// never frees objects the GPU is still using.
CommandContext::~CommandContext() {
    Shutdown();
}

bool CommandContext::Initialize(GpuDevice* gpu, D3D12_COMMAND_LIST_TYPE type) {
    // Starting with Shutdown lets Initialize be called again: the previous queue is drained and
    // its objects dropped. On a failure partway, whatever was already created stays held until the
    // next Shutdown.
    Shutdown();
    if (gpu == nullptr || !gpu->device) {
        return false;
    }
    ID3D12Device* d3d = gpu->device.Get();

    // Describe and create the command queue.
    D3D12_COMMAND_QUEUE_DESC queueDesc = {};
    queueDesc.Type = type;
    queueDesc.Priority = 0;
    queueDesc.Flags = D3D12_COMMAND_QUEUE_FLAG_NONE;
    queueDesc.NodeMask = 0;
    if (FAILED(d3d->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)))) {
        return false;
    }

    if (FAILED(d3d->CreateCommandAllocator(type, IID_PPV_ARGS(&allocator)))) {
        return false;
    }

    // Command lists are created open; BeginFrame expects a closed one.
    if (FAILED(d3d->CreateCommandList(0, type, allocator.Get(), nullptr, IID_PPV_ARGS(&commandList))) ||
        FAILED(commandList->Close())) {
        return false;
    }

    if (FAILED(d3d->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)))) {
        return false;
    }

    // WaitForIdle blocks on this event, so a context without it counts as failed.
    fenceEvent = platform::CreateAutoResetEvent();
    return fenceEvent != nullptr;
}

void CommandContext::BeginFrame() {
    if (!allocator || !commandList) {
        return;
    }
    // The allocator may only be reset once the GPU has finished the lists recorded into it, so a
    // WaitForIdle must come between Execute and the next BeginFrame.
    allocator->Reset();
    commandList->Reset(allocator.Get(), nullptr);
}

void CommandContext::Execute() {
    if (!queue || !commandList) {
        return;
    }
    commandList->Close();
    ID3D12CommandList* lists[] = {commandList.Get()};
    queue->ExecuteCommandLists(1, lists);
}

void CommandContext::WaitForIdle() {
    if (!queue || !fence) {
        return;
    }
    // Each wait signals a value above every earlier one, so a completed value below it means work
    // is still queued.
    ++fenceValue;
    // A signal that never reached the queue would leave nothing to wait for.
    if (FAILED(queue->Signal(fence.Get(), fenceValue))) {
        return;
    }
    if (fence->GetCompletedValue() < fenceValue &&
        SUCCEEDED(fence->SetEventOnCompletion(fenceValue, fenceEvent))) {
        platform::WaitForEvent(fenceEvent);
    }
}

void CommandContext::Shutdown() {
    // Waiting first keeps the fence, list and allocator alive until the GPU is done. The value
    // goes back to 0 to match the next fence, which is created at 0.
    WaitForIdle();
    platform::CloseEvent(fenceEvent);
    fenceEvent = nullptr;
    fence.Reset();
    commandList.Reset();
    allocator.Reset();
    queue.Reset();
    fenceValue = 0;
}
