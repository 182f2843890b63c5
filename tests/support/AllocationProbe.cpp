// AllocationProbe.cpp: replaces the global operator new and delete of the
// test program with malloc and free, recording the largest request while a
// probe is alive.
#include "support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> g_probes{0};
std::atomic<std::size_t> g_largest{0};

}  // namespace

void* operator new(std::size_t size) {
    if (g_probes.load(std::memory_order_relaxed) > 0) {
        std::size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace testing_support {

AllocationProbe::AllocationProbe() {
    g_largest.store(0);
    g_probes.fetch_add(1);
}

AllocationProbe::~AllocationProbe() { g_probes.fetch_sub(1); }

std::size_t AllocationProbe::largest() const { return g_largest.load(); }

}  // namespace testing_support
