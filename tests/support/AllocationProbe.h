// AllocationProbe.h: the largest single heap allocation made while a probe
// is alive, for tests that feed hostile sizes to a reader. Counts every
// operator new of the test program (AllocationProbe.cpp replaces it).
#pragma once

#include <cstddef>

namespace testing_support {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // Largest size asked of operator new since construction.
    std::size_t largest() const;
};

}  // namespace testing_support
