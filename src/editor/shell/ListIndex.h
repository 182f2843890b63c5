// ListIndex.h: whether an index as the interface keeps it (an int, -1 for
// none) names an element of a list.
#pragma once

#include <cstddef>
#include <vector>

namespace Quorvalin {

template <typename T>
bool ValidIndex(int index, const std::vector<T>& list) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace Quorvalin
