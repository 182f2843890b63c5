// CommandContext.h: the program's one command queue with a single command
// allocator, a single graphics command list and a fence.
//
// Frame model of the IDE and the player: BeginFrame, record into
// `commandList`, Execute, present, WaitForIdle. With one allocator the CPU
// never runs ahead of the GPU: the wait at the end of a frame is what makes
// the allocator reusable at the start of the next. Main thread only.
#pragma once

#include "platform/D3D12Api.h"
#include "platform/Event.h"

#include <cstdint>

class GpuDevice;

class CommandContext {
public:
    CommandContext() = default;
    ~CommandContext();
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    // Creates queue, allocator, command list (left closed), fence and event
    // on `device` for lists of `type` (both programs pass DIRECT). Returns
    // false at the first step that fails, or without a device; what was made
    // so far stays held until Shutdown. An initialised context is shut down first.
    bool Initialize(GpuDevice* device, D3D12_COMMAND_LIST_TYPE type);

    // Resets the allocator, then the command list on it, with no pipeline
    // state. Results are ignored, as for every per-frame call.
    void BeginFrame();

    // Closes the command list and executes it alone on the queue.
    void Execute();

    // Blocks until the GPU has finished everything submitted so far: signals
    // the next fence value and waits for it. Returns at once when the queue
    // or fence is missing.
    void WaitForIdle();

    // Waits for idle, closes the event, releases fence, command list,
    // allocator and queue; the context is empty and can be initialised again.
    void Shutdown();

    ComRef<ID3D12CommandQueue> queue;
    ComRef<ID3D12CommandAllocator> allocator;
    ComRef<ID3D12GraphicsCommandList> commandList;
    ComRef<ID3D12Fence> fence;
    std::uint64_t fenceValue = 0;  // the last value signalled
    platform::EventHandle fenceEvent = nullptr;
};
