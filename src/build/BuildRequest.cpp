// BuildRequest.cpp: display names and budgets of the build choices.
#include "build/BuildRequest.h"

#include <array>

namespace {

// Indexed by the enumerator value; values outside a table fall back as
// noted beside it.
constexpr std::array<const char*, 4> kTargetNames = {
    "Packaged Demo",
    "Self-Contained Demo",
    "Self-Contained Screensaver",
    "Micro-Demo",
};
// Each static_assert ties a table's length to its last enumerator. Adding an enumerator without
// adding its name fails to compile instead of reading past the table.
static_assert(kTargetNames.size() == static_cast<std::size_t>(BuildTarget::MicroDemo) + 1);

constexpr std::array<const char*, 2> kModeNames = {"Release", "Release Crinkled"};
static_assert(kModeNames.size() == static_cast<std::size_t>(BuildMode::ReleaseCrinkled) + 1);

constexpr std::array<const char*, 6> kSizeNames = {"None", "64K", "128K", "256K", "512K", "1024K"};
static_assert(kSizeNames.size() == static_cast<std::size_t>(SizeTarget::Size1024K) + 1);

// The value is converted through std::int32_t so that a negative stored value fails the
// lower-bound check instead of wrapping to a huge size_t. The fallback enumerator must itself be a
// valid index into the table.
template <typename Enum, std::size_t N>
const char* NameOr(const std::array<const char*, N>& names, Enum value, Enum fallback) {
    const auto index = static_cast<std::int32_t>(value);
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return names[static_cast<std::size_t>(fallback)];
    }
    return names[static_cast<std::size_t>(index)];
}

}  // namespace

const char* BuildTargetName(BuildTarget target) {
    return NameOr(kTargetNames, target, BuildTarget::SelfContainedDemo);
}

const char* BuildModeName(BuildMode mode) {
    return NameOr(kModeNames, mode, BuildMode::Release);
}

const char* SizeTargetName(SizeTarget sizeTarget) {
    return NameOr(kSizeNames, sizeTarget, SizeTarget::None);
}

// A range check rather than a comparison with None, so stored values outside the list, such as 6
// or -1, count as no budget.
bool IsBudgeted(SizeTarget sizeTarget) {
    const auto n = static_cast<std::int32_t>(sizeTarget);
    return n >= static_cast<std::int32_t>(SizeTarget::Size64K) &&
           n <= static_cast<std::int32_t>(SizeTarget::Size1024K);
}

std::int32_t SizeTargetBytes(SizeTarget sizeTarget) {
    if (!IsBudgeted(sizeTarget)) {
        return 0;
    }
    // Size64K is 1, so it shifts by 0 and gives 65,536. Size1024K is 5, so it shifts by 4 and
    // gives 1,048,576, well inside int32.
    return std::int32_t{65536} << (static_cast<std::int32_t>(sizeTarget) - 1);
}
