// CommonHeaders.h: the headers most of the product's files include (the
// standard library's most used ones and Direct3D 12), compiled once as a
// precompiled header and reused by every library of the tree's build
// (QuorvalinPrecompiledHeaders.cmake). Each file still includes what it uses.
#pragma once

#include "platform/D3D12Api.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>
