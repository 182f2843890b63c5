// RunBuild.cpp: the build's orchestration: preparation, configure and build,
// verify, packed project data, clean solution and final artifact, in that
// order, ending at the first failure.
#include "build/RunBuild.h"

#include "build/BuildConfigCache.h"
#include "build/BuildPaths.h"
#include "build/BuildProfile.h"
#include "build/BuildRoot.h"
#include "build/CleanSolution.h"
#include "build/CrinklerDiscovery.h"
#include "build/MicroModules.h"
#include "build/OutputArtifact.h"
#include "build/OutputPathRule.h"
#include "build/PathSearch.h"
#include "build/SourceStaging.h"
#include "build/SourceTrees.h"
#include "build/VisualStudioDiscovery.h"
#include "build/WindowsSdkDiscovery.h"
#include "build/ZipArchive.h"
#include "build/platform/BuildPlatform.h"
#include "build/platform/CommandShell.h"
#include "core/AsciiText.h"
#include "core/AssetStaging.h"
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "core/Serializer.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Printed before each stage from [3/6] on and once more before the final summary, so every stage's
// lines read as their own block in the log.
const std::string kSeparatorLine(40, '-');
// Logged only when cmake is neither found on PATH nor present at the host's default install
// location; that ends the build in FindTools.
constexpr char kNoCMakeMessage[] = "CMake was not found on PATH or in its default install folder.";

// Both paths name the same folder once made absolute and stripped of
// trailing separators (text only; links are not followed).
bool SamePath(const std::string& a, const fs::path& b) {
    // The text side is turned into a path, normalized, then read back as a path, so both sides
    // reach WithoutTrailingSeparators in the same form; a requested "C:\app\" and a resolved
    // "C:\app" compare equal, and Prepare logs one root line instead of two.
    return WithoutTrailingSeparators(PathFromUtf8(NormalizePath(PathFromUtf8(a)))) ==
           WithoutTrailingSeparators(PathFromUtf8(NormalizePath(b)));
}

// A staged asset is a regular file; an empty path would name the stage
// folder itself.
bool IsStagedFile(const fs::path& stage, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // The error_code overload turns a missing or unreadable entry into false instead of an
    // exception; false shows as [missing] in the summary and leaves the clip unnumbered in
    // NumberMusicByStagedClip.
    std::error_code ec;
    return fs::is_regular_file(stage / PathFromUtf8(path), ec);
}

// Keeps the scene and binding indices together with the path as loaded, before
// ResolveProjectAssetPaths rewrites the binding, so the summary can print "loaded -> staged" for
// each texture.
struct TextureReference {
    int scene = 0;
    int binding = 0;
    std::string path;
};

// One call's working state; everything is local to the call.
class BuildRun {
public:
    // Each seam that is null falls back to a member: runner_ and compiler_ may bind to this
    // object's own hostRunner_ and dxc_, which are declared, and so constructed, before them.
    // log_, seams_ and host_ only refer to the caller's objects.
    BuildRun(const BuildOptions& options, const BuildLogCallback& log, const RunBuildSeams& seams)
        : request_(options), log_(log), seams_(seams),
          host_(seams.host ? *seams.host : SystemBuildHost()),
          runner_(seams.runner ? *seams.runner : hostRunner_),
          compiler_(seams.compiler ? *seams.compiler : dxc_) {}

    // The four stages are chained with ||, so the first false skips the rest and returns result_
    // with success still unset. ExportSolution can only warn. CreateArtifact's return value is
    // dropped because it records success in result_ itself.
    BuildResult Run() {
        if (!Prepare() || !ConfigureAndBuildPlayer() || !VerifyPlayer() || !PackProjectData()) {
            return result_;
        }
        ExportSolution();
        CreateArtifact();
        return result_;
    }

private:
    // Logs the message with the "Error: " prefix and returns false, so a step can end with `return
    // Fail(...)`.
    bool Fail(const std::string& message) {
        log_("Error: " + message);
        return false;
    }

    // The resolved root is written back into request_ before the profile is derived. From here on,
    // DeriveBuildProfile, the cache options and StageIsolatedSdkSource all see the resolved root,
    // while requestedRoot keeps the original for the log.
    bool Prepare() {
        const fs::path resolved = ResolveAppRoot(PathFromUtf8(request_.appRoot), host_);
        const std::string requestedRoot = request_.appRoot;
        request_.appRoot = PathToUtf8(resolved);
        appRoot_ = resolved;
        profile_ = DeriveBuildProfile(request_);

        if (request_.cleanSolutionRoot.empty()) {
            return Fail("Clean build root is required. Set 'Clean Solution Root' in Build Settings.");
        }
        buildRoot_ = PathFromUtf8(request_.cleanSolutionRoot);
        std::string error;
        // The output path is checked against the project file and the build root before
        // PrepareBuildRoot runs, so a rejected output ends the build before this call does
        // anything to the root.
        if (!CheckOutputPath(PathFromUtf8(ArtifactPath()), PathFromUtf8(request_.projectPath), buildRoot_, error)) {
            return Fail(error);
        }
        BuildRootGuard guard;
        guard.projectFile = PathFromUtf8(request_.projectPath);
        guard.appRoot = appRoot_;
        // A host without a currentFolder function gives the guard an empty path.
        guard.currentFolder = host_.currentFolder ? host_.currentFolder() : fs::path();
        if (!PrepareBuildRoot(buildRoot_, log_, error, guard, host_)) {
            return Fail(error);
        }
        log_("[0/6] Build root prepared: " + request_.cleanSolutionRoot);

        log_(std::string("Build Target: ") + BuildTargetName(request_.target));
        log_(std::string("Build Mode: ") + BuildModeName(request_.mode));
        log_(std::string("Size Target: ") + SizeTargetName(request_.sizeTarget));
        // Only reported here; the runtime choice itself comes from the profile derived above.
        if (profile_.budgeted && request_.target != BuildTarget::MicroDemo) {
            log_("Budgeted build detected; forcing MicroPlayer runtime path.");
        }
        if (requestedRoot.empty() || SamePath(requestedRoot, resolved)) {
            log_("Application Root: " + request_.appRoot);
        } else {
            log_("Application Root (requested): " + requestedRoot);
            log_("Application Root (resolved): " + request_.appRoot);
        }
        log_("Project Path: " + request_.projectPath);
        log_("Target Output: " + request_.outputPath);

        // Each of the three steps logs its own failure; the first one that fails ends Prepare.
        return PickSourceTree() && FindTools() && WriteCache();
    }

    // The file the last step writes: the output path, for a Packaged Demo
    // with ".zip" as its extension.
    std::string ArtifactPath() const {
        // The same path is used both by the check in Prepare and by CreateArtifact. "out/demo.exe"
        // becomes "out/demo.zip", "out/demo" gains ".zip", and "out/Demo.ZIP" is kept because the
        // extension is compared lowercased.
        if (request_.target != BuildTarget::PackagedDemo) {
            return request_.outputPath;
        }
        fs::path zip = PathFromUtf8(request_.outputPath);
        if (AsciiLower(PathToUtf8(zip.extension())) != ".zip") {
            zip.replace_extension(".zip");
        }
        return PathToUtf8(zip);
    }

    // The dev_kit under the app root is used when it is complete for this profile. Otherwise the
    // reason is logged and an isolated SDK source is staged into the build root; only a failed
    // staging ends the build.
    bool PickSourceTree() {
        const fs::path devKit = appRoot_ / "dev_kit";
        if (IsDevKitComplete(devKit, profile_.micro)) {
            sourceTree_ = devKit;
            log_("Using Dev Kit source: " + PathToUtf8(devKit));
        } else {
            if (IsFolder(devKit)) {
                // For a micro profile, a missing tiny runtime subtree is named specifically, since
                // that alone can make an otherwise present Dev Kit unusable.
                if (profile_.micro && !IsFolder(devKit / "src" / "app" / "tiny")) {
                    log_("Dev Kit source missing micro runtime subtree (src/app/tiny): " + PathToUtf8(devKit));
                } else {
                    log_("Dev Kit source is incomplete: " + PathToUtf8(devKit));
                }
            } else {
                log_("Dev Kit not found at " + PathToUtf8(devKit));
            }
            std::string error;
            // On success, sourceTree_ is filled through the out parameter; it is empty before
            // this.
            if (!StageIsolatedSdkSource(request_.appRoot, buildRoot_, sourceTree_, error)) {
                log_("Error: Failed to create isolated SDK source directory.");
                log_("Details: " + error);
                return false;
            }
            log_("Using isolated SDK source: " + PathToUtf8(sourceTree_));
        }
        // The app root is searched only when the source tree has no bundle. Finding none is not an
        // error: sdk_ stays default and nothing is logged.
        if (FindWindowsSdkBundle(sourceTree_, sdk_) || FindWindowsSdkBundle(appRoot_, sdk_)) {
            log_("Windows SDK bundle: " + PathToUtf8(sdk_.root) + " (version " + sdk_.version + ")");
        }
        return true;
    }

    // Ninja counts as found only when both PATH lookups succeed. FindOnPath leaves ninjaPath_
    // untouched on failure, so it stays empty then.
    bool FindTools() {
        ninjaFound_ = IsOnPath(platform::NinjaProgramName(), host_) &&
                      FindOnPath(platform::NinjaProgramName(), ninjaPath_, host_);
        // The bare name would be looked up by the interpreter in the current
        // folder first; without a real cmake the build cannot start at all.
        if (!FindOnPath(platform::CMakeProgramName(), cmake_, host_)) {
            // Used only when PATH has no cmake. An empty fallback or one that does not exist ends
            // the build with kNoCMakeMessage.
            const fs::path& fallback = host_.locations.defaultCMake;
            if (fallback.empty() || !EntryExists(fallback)) {
                return Fail(kNoCMakeMessage);
            }
            cmake_ = PathToUtf8(fallback);
        }
        // Both found flags go to ApplyToolDiscovery together with the mode; the profile_ flags
        // read below, such as useCrinkler, are read after this call.
        crinklerFound_ = FindCrinkler(appRoot_, crinkler_, host_);
        ApplyToolDiscovery(profile_, request_.mode, ninjaFound_, crinklerFound_);

        // A non-micro target never fails for Crinkled mode; it only logs that the standard linker
        // is used.
        if (request_.mode == BuildMode::ReleaseCrinkled && !profile_.micro) {
            log_("Crinkled mode requested for non-micro runtime target.");
            log_("Crinkler polish is skipped for compatibility; using standard release linker.");
        }
        if (profile_.useCrinkler) {
            const fs::path crinkler = PathFromUtf8(crinkler_);
            const fs::path folder = ParentFolder(crinkler);
            // The folder name is compared lowercased, so ".../Win64/crinkler.exe" becomes
            // ".../Win32/crinkler.exe" when that sibling exists. If it does not, the Win64 path
            // stays as found.
            if (AsciiLower(PathToUtf8(folder.filename())) == "win64") {
                const fs::path candidate = ParentFolder(folder) / "Win32" / crinkler.filename();
                if (EntryExists(candidate)) {
                    crinkler_ = PathToUtf8(candidate);
                    log_("Crinkler: switched to Win32 binary for x86 target (" + crinkler_ + ")");
                }
            }
        }

        if (profile_.micro) {
            log_("Budget Runtime Profile: ON (64K-1024K budget target)");
            log_("Budget Runtime CRT: dynamic CRT (/MD) for compatibility and size");
        } else {
            log_("Budget Runtime Profile: OFF (full runtime profile)");
        }
        log_(std::string("Target Architecture: ") + (profile_.x86 ? "x86" : "x64"));
        if (profile_.micro) {
            if (profile_.microDeveloper) {
                log_("MicroPlayer developer mode: ON (overlay diagnostics enabled)");
            }
            log_(profile_.useCrinkler ? "MicroPlayer mode: ON (budget runtime path, QuorvalinMicroPlayer + Crinkler)"
                                      : "MicroPlayer mode: ON (budget runtime path, QuorvalinMicroPlayer)");
        } else {
            log_("MicroPlayer mode: OFF (full runtime path)");
        }
        if (profile_.screensaverWrapper) {
            log_("Runtime wrapper: QuorvalinScreenSaver (.scr contract)");
        }

        // Only for a micro target is Crinkled mode without Crinkler a hard stop. Each missing tool
        // gets its own line, so both show when both are absent, and the step returns false without
        // Fail because the errors are already logged.
        if (request_.mode == BuildMode::ReleaseCrinkled && profile_.micro && !profile_.useCrinkler) {
            if (!crinklerFound_) {
                log_("Error: Release Crinkled requires Crinkler, but crinkler.exe was not found.");
            }
            if (!ninjaFound_) {
                log_("Error: Release Crinkled currently requires Ninja (ninja.exe on PATH).");
            }
            log_("See README-CRINKLER.txt for setup instructions.");
            return false;
        }
        if (profile_.useCrinkler) {
            log_("Crinkler: enabled (" + crinkler_ + ")");
            // The separator is the platform's preferred one, so the markers are matched as whole
            // folder names, for example "\third_party\" on Windows. The line that follows is
            // informational only.
            const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
            const fs::path crinkler = PathFromUtf8(crinkler_);
            if (PathContains(crinkler, sep + "dev_kit" + sep + "third_party" + sep) ||
                PathContains(crinkler, sep + "third_party" + sep)) {
                log_("Crinkler source: bundled with Quorvalin Dev Kit/repo (preferred).");
            }
        } else if (crinklerFound_ && !ninjaFound_) {
            log_("Crinkler detected but Ninja not found; skipping Crinkler.");
        } else {
            log_("Crinkler: disabled (standard release linker)");
        }
        return true;
    }

    bool WriteCache() {
        // The folder creation error is ignored; only the result of the cache write below decides
        // this step.
        cmakeFolder_ = buildRoot_ / CMakeBuildFolderName(profile_);
        std::error_code ignored;
        fs::create_directories(cmakeFolder_, ignored);
        // cache_ is kept as a member because ConfigureAndBuildPlayer passes the same inputs on to
        // ConfigureAndBuild.
        cache_.cachePath = cmakeFolder_ / kBuildConfigCacheName;
        cache_.micro = profile_.micro;
        cache_.budgetProfile = profile_.budgetProfile;
        cache_.microDeveloper = profile_.microDeveloper;
        cache_.options = request_;
        cache_.staticRuntime = profile_.staticRuntime;
        cache_.crinklerPath = crinkler_;
        cache_.useNinja = profile_.useNinja;
        cache_.ninjaPath = ninjaPath_;
        // useCrinkler is passed separately from the cache inputs, and it is the value as settled
        // by FindTools.
        if (!WriteBuildConfigCache(cache_, profile_.useCrinkler)) {
            return Fail("Failed to create CMake initial cache file: " + PathToUtf8(cache_.cachePath));
        }
        return true;
    }

    bool ConfigureAndBuildPlayer() {
        CMakeBuildInputs inputs;
        inputs.cmakeProgram = cmake_;
        inputs.sourceTree = sourceTree_;
        inputs.buildFolder = cmakeFolder_;
        inputs.appRoot = appRoot_;
        inputs.sdk = sdk_;
        inputs.mode = request_.mode;
        inputs.hostNinjaFound = ninjaFound_;
        // Setting any single lookup seam makes the whole seam set be used as given, with the other
        // members left empty. Only when all four are empty are the host's real lookups used.
        const bool anyLookup = seams_.lookups.findVcvars32 || seams_.lookups.findVcvarsall ||
                               seams_.lookups.hasMsvcToolset || seams_.lookups.findBundledCrinklerFallback;
        const ToolchainLookups lookups = anyLookup ? seams_.lookups : HostToolchainLookups(host_);
        // cmakeOutcome_ is filled here and read later in CreateArtifact, which warns when the
        // player was built in the Debug configuration.
        return ConfigureAndBuild(inputs, cache_, profile_, runner_, lookups, log_, cmakeOutcome_);
    }

    bool VerifyPlayer() {
        log_(kSeparatorLine);
        log_("[3/6] Verify runtime artifact");
        // The name is the runtime target plus its extension; for example, target "Player" with
        // ".exe" gives "Player.exe".
        const std::string file = profile_.runtimeTarget + profile_.runtimeExtension;
        // Candidates are checked in list order, and the first that exists as an entry of any kind
        // wins. The bin/ folders come before the build folder itself, and each folder is tried
        // plain, then Debug, then Release.
        std::vector<fs::path> candidates = {
            cmakeFolder_ / "bin" / file,   cmakeFolder_ / "bin" / "Debug" / file, cmakeFolder_ / "bin" / "Release" / file,
            cmakeFolder_ / file,           cmakeFolder_ / "Debug" / file,         cmakeFolder_ / "Release" / file,
        };
        // Micro builds also look under the tiny runtime subfolder, trying Release before Debug.
        if (profile_.micro) {
            const fs::path tiny = cmakeFolder_ / "src" / "app" / "tiny";
            candidates.push_back(tiny / "Release" / file);
            candidates.push_back(tiny / "Debug" / file);
            candidates.push_back(tiny / file);
        }
        for (const fs::path& candidate : candidates) {
            if (EntryExists(candidate)) {
                player_ = candidate;
                log_("Found runtime binary: " + PathToUtf8(candidate));
                return true;
            }
        }
        // When nothing is found, every path that was tried is listed so the missing configuration
        // can be seen.
        log_("Error: Could not find " + file + " in build artifacts.");
        log_("Expected locations checked:");
        for (const fs::path& candidate : candidates) {
            log_(" - " + PathToUtf8(candidate));
        }
        return false;
    }

    bool PackProjectData() {
        log_(kSeparatorLine);
        log_("[4/6] Prepare packed project data");
        Project project;
        std::vector<std::string> loadMessages;  // the log's, never standard error's
        // Load messages are collected and replayed into the build log, so they appear between the
        // stage header and the result.
        const bool loaded = Serializer::LoadProject(request_.projectPath, project, &loadMessages, false);
        for (const std::string& message : loadMessages) {
            log_(message);
        }
        if (!loaded) {
            return Fail("Failed to load project for packaging.");
        }

        // The clip paths are copied before resolution, index for index with project.audio, so the
        // summary can show each original next to its resolved path.
        std::vector<std::string> clipPaths;
        for (const AudioClip& clip : project.audio) {
            clipPaths.push_back(clip.path);
        }
        std::vector<TextureReference> textures;
        for (std::size_t s = 0; s < project.scenes.size(); ++s) {
            const auto& bindings = project.scenes[s].bindings;
            for (std::size_t b = 0; b < bindings.size(); ++b) {
                // Only file bindings that have a path count as textures; other bind types and
                // empty paths are neither staged nor listed.
                if (bindings[b].bindType == ChannelBindType::File && !bindings[b].path.empty()) {
                    textures.push_back({static_cast<int>(s), static_cast<int>(b), bindings[b].path});
                }
            }
        }
        // Asset paths are resolved against the folder holding the project file, not the current
        // folder.
        const fs::path projectFolder = ParentFolder(PathFromUtf8(request_.projectPath));
        for (AudioClip& clip : project.audio) {
            ResolveProjectAssetPaths(projectFolder, clip.path);
        }
        for (const TextureReference& reference : textures) {
            ResolveProjectAssetPaths(projectFolder, project.scenes[reference.scene].bindings[reference.binding].path);
        }

        // The stage is wiped and recreated for every build, so files left from an earlier build
        // are never counted as staged or packed.
        stage_ = buildRoot_ / kStageFolderName;
        std::error_code ignored;
        fs::remove_all(stage_, ignored);
        fs::create_directories(stage_, ignored);
        bool collected = false;
        // A filesystem_error during collection becomes a normal failure of this step; any other
        // exception goes on to RunBuild's catch.
        try {
            collected = CollectProjectAssets(project, PathToUtf8(stage_));
        } catch (const fs::filesystem_error&) {
            collected = false;
        }
        if (!collected) {
            return Fail("Failed to consolidate assets for packaging.");
        }

        // Besides logging, this appends each staged clip and texture to extraFiles_. It must run
        // after collection, because it tests the stage for each file.
        LogStagingSummary(project, clipPaths, textures);
        if (profile_.micro) {
            // Music numbers are rewritten before the compact track is written and before
            // StripManifest clears the rows.
            NumberMusicByStagedClip(project);
        }

        PrecompileOutcome precompile;
        // PrecompileShaders logs its own failure, so the step returns false without adding another
        // error line.
        if (!PrecompileShaders(project, stage_, extraFiles_, profile_.micro, request_.keepEntrypoints, compiler_, log_,
                               precompile)) {
            return false;
        }
        placeholderModules_ = precompile.placeholderModules;

        // Restricted or micro builds get a compact track: the track is written to assets/track.bin
        // in the stage and packed under that name.
        if (request_.restrictedCompactTrack || profile_.micro) {
            log_(profile_.micro ? "MicroPlayer packaging: compact track binary enabled"
                                : "Restricted optimization: compact track binary enabled");
            ByteVector track;
            std::string error;
            if (!WriteCompactTrack(project, track, error)) {
                return Fail("Failed to build compact track binary.");
            }
            const fs::path trackFile = stage_ / "assets" / "track.bin";
            if (!WriteBinaryFile(trackFile, track, error)) {
                return Fail(error);
            }
            extraFiles_.emplace_back(PathToUtf8(trackFile), "assets/track.bin");
            // Stripping comes only after the track binary has been built from the rows it clears.
            StripManifest(project);
        }

        // The code files stay behind, so the manifest carries the code itself.
        for (Scene& scene : project.scenes) {
            scene.codePath.clear();
            for (PostFxPass& pass : scene.postfx) {
                pass.codePath.clear();
            }
        }
        // Both PackPlayer and PackageDemo take the manifest from this file in the stage.
        if (!Serializer::SaveProject(project, PathToUtf8(stage_ / "project.json"))) {
            return Fail("Failed to write packed project manifest.");
        }
        return true;
    }

    // Each staged asset is added to extraFiles_ as a pair: the file in the stage and its resolved
    // relative path, which is its name in the pack.
    void LogStagingSummary(const Project& project, const std::vector<std::string>& clipPaths,
                           const std::vector<TextureReference>& textures) {
        log_("Bundled asset staging summary:");
        int audioStaged = 0;
        if (project.audio.empty()) {
            log_("  Audio: none");
        }
        for (std::size_t i = 0; i < project.audio.size(); ++i) {
            const std::string& path = project.audio[i].path;
            const bool staged = IsStagedFile(stage_, path);
            if (staged) {
                ++audioStaged;
                extraFiles_.emplace_back(PathToUtf8(stage_ / PathFromUtf8(path)), path);
            }
            // The "[missing]" marker comes from IsStagedFile, so a clip with an empty resolved
            // path is listed as missing.
            log_("  Audio[" + std::to_string(i) + "]: " + clipPaths[i] + " -> " + path +
                 (staged ? " [staged]" : " [missing]"));
        }
        int texturesStaged = 0;
        if (textures.empty()) {
            log_("  Textures: none");
        }
        for (const TextureReference& reference : textures) {
            const ChannelBinding& binding = project.scenes[reference.scene].bindings[reference.binding];
            const bool staged = IsStagedFile(stage_, binding.path);
            if (staged) {
                ++texturesStaged;
                extraFiles_.emplace_back(PathToUtf8(stage_ / PathFromUtf8(binding.path)), binding.path);
            }
            // The label shows the binding's own channel field, which need not equal its index in
            // the bindings list.
            log_("  Texture[scene " + std::to_string(reference.scene) + ", ch " + std::to_string(binding.channel) +
                 "]: " + reference.path + " -> " + binding.path + (staged ? " [staged]" : " [missing]"));
        }
        log_("  Summary: audio staged " + std::to_string(audioStaged) + "/" + std::to_string(project.audio.size()) +
             ", textures staged " + std::to_string(texturesStaged) + "/" + std::to_string(textures.size()));
        // Missing assets only produce a warning; the build goes on without them.
        if (audioStaged < static_cast<int>(project.audio.size()) ||
            texturesStaged < static_cast<int>(textures.size())) {
            log_("  WARNING: One or more assets were not staged. Check [missing] entries above.");
        }
    }

    // The micro player knows its clips only as the audio entries of its
    // pack, in packing order; a row's music names its clip's place there,
    // so a clip that was not staged (or one sharing another's file) moves
    // no other clip. Rows of an unstaged clip start no music.
    void NumberMusicByStagedClip(Project& project) const {
        // Example: audio paths [a, b (unstaged), a, c] give packed [a, c] and place [0, -1, 0, 1].
        // A row whose music is 3 then becomes 1, one with 1 becomes -1, one with 2 becomes 0, and
        // one with 7 becomes -1.
        std::vector<std::string> packed;  // distinct staged audio names, in list order
        std::vector<int> place(project.audio.size(), -1);
        for (std::size_t i = 0; i < project.audio.size(); ++i) {
            if (!IsStagedFile(stage_, project.audio[i].path)) {
                continue;
            }
            const auto found = std::find(packed.begin(), packed.end(), project.audio[i].path);
            // For a new name, found is end(), so the difference equals packed.size(), which is
            // exactly the index the push_back below gives it.
            place[i] = static_cast<int>(found - packed.begin());
            if (found == packed.end()) {
                packed.push_back(project.audio[i].path);
            }
        }
        for (TrackEntry& row : project.track.rows) {
            if (row.music >= 0) {
                // Negative music is left as is. An index past the audio list also becomes -1, so
                // no row can point outside the pack.
                row.music = static_cast<std::size_t>(row.music) < place.size() ? place[static_cast<std::size_t>(row.music)]
                                                                               : -1;
            }
        }
    }

    // The compact track and the shader files now carry the track, the names
    // and the code; the manifest keeps paths, bindings and flags.
    static void StripManifest(Project& project) {
        // A track with no rows, current row 0 and last row -1 is the empty track.
        project.track.name.clear();
        project.track.rows.clear();
        project.track.currentRow = 0;
        project.track.lastRow = -1;
        for (Scene& scene : project.scenes) {
            scene.name.clear();
            scene.code.clear();
            for (PostFxPass& pass : scene.postfx) {
                pass.name.clear();
                pass.code.clear();
            }
        }
        for (AudioClip& clip : project.audio) {
            clip.name.clear();
        }
    }

    // Failure here is only a warning. solutionFolder_ then stays empty, and the final summary
    // leaves out the solution line.
    void ExportSolution() {
        log_(kSeparatorLine);
        log_("[5/6] Export clean solution directory");
        std::string error;
        fs::path folder;
        if (ExportCleanSolution(request_, stage_, profile_.screensaverWrapper, profile_.micro, profile_.useCrinkler,
                                profile_.staticRuntime, folder, error)) {
            solutionFolder_ = PathToUtf8(folder);
            log_("Clean solution directory: " + solutionFolder_);
        } else {
            log_("Warning: Failed to export clean solution directory: " + error);
        }
    }

    bool CreateArtifact() {
        log_(kSeparatorLine);
        log_("[6/6] Create final artifact");
        // The path is recomputed in the same way as for the check in Prepare, so the file written
        // is the one that was validated.
        const std::string output = ArtifactPath();
        const bool packaged = request_.target == BuildTarget::PackagedDemo;
        std::string error;
        if (!PrepareOutputArtifact(PathFromUtf8(output), error)) {
            return Fail(error);
        }
        if (packaged) {
            if (!PackageDemo(output)) {
                return false;
            }
        } else if (!PackPlayer(output)) {
            return false;
        }

        std::error_code ec;
        // If the size cannot be read, no size line is logged, finalArtifactSize is not set and no
        // verdict is given. budgetBytes is still recorded.
        const std::uintmax_t size = fs::file_size(PathFromUtf8(output), ec);
        const bool sizeKnown = !ec;
        if (sizeKnown) {
            result_.finalArtifactSize = static_cast<std::int64_t>(size);
            log_("Final artifact size: " + std::to_string(size) + " bytes");
        }
        result_.budgetBytes = SizeTargetBytes(request_.sizeTarget);
        // A verdict is given only with a positive budget and a known size; it also sets
        // sizeTargetHit through the reference.
        if (result_.budgetBytes > 0 && sizeKnown) {
            result_.sizeTargetMessage = SizeVerdict(request_.sizeTarget, result_.finalArtifactSize, result_.sizeTargetHit);
            log_(result_.sizeTargetMessage);
        }

        log_(kSeparatorLine);
        if (packaged) {
            log_("Runtime Target Path: Packaged Demo (.zip with runtime + assets)");
        } else if (profile_.micro) {
            log_("Runtime Target Path: MicroPlayer (x86 budget runtime path)");
        } else {
            log_("Runtime Target Path: Full Runtime Player (x64 open/free demo path)");
        }
        log_("Output Artifact: " + output);
        if (!solutionFolder_.empty()) {
            log_("Clean Solution Directory: " + solutionFolder_);
        }
        // The build succeeded, but not quite as asked: say so where it is read.
        if (cmakeOutcome_.builtDebug) {
            log_("Warning: Release build failed; the player was built in the Debug configuration.");
        }
        if (placeholderModules_ > 0) {
            log_("Warning: " + std::to_string(placeholderModules_) +
                 " shader module(s) were replaced by the placeholder shader (see the lines above).");
        }
        log_("BUILD SUCCESSFUL");
        // This is the only place success is set, and only after the artifact has been written.
        result_.success = true;
        return true;
    }

    // The built player with the staged project packed onto it, at `output`.
    bool PackPlayer(const std::string& output) {
        const std::string manifest = PathToUtf8(stage_ / "project.json");
        if (!PackExecutable(PathToUtf8(player_), output, manifest, extraFiles_, !profile_.micro)) {
            log_("Error: PackExecutable failed.");
            log_("  sourceExe: " + PathToUtf8(player_));
            log_("  output: " + output);
            log_("  manifest: " + manifest);
            log_("  extraFiles: " + std::to_string(extraFiles_.size()));
            log_("Error: Failed to create final artifact.");
            return false;
        }
        // The packed player runs like the player it was made from.
        std::error_code ignored;
        // The packed file takes the player's permissions, so a player marked executable stays
        // executable. Errors are ignored: the pack is already written.
        fs::permissions(PathFromUtf8(output), fs::status(player_, ignored).permissions(), fs::perm_options::replace,
                        ignored);
        return true;
    }

    bool PackageDemo(const std::string& output) {
        // The folder is wiped first, so the zip holds only what this build copies in.
        const fs::path packagedFolder = buildRoot_ / kPackagedFolderName;
        std::error_code ec;
        fs::remove_all(packagedFolder, ec);
        // The remove_all error is cleared so that only the creation result decides failure.
        ec.clear();
        fs::create_directories(packagedFolder, ec);
        if (ec || !IsFolder(packagedFolder)) {
            return Fail("Failed to create packaged output directory: " + PathToUtf8(packagedFolder));
        }
        std::string error;
        if (profile_.micro) {
            // The micro player reads nothing but its pack (the staged files
            // beside it would only count twice against the budget): the zip
            // holds the player with its pack, as a budgeted .exe ships it.
            if (!PackPlayer(PathToUtf8(packagedFolder / player_.filename()))) {
                return false;
            }
        } else if (!CopyDirectoryTree(player_, packagedFolder / player_.filename(), error) ||
                   !CopyDirectoryTree(stage_ / "project.json", packagedFolder / "project.json", error) ||
                   !CopyDirectoryTree(stage_ / "assets", packagedFolder / "assets", error)) {
            return Fail(error);
        }
        ZipTools tools;
        // The zip step gets the runner's shell dialect, the PowerShell path and the cmake found
        // earlier, and runs through the same runner as the build.
        tools.dialect = runner_.Dialect();
        tools.powerShell = platform::PowerShellPath();
        tools.cmakeProgram = cmake_;
        if (!ZipDirectory(packagedFolder, PathFromUtf8(output), tools, runner_, log_, error)) {
            return Fail(error);
        }
        return true;
    }

    // request_ is a copy, because Prepare rewrites its appRoot.
    BuildOptions request_;
    const BuildLogCallback& log_;
    const RunBuildSeams& seams_;
    const BuildHost& host_;
    HostCommandRunner hostRunner_;
    DxcShaderCompiler dxc_;
    CommandRunnerSeam& runner_;
    ShaderCompilerSeam& compiler_;

    BuildResult result_;
    BuildProfile profile_;
    fs::path appRoot_;
    fs::path buildRoot_;
    fs::path sourceTree_;
    WindowsSdkBundle sdk_;
    bool ninjaFound_ = false;
    bool crinklerFound_ = false;
    std::string ninjaPath_;
    std::string cmake_;
    std::string crinkler_;
    fs::path cmakeFolder_;
    BuildConfigCacheInputs cache_;
    CMakeBuildOutcome cmakeOutcome_;
    fs::path player_;
    fs::path stage_;
    ExtraFileList extraFiles_;
    // Filled from PrecompileShaders and reported as a warning in the final summary.
    int placeholderModules_ = 0;
    std::string solutionFolder_;
};

}  // namespace

ToolchainLookups HostToolchainLookups(const BuildHost& host) {
    ToolchainLookups lookups;
    // The lambdas capture `host` by reference, so the returned lookups are usable only while that
    // host lives. A failed search yields an empty string.
    lookups.findVcvars32 = [&host] {
        std::string path;
        return FindVcvars32(path, host) ? path : std::string();
    };
    lookups.findVcvarsall = [&host] {
        std::string path;
        return FindVcvarsall(path, host) ? path : std::string();
    };
    lookups.hasMsvcToolset = [](const std::string& script, const std::string& prefix) {
        return HasMsvcToolset(script, prefix);
    };
    lookups.findBundledCrinklerFallback = [](const fs::path& sourceTree, const fs::path& appRoot, bool x86) {
        return FindBundledCrinklerFallback(sourceTree, appRoot, x86);
    };
    return lookups;
}

std::string SizeVerdict(SizeTarget sizeTarget, std::int64_t size, bool& hit) {
    const std::int64_t budget = SizeTargetBytes(sizeTarget);
    // hit starts true, so a target without a budget reads as a hit with an empty message.
    hit = true;
    if (budget <= 0) {
        return {};
    }
    const std::string prefix = std::string("Size target ") + SizeTargetName(sizeTarget);
    // Example: with a budget of 1000 bytes, a size of 1200 gives "missed. Overshot by 200 bytes.",
    // and a size of exactly 1000 is a hit with 0 bytes left.
    if (size > budget) {
        hit = false;
        return prefix + " missed. Overshot by " + std::to_string(size - budget) + " bytes.";
    }
    return prefix + " hit. " + std::to_string(budget - size) + " bytes left in budget.";
}

BuildResult RunBuild(const BuildOptions& options, const BuildLogCallback& log) {
    // Empty seams: the real runner, DXC compiler, machine and toolchain lookups.
    return RunBuild(options, log, RunBuildSeams{});
}

BuildResult RunBuild(const BuildOptions& options, const BuildLogCallback& log, const RunBuildSeams& seams) {
    // A file-system call or an allocation that throws ends this build, not
    // the program that runs it: the caller gets an error line and a failure.
    try {
        BuildRun run(options, log, seams);
        return run.Run();
    } catch (const std::exception& e) {
        // The log callback itself may throw; the inner try keeps that from escaping, so the
        // promise that nothing escapes holds.
        try {
            log(std::string("Error: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            log("Error: unexpected failure during the build.");
        } catch (...) {
        }
    }
    // Reached only after an exception: a default-constructed BuildResult, the same value a run
    // starts from.
    return BuildResult{};
}
