// Transitions.cpp: lookup of a transition name's index.
#include "core/Transitions.h"

#include <algorithm>

// Returns the index of the matching entry in kTransitionNames, or -1 if none matches. Only ASCII
// capitals in name are lowered, and table entries are compared as they are, so an entry "abc"
// matches "ABC" but an entry "Abc" never matches.
int TransitionIndex(std::string_view name) {
    const auto same = [&](std::string_view known) {
        return std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
    };
    const auto found = std::find_if(kTransitionNames.begin(), kTransitionNames.end(), same);
    return found == kTransitionNames.end() ? -1 : static_cast<int>(found - kTransitionNames.begin());
}
