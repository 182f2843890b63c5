// BuildConfigCache.cpp: the lines of the CMake initial cache; see BuildConfigCache.h.
#include "build/BuildConfigCache.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <sstream>

namespace {

// Writes one boolean cache line. For example, name "QUORVALIN_STATIC_RUNTIME" with on true gives
// set(QUORVALIN_STATIC_RUNTIME ON CACHE BOOL "" FORCE), and FORCE lets the value replace one
// already in the cache.
void AppendCacheBool(std::ostream& stream, const char* name, bool on) {
    stream << "set(" << name << ' ' << (on ? "ON" : "OFF") << " CACHE BOOL \"\" FORCE)\n";
}

}  // namespace

void AppendCacheString(std::ostream& stream, const std::string& name, const std::string& value) {
    std::string text = value;
    // A value such as C:\tools\x.exe reaches CMake as C:/tools/x.exe; inside the quoted string a
    // backslash would otherwise start an escape.
    std::replace(text.begin(), text.end(), '\\', '/');
    stream << "set(" << name << " \"" << text << "\" CACHE STRING \"\" FORCE)\n";
}

// The text depends on the inputs and useCrinkler alone, in a fixed line order, so equal inputs
// give identical bytes.
std::string BuildConfigCacheText(const BuildConfigCacheInputs& in, bool useCrinkler) {
    // The debug log is on when either the micro developer switch or the runtime option asks for
    // it; the trace switch below also depends on it.
    const bool debugLog = in.microDeveloper || in.options.runtimeDebugLog;
    // Only a micro build linked with crinklerPath turns on tiny imports and writes the three
    // tuning strings.
    const bool crinkledMicro = useCrinkler && in.micro;
    std::ostringstream s;
    AppendCacheBool(s, "QUORVALIN_BUILD_RUNTIME", !in.micro);
    AppendCacheBool(s, "QUORVALIN_BUILD_EDITOR", false);
    AppendCacheBool(s, "QUORVALIN_BUILD_MICRO_PLAYER", in.micro);
    AppendCacheBool(s, "QUORVALIN_ENABLE_DXC", false);
    AppendCacheBool(s, "QUORVALIN_RUNTIME_IMGUI", false);
    AppendCacheBool(s, "QUORVALIN_RUNTIME_DEBUG_LOG", debugLog);
    AppendCacheBool(s, "QUORVALIN_TINY_DEV_OVERLAY", in.budgetProfile && in.microDeveloper);
    AppendCacheBool(s, "QUORVALIN_COMPACT_TRACK_DEBUG", in.options.compactTrackDebugLog);
    AppendCacheBool(s, "QUORVALIN_TINY_PLAYER", in.budgetProfile);
    AppendCacheBool(s, "QUORVALIN_TINY_RUNTIME_COMPILE", false);
    AppendCacheBool(s, "QUORVALIN_TINY_TRACE", in.budgetProfile && debugLog);
    AppendCacheBool(s, "QUORVALIN_STATIC_RUNTIME", in.staticRuntime);
    AppendCacheBool(s, "QUORVALIN_USE_CRINKLER", useCrinkler);
    AppendCacheBool(s, "QUORVALIN_CRINKLER_TINYIMPORT", crinkledMicro);
    if (crinkledMicro) {
        AppendCacheString(s, "QUORVALIN_CRINKLER_COMPMODE", "SLOW");
        AppendCacheString(s, "QUORVALIN_CRINKLER_HASH_TRIES", "32");
        AppendCacheString(s, "QUORVALIN_CRINKLER_ORDER_TRIES", "120");
    }
    // Both linker lines are written on every call, with an empty path or link.exe when useCrinkler
    // is false, so a rewrite after a link fallback overwrites the earlier values.
    AppendCacheString(s, "CRINKLER_PATH", useCrinkler ? in.crinklerPath : std::string());
    AppendCacheString(s, "CMAKE_LINKER", useCrinkler ? in.crinklerPath : std::string("link.exe"));
    if (useCrinkler) {
        // With crinklerPath as the linker, CMake's test compiles build a static library and so
        // link nothing.
        AppendCacheString(s, "CMAKE_TRY_COMPILE_TARGET_TYPE", "STATIC_LIBRARY");
    }
    AppendCacheString(s, "CMAKE_EXE_LINKER_FLAGS", useCrinkler ? "/MANIFEST:NO" : "");
    // The make program is set only when Ninja is chosen and its path is known; otherwise the line
    // is left out.
    if (in.useNinja && !in.ninjaPath.empty()) {
        AppendCacheString(s, "CMAKE_MAKE_PROGRAM", in.ninjaPath);
    }
    return s.str();
}

bool WriteBuildConfigCache(const BuildConfigCacheInputs& inputs, bool useCrinkler) {
    return platform::WriteFileReplacing(inputs.cachePath, BuildConfigCacheText(inputs, useCrinkler), nullptr);
}
