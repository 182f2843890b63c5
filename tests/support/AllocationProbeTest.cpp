// AllocationProbeTest.cpp: the probe sees a request whichever form of
// operator new makes it, and memory from every form goes back through the
// matching delete (a sanitizer build reports a mismatch as an error).
#include "support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace {

using testing_support::AllocationProbe;

struct alignas(64) Wide {
    unsigned char bytes[64];
};

// Keeps an allocation observable so the compiler cannot drop a new/delete pair.
void* volatile g_sink = nullptr;

TEST(AllocationProbe, SeesEveryFormOfNew) {
    constexpr std::size_t kSize = 1 << 20;
    struct Case {
        const char* form;
        void (*make)();
    };
    const Case cases[] = {
        {"new", [] { auto* p = new unsigned char[kSize]; g_sink = p; delete[] p; }},
        {"new nothrow", [] {
             auto* p = new (std::nothrow) unsigned char[kSize]; g_sink = p; delete[] p; }},
        {"operator new", [] { void* p = ::operator new(kSize); g_sink = p; ::operator delete(p, kSize); }},
        {"operator new nothrow", [] {
             void* p = ::operator new(kSize, std::nothrow); g_sink = p; ::operator delete(p, std::nothrow); }},
        {"aligned new[]", [] {
             auto* p = new Wide[kSize / sizeof(Wide)]; g_sink = p; delete[] p; }},
        {"aligned new nothrow", [] {
             auto* p = new (std::nothrow) Wide[kSize / sizeof(Wide)]; g_sink = p; delete[] p; }},
    };
    for (const Case& c : cases) {
        AllocationProbe probe;
        c.make();
        EXPECT_GE(probe.largest(), kSize) << c.form;
    }
}

TEST(AllocationProbe, AlignedNewKeepsItsAlignment) {
    auto wide = std::make_unique<Wide[]>(3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % alignof(Wide), 0u);
}

}  // namespace
