// CMakeBuild.cpp: the developer environment, configure and build with their
// retry chain; see CMakeBuild.h.
//
// [SECTION] Command lines
// [SECTION] Developer environment
// [SECTION] Configure
// [SECTION] Build and its fallbacks
#include "build/CMakeBuild.h"

#include "core/PathText.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Logged before each numbered step so the steps stand apart in the log.
constexpr char kSeparator[] = "----------------------------------------";
constexpr char kPinnedToolset[] = "14.29";

// [SECTION] Command lines

struct CommandLines {
    // One command per stage of the retry chain. All are built once, before configure, and reused
    // by every fallback.
    std::string configure;
    std::string build;
    std::string conservativeConfigure;
    std::string linkerFallbackConfigure;
    std::string linkerFallbackBuild;
    std::string debugBuild;
};

// Every path goes through QuoteScriptPath with the runner's dialect, so batch scripts and POSIX
// shells each get their own quoting.
CommandLines MakeCommandLines(ScriptDialect dialect, const CMakeBuildInputs& in, const BuildConfigCacheInputs& cache,
                              const BuildProfile& profile) {
    auto quote = [dialect](const fs::path& path) { return QuoteScriptPath(dialect, PathToUtf8(path)); };
    const std::string cmake = QuoteScriptPath(dialect, in.cmakeProgram);
    const std::string folder = quote(in.buildFolder);
    const std::string target = profile.runtimeTarget;
    // An empty string in each dialect's quoting, so -DCRINKLER_PATH= is given an explicitly empty
    // value.
    const std::string emptyValue = dialect == ScriptDialect::WindowsBatch ? "\"\"" : "''";
    CommandLines lines;
    lines.configure = cmake + " -S " + quote(in.sourceTree) + " -B " + folder + " -C " + quote(cache.cachePath) +
                      CMakeGeneratorArguments(dialect, profile, in.hostNinjaFound);
    lines.build = cmake + " --build " + folder + " --clean-first --target " + target + " --config Release";
    // The normal configure plus one -D that turns tiny import off. Because it is passed on the
    // command line, it applies alongside the initial cache.
    lines.conservativeConfigure = lines.configure + " -DQUORVALIN_CRINKLER_TINYIMPORT=OFF";
    lines.linkerFallbackConfigure = lines.configure +
                                    " -DQUORVALIN_USE_CRINKLER=OFF -DQUORVALIN_CRINKLER_TINYIMPORT=OFF -DCRINKLER_PATH=" +
                                    emptyValue + " -DCMAKE_LINKER=link.exe";
    // Unlike the normal build, this has no --clean-first. RemoveCMakeState has already removed the
    // CMake state before it runs.
    lines.linkerFallbackBuild = cmake + " --build " + folder + " --target " + target + " --config Release";
    // The cmake that was found, never whatever PATH happens to offer.
    lines.debugBuild = cmake + " --build " + folder + " --clean-first --target " + target + " --config Debug";
    return lines;
}

// The file name after the last '\\' or '/', lower-cased (ASCII), whatever the host's separator.
std::string LowerFileName(const std::string& path) {
    // Both separators are searched whatever the host, so a Windows path is handled on POSIX too.
    // For example, "C:\VS\VCVARSALL.BAT" gives "vcvarsall.bat".
    const std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// weakly_canonical resolves the parts that exist and normalises the rest. If either call fails,
// the two strings are compared exactly as given.
bool SamePath(const std::string& a, const std::string& b) {
    std::error_code errorA;
    std::error_code errorB;
    const fs::path canonicalA = fs::weakly_canonical(PathFromUtf8(a), errorA);
    const fs::path canonicalB = fs::weakly_canonical(PathFromUtf8(b), errorB);
    if (errorA || errorB) {
        return a == b;
    }
    return canonicalA == canonicalB;
}

// Errors are ignored because missing files are fine. Removing the cache and CMakeFiles makes the
// next configure take every value from the rewritten initial cache rather than from the previous
// run.
void RemoveCMakeState(const fs::path& buildFolder) {
    std::error_code ignored;
    fs::remove(buildFolder / "CMakeCache.txt", ignored);
    fs::remove(buildFolder / "build.ninja", ignored);
    fs::remove_all(buildFolder / "CMakeFiles", ignored);
}

// The working state of one configure-and-build.
struct Chain {
    // Holds references to the runner and the log callback, so it must not outlive
    // ConfigureAndBuild's arguments.
    CommandRunnerSeam& runner;
    const BuildLogCallback& log;
    CommandEnvironment environment;
    // baseArguments are the vcvars arguments without a toolset pin, and pinArguments add the pin.
    // vcvarsArguments is what Script actually passes. Retries reset it to baseArguments to drop
    // the pin.
    std::string baseArguments;
    std::string pinArguments;
    std::string vcvarsArguments;
    std::string label;
    std::string vcvarsall;  // from the first look-up
    bool pinned = false;

    // Reads environment and vcvarsArguments at call time, so a change made by a fallback applies
    // to the next command composed.
    std::string Script(const std::string& command) {
        return runner.Compose(environment, vcvarsArguments, command);
    }
    bool Run(const std::string& script) { return runner.Run(script, log); }
    // Logs `prefix` + the script of `command` and runs it.
    bool LogAndRun(const char* prefix, const std::string& command) {
        // The full composed script is logged, not just the command, so the log shows exactly what
        // runs.
        const std::string script = Script(command);
        log(prefix + script);
        return Run(script);
    }
};

// [SECTION] Developer environment

bool SetUpEnvironment(Chain& chain, const BuildProfile& profile, const ToolchainLookups& lookups,
                      ScriptDialect dialect, bool hostNinjaFound) {
    const BuildLogCallback& log = chain.log;
    // Without Ninja no vcvars script is needed, and useVcvars is false in that case too. The
    // Visual Studio or host generator finds the compiler itself.
    if (!profile.useNinja) {
        if (dialect == ScriptDialect::WindowsBatch) {
            log("MSVC environment: Visual Studio generator (no vcvars bootstrap)");
        } else {
            log(std::string("Host environment: ") + (hostNinjaFound ? "Ninja" : "Unix Makefiles") +
                " generator (no vcvars bootstrap)");
        }
        return true;
    }
    // Both lookups are optional, and a missing function counts as not found. vcvarsall is kept
    // even when vcvars32 is chosen, for the later fallbacks.
    const std::string vcvars32 = lookups.findVcvars32 ? lookups.findVcvars32() : std::string();
    chain.vcvarsall = lookups.findVcvarsall ? lookups.findVcvarsall() : std::string();
    if (!vcvars32.empty()) {
        chain.environment.vcvarsScriptPath = vcvars32;
        chain.label = "vcvars32";
        log("Using x86 MSVC environment (vcvars32).");
    } else if (!chain.vcvarsall.empty()) {
        chain.environment.vcvarsScriptPath = chain.vcvarsall;
        // vcvarsall needs the architecture as an argument. vcvars32 takes none, so baseArguments
        // stays empty for it.
        chain.baseArguments = " x86";
        chain.label = "vcvarsall x86";
        log("vcvars32.bat not found, falling back to vcvarsall x86.");
    } else {
        log("Error: neither vcvars32.bat nor vcvarsall.bat were found. Install Visual Studio Build Tools 2022.");
        return false;
    }
    // Pinning happens only when the chosen script reports the 14.29 toolset; otherwise
    // pinArguments stays empty and pinned false.
    if (lookups.hasMsvcToolset && lookups.hasMsvcToolset(chain.environment.vcvarsScriptPath, kPinnedToolset)) {
        chain.pinArguments = " -vcvars_ver=14.29";
        chain.pinned = true;
        log("Crinkler: using MSVC v142 toolset (14.29)");
    } else {
        log("Crinkler: using default x86 toolset with vcvars32.");
    }
    // When pinned and the script is not vcvarsall.bat, the chain switches to vcvarsall when it was
    // found. For example, a pinned vcvars32 becomes vcvarsall, so vcvarsArguments becomes " x86
    // -vcvars_ver=14.29".
    if (chain.pinned && LowerFileName(chain.environment.vcvarsScriptPath) != "vcvarsall.bat") {
        if (!chain.vcvarsall.empty()) {
            chain.environment.vcvarsScriptPath = chain.vcvarsall;
            chain.baseArguments = " x86";
            chain.label = "vcvarsall x86";
            log("Crinkler: switching to " + chain.label + " for toolset pinning.");
        } else {
            log("Warning: vcvarsall.bat not found; pinned toolset may fail with current vcvars script.");
        }
    }
    log("MSVC environment: " + chain.label);
    return true;
}

// [SECTION] Configure

bool VcvarsallFallback(Chain& chain, const BuildProfile& profile, const ToolchainLookups& lookups,
                       const std::string& configure) {
    // Callers check that chain.vcvarsall is non-empty first. The pin is checked again against
    // vcvarsall, only for Crinkler builds. chain.pinned is left unchanged.
    chain.log("vcvars32 configure failed; retrying with vcvarsall.bat x86.");
    chain.environment.vcvarsScriptPath = chain.vcvarsall;
    chain.baseArguments = " x86";
    chain.label = "vcvarsall x86";
    std::string pin;
    if (profile.useCrinkler && lookups.hasMsvcToolset && lookups.hasMsvcToolset(chain.vcvarsall, kPinnedToolset)) {
        pin = " -vcvars_ver=14.29";
    }
    // Set directly rather than from baseArguments and pinArguments, which still hold their earlier
    // pin value.
    chain.vcvarsArguments = " x86" + pin;
    return chain.LogAndRun("Fallback Command: ", configure);
}

bool Configure(Chain& chain, const BuildProfile& profile, const ToolchainLookups& lookups,
               const CommandLines& lines) {
    const BuildLogCallback& log = chain.log;
    log(kSeparator);
    log("[1/6] Configure CMake");
    // The first attempt uses the arguments set by ConfigureAndBuild, including any pin.
    if (chain.LogAndRun("Command: ", lines.configure)) {
        return true;
    }
    // A pinned chain first retries with the same script without the pin, then tries the vcvarsall
    // fallback.
    if (chain.pinned) {
        log("CMake configure failed with pinned MSVC toolset; retrying with default toolset.");
        chain.vcvarsArguments = chain.baseArguments;
        if (chain.LogAndRun("Retry Command: ", lines.configure)) {
            log("CMake configure succeeded with default MSVC toolset.");
            return true;
        }
        if (chain.vcvarsall.empty() || !VcvarsallFallback(chain, profile, lookups, lines.configure)) {
            log("CMake Configuration Failed.");
            return false;
        }
        log("CMake configure succeeded with vcvarsall.bat x86 fallback.");
        log("MSVC environment: " + chain.label);
        log("CMake configure succeeded with default MSVC toolset.");
        return true;
    }
    // An unpinned chain retries only for Ninja builds, where a vcvars script is in use, and only
    // when vcvarsall was found. Otherwise the first failure is final.
    if (!profile.useNinja || chain.vcvarsall.empty() || !VcvarsallFallback(chain, profile, lookups, lines.configure)) {
        log("CMake Configuration Failed.");
        return false;
    }
    log("CMake configure succeeded with vcvarsall.bat x86 fallback.");
    log("MSVC environment: " + chain.label);
    return true;
}

// [SECTION] Build and its fallbacks

enum class Fallback { Recovered, NotRecovered, Fatal };

// Reconfigure, then build only when that worked.
bool ConfigureThenBuild(Chain& chain, const char* configurePrefix, const std::string& configure,
                        const char* buildPrefix, const std::string& build) {
    // Short-circuits, so the build runs only after the reconfigure succeeded.
    if (!chain.LogAndRun(configurePrefix, configure)) {
        return false;
    }
    return chain.LogAndRun(buildPrefix, build);
}

// Three stages run in order: the bundled Crinkler, conservative settings, then the standard
// linker. Each stage returns Recovered on success. Fatal means the initial cache could not be
// rewritten. Non-Crinkler builds skip every stage.
Fallback CrinklerFallbacks(Chain& chain, const CMakeBuildInputs& in, BuildConfigCacheInputs& cache,
                           BuildProfile& profile, const ToolchainLookups& lookups, const CommandLines& lines) {
    const BuildLogCallback& log = chain.log;
    if (!profile.useCrinkler) {
        return Fallback::NotRecovered;
    }
    // The copy inside the source or application tree, when it is not the one that failed.
    const std::string bundled = lookups.findBundledCrinklerFallback
                                    ? lookups.findBundledCrinklerFallback(in.sourceTree, in.appRoot, profile.x86)
                                    : std::string();
    // The bundled stage is skipped when no copy was found, or when SamePath shows it is the
    // Crinkler that just failed.
    if (!bundled.empty() && !SamePath(bundled, cache.crinklerPath)) {
        log("Crinkler link failed. Retrying with bundled Crinkler binary for stability: " + bundled);
        cache.crinklerPath = bundled;
        // The new path is written into the initial cache and the old CMake state removed, so the
        // reconfigure reads the new path.
        if (!WriteBuildConfigCache(cache, true)) {
            log("Error: Failed to update CMake initial cache for bundled Crinkler fallback.");
            return Fallback::Fatal;
        }
        RemoveCMakeState(in.buildFolder);
        if (ConfigureThenBuild(chain, "Retry Configure Command: ", lines.configure, "Retry Build Command: ",
                               lines.build)) {
            log("Crinkler stability fallback succeeded with bundled Crinkler.");
            return Fallback::Recovered;
        }
    }
    log("Crinkler link failed for MicroPlayer. Retrying with conservative Crinkler settings.");
    // This stage keeps the current cache and CMake state, and relies only on the extra -D in
    // conservativeConfigure.
    if (ConfigureThenBuild(chain, "Retry Configure Command: ", lines.conservativeConfigure, "Retry Build Command: ",
                           lines.build)) {
        log("Crinkler stability fallback succeeded (conservative settings).");
        return Fallback::Recovered;
    }
    log("Crinkler link failed. Retrying with standard MSVC linker.");
    if (!WriteBuildConfigCache(cache, false)) {
        log("Error: Failed to update CMake initial cache for fallback build.");
        return Fallback::Fatal;
    }
    // Cleared so the caller and later steps see a standard link. useNinja stays, so the same Ninja
    // folder and generator are reused.
    profile.useCrinkler = false;
    RemoveCMakeState(in.buildFolder);
    if (ConfigureThenBuild(chain, "Fallback Configure Command: ", lines.linkerFallbackConfigure,
                           "Fallback Build Command: ", lines.linkerFallbackBuild)) {
        log("Fallback succeeded with standard MSVC linker.");
        return Fallback::Recovered;
    }
    return Fallback::NotRecovered;
}

// Attempts run in order: the plain build, an unpinned retry, the Crinkler fallbacks, then a Debug
// build. The Debug build is tried only outside ReleaseCrinkled.
bool Build(Chain& chain, const CMakeBuildInputs& in, BuildConfigCacheInputs& cache, BuildProfile& profile,
           const ToolchainLookups& lookups, const CommandLines& lines, CMakeBuildOutcome& outcome) {
    const BuildLogCallback& log = chain.log;
    log(kSeparator);
    log("[2/6] Build runtime target");
    if (chain.LogAndRun("Command: ", lines.build)) {
        return true;
    }
    if (chain.pinned) {
        log("Build failed with pinned MSVC toolset; retrying with default toolset environment.");
        // Resetting to baseArguments drops the pin for every later command too, including the
        // Crinkler fallbacks.
        chain.vcvarsArguments = chain.baseArguments;
        if (chain.LogAndRun("Retry Build Command: ", lines.build)) {
            log("Build succeeded with default MSVC toolset environment.");
            return true;
        }
    }
    switch (CrinklerFallbacks(chain, in, cache, profile, lookups, lines)) {
        case Fallback::Recovered:
            return true;
        case Fallback::Fatal:
            return false;
        case Fallback::NotRecovered:
            break;
    }
    // Crinkled mode never falls back to Debug; its failure is final here.
    if (in.mode == BuildMode::ReleaseCrinkled) {
        log("Build Failed in Crinkled mode and fallback did not recover.");
        return false;
    }
    log("Build Failed. Trying Debug Configuration...");
    // Unlike the other attempts, this one runs without logging its script.
    if (!chain.Run(chain.Script(lines.debugBuild))) {
        log("Build Failed.");
        return false;
    }
    // Lets the caller know the artifact came from the Debug configuration.
    outcome.builtDebug = true;
    log("Warning: Release build failed; the player was built in the Debug configuration.");
    return true;
}

}  // namespace

std::string CMakeGeneratorArguments(ScriptDialect dialect, const BuildProfile& profile, bool hostNinjaFound) {
    // On Windows, Ninja is used only with useNinja. Otherwise the multi-configuration Visual
    // Studio generator takes its architecture from -A and its configuration from --config at build
    // time.
    if (dialect == ScriptDialect::WindowsBatch) {
        if (profile.useNinja) {
            return " -G Ninja -DCMAKE_BUILD_TYPE=Release";
        }
        return std::string(" -G \"Visual Studio 17 2022\"") + (profile.x86 ? " -A Win32" : " -A x64");
    }
    // Single-configuration generators: the configuration is chosen here, and
    // Ninja refuses an architecture (-A).
    if (profile.useNinja || hostNinjaFound) {
        return " -G Ninja -DCMAKE_BUILD_TYPE=Release";
    }
    return " -G 'Unix Makefiles' -DCMAKE_BUILD_TYPE=Release";
}

bool ConfigureAndBuild(const CMakeBuildInputs& inputs, BuildConfigCacheInputs& cache, BuildProfile& profile,
                       CommandRunnerSeam& runner, const ToolchainLookups& lookups, const BuildLogCallback& log,
                       CMakeBuildOutcome& outcome) {
    // Reset first, so a reused outcome never carries a stale builtDebug.
    outcome = {};
    const ScriptDialect dialect = runner.Dialect();
    // Aggregate order must match Chain's members: runner, log, environment, baseArguments,
    // pinArguments, vcvarsArguments, label, vcvarsall, pinned.
    Chain chain{runner, log, {}, {}, {}, {}, {}, {}, false};
    chain.environment.useVcvars = profile.useNinja;
    chain.environment.sdk = inputs.sdk;
    chain.environment.x86 = profile.x86;
    if (!SetUpEnvironment(chain, profile, lookups, dialect, inputs.hostNinjaFound)) {
        return false;
    }
    // For example, a pinned vcvarsall gives " x86 -vcvars_ver=14.29", while an unpinned vcvars32
    // gives an empty string.
    chain.vcvarsArguments = chain.baseArguments + chain.pinArguments;
    // The command lines are fixed once: a fallback changes the cache and the
    // environment, not the lines.
    const CommandLines lines = MakeCommandLines(dialect, inputs, cache, profile);
    // A configure failure stops the chain before Build, which is the only step that may change the
    // cache and the profile.
    if (!Configure(chain, profile, lookups, lines)) {
        return false;
    }
    return Build(chain, inputs, cache, profile, lookups, lines, outcome);
}
