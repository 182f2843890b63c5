// AllocationProbe.cpp: replaces every form of the global operator new and
// delete of the test program with malloc (or posix_memalign) and free,
// recording the largest request while a probe is alive. All forms are
// replaced together: a runtime that supplies its own (a sanitizer's does)
// must never be handed memory from the other allocator.
#include "support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Alignments up to this value go through malloc, which already guarantees them; larger ones use
// posix_memalign.
constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// Number of live probes; sizes are recorded only while it is above zero.
std::atomic<int> g_probes{0};
std::atomic<std::size_t> g_largest{0};

void record(std::size_t size) {
    if (g_probes.load(std::memory_order_relaxed) > 0) {
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        // compare_exchange_weak reloads seen on failure, so the loop ends once the stored maximum
        // is at least size. If the maximum is 100 and threads record 300 and 200, the result is
        // 300 whichever order they land in.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
}

// Recorded before the zero-size adjustment, so a zero request is recorded as 0.
void* allocate(std::size_t size, std::size_t alignment) {
    record(size);
    // malloc(0) may return null, which the loop below would take for exhaustion.
    if (size == 0) {
        size = 1;
    }
    // Follows the standard new rule: on failure, call the installed new_handler and retry, or
    // throw bad_alloc when none is set.
    for (;;) {
        void* memory = nullptr;
        if (alignment <= kDefaultAlignment) {
            memory = std::malloc(size);
        } else if (posix_memalign(&memory, alignment, size) != 0) {
            memory = nullptr;
        }
        if (memory != nullptr) {
            return memory;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

// The nothrow forms turn any exception, including one thrown by a new_handler, into a null result.
void* allocate(std::size_t size, std::size_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

std::size_t aligned(std::align_val_t alignment) {
    return static_cast<std::size_t>(alignment);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, kDefaultAlignment); }
void* operator new[](std::size_t size) { return allocate(size, kDefaultAlignment); }
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return allocate(size, kDefaultAlignment, tag);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return allocate(size, kDefaultAlignment, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, aligned(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, aligned(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return allocate(size, aligned(alignment), tag);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return allocate(size, aligned(alignment), tag);
}

// Every delete form goes to free, which releases both malloc and posix_memalign memory. The size
// and alignment arguments are not needed.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace testing_support {

// Resets the shared maximum on construction, so a probe created while another is alive also clears
// the earlier probe's maximum.
AllocationProbe::AllocationProbe() {
    g_largest.store(0);
    g_probes.fetch_add(1);
}

// Only stops further recording; the maximum stays readable until the next probe is constructed.
AllocationProbe::~AllocationProbe() { g_probes.fetch_sub(1); }

std::size_t AllocationProbe::largest() const { return g_largest.load(); }

}  // namespace testing_support
