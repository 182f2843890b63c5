// PrecompiledTestHeaders.h: what most test files include (Google Test, the
// standard library's most used headers, the temporary folder, the project
// model with Direct3D 12), compiled once as the tests' precompiled header
// (tests/CMakeLists.txt). Each test file still includes what it uses.
#pragma once

#include "core/Project.h"
#include "core/Serializer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
