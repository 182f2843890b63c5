// Asset staging: files inside the folder become relative, files elsewhere are
// copied in under names of their own, and nothing else is touched.
#include "core/AssetStaging.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// Converts a filesystem path to the UTF-8 text form that project fields and CollectProjectAssets
// take, so expected values can be compared as plain strings.
std::string Text(const fs::path& path) { return PathToUtf8(path); }

AudioClip Clip(const std::string& path) {
    AudioClip clip;
    clip.path = path;
    return clip;
}

// Only File bindings are candidates for staging; the test of references left alone shows a Scene
// binding with a path kept untouched.
ChannelBinding FileBinding(const std::string& path) {
    ChannelBinding binding;
    binding.bindType = ChannelBindType::File;
    binding.path = path;
    return binding;
}

// Each test gets a fresh temporary root. The project folder sits two levels down at work/proj, so
// sibling folders such as work/proj2 and work/Proj can be created beside it to probe the
// inside/outside rule.
struct Staging {
    TempFolder dir;
    fs::path folder = dir / "work" / "proj";

    // Fails the current test with the reported error text but still returns the result, so callers
    // can ASSERT on it and stop before reading paths that were never rewritten.
    bool Run(Project& project) {
        std::string error;
        const bool ok = CollectProjectAssets(project, Text(folder), &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
};

TEST(AssetStaging, InsideFilesBecomeRelativeAndOutsideFilesAreCopiedIn) {
    Staging s;
    WriteFile(s.folder / "assets/audio/beat.wav", "inside beat");
    WriteFile(s.dir / "music/song.wav", "song");
    // This older copy is referenced by nothing in the project, so the outside song.wav takes this
    // name and overwrites it. Compare the noise.png case further down, where the inside file is
    // referenced and the outside one is renamed instead.
    WriteFile(s.folder / "assets/audio/song.wav", "older copy");
    // Compiled .cso blobs for the scene and its post effect are staged under assets/shaders,
    // beside the audio and texture folders.
    WriteFile(s.dir / "build/scene_0.cso", "blob");
    WriteFile(s.dir / "build/post_0.cso", "post blob");
    WriteFile(s.dir / "tex/noise.png", "noise");

    Project project;
    project.audio = {Clip(Text(s.folder / "assets/audio/beat.wav")), Clip(Text(s.dir / "music/song.wav"))};
    Scene scene;
    scene.bindings = {FileBinding(Text(s.dir / "tex/noise.png"))};
    scene.precompiled = Text(s.dir / "build/scene_0.cso");
    scene.postfx.resize(1);
    scene.postfx[0].precompiled = Text(s.dir / "build/post_0.cso");
    project.scenes = {scene};

    ASSERT_TRUE(s.Run(project));
    EXPECT_EQ(project.audio[0].path, "assets/audio/beat.wav");
    EXPECT_EQ(project.audio[1].path, "assets/audio/song.wav");
    EXPECT_EQ(project.scenes[0].bindings[0].path, "assets/textures/noise.png");
    EXPECT_EQ(project.scenes[0].precompiled, "assets/shaders/scene_0.cso");
    EXPECT_EQ(project.scenes[0].postfx[0].precompiled, "assets/shaders/post_0.cso");
    EXPECT_EQ(ReadFile(s.folder / "assets/audio/beat.wav"), "inside beat");
    EXPECT_EQ(ReadFile(s.folder / "assets/audio/song.wav"), "song");  // replaced the older copy
    EXPECT_EQ(ReadFile(s.folder / "assets/textures/noise.png"), "noise");
    EXPECT_EQ(ReadFile(s.folder / "assets/shaders/scene_0.cso"), "blob");
    // Staging copies rather than moves: the outside source stays where it was.
    EXPECT_TRUE(fs::exists(s.dir / "music/song.wav"));

    // A second run finds every path relative and changes nothing.
    const Project before = project;
    // The second run must be a no-op: paths that are already relative to the folder are neither
    // copied nor renamed.
    ASSERT_TRUE(s.Run(project));
    EXPECT_EQ(project.audio[0].path, before.audio[0].path);
    EXPECT_EQ(project.audio[1].path, before.audio[1].path);
    EXPECT_EQ(project.scenes[0].bindings[0].path, before.scenes[0].bindings[0].path);
    EXPECT_EQ(project.scenes[0].precompiled, before.scenes[0].precompiled);
}

// The inside test compares whole path components and is case-sensitive. "proj2" shares the prefix
// "proj" but is a different folder, and "Proj" differs in case, so both files are treated as
// outside and copied in.
TEST(AssetStaging, SiblingAndOtherCaseFoldersAreOutside) {
    Staging s;
    WriteFile(s.dir / "work/proj2/a.wav", "sibling");
    WriteFile(s.dir / "work/Proj/b.wav", "other case");
    Project project;
    project.audio = {Clip(Text(s.dir / "work/proj2/a.wav")), Clip(Text(s.dir / "work/Proj/b.wav"))};
    ASSERT_TRUE(s.Run(project));
    EXPECT_EQ(project.audio[0].path, "assets/audio/a.wav");
    EXPECT_EQ(project.audio[1].path, "assets/audio/b.wav");
    EXPECT_EQ(ReadFile(s.folder / "assets/audio/a.wav"), "sibling");
}

// None of these references is staged. A missing absolute file and a relative path only have their
// backslashes turned into forward slashes. An empty path stays empty. A Scene binding keeps even
// its backslashes. Compute precompiled blobs are not collected, unlike scene and post ones. The
// three asset folders are still created.
TEST(AssetStaging, LeavesMissingRelativeAndNonFileReferencesAlone) {
    Staging s;
    WriteFile(s.dir / "compute.cso", "compute");
    Project project;
    project.audio = {Clip("C:\\missing\\beat.wav"), Clip("relative\\beat.wav"), Clip("")};
    Scene scene;
    ChannelBinding sceneBound;
    sceneBound.bindType = ChannelBindType::Scene;
    sceneBound.path = "x\\y.png";
    scene.bindings = {sceneBound};
    scene.compute.resize(1);
    scene.compute[0].precompiled = Text(s.dir / "compute.cso");
    project.scenes = {scene};

    ASSERT_TRUE(s.Run(project));
    EXPECT_EQ(project.audio[0].path, "C:/missing/beat.wav");
    EXPECT_EQ(project.audio[1].path, "relative/beat.wav");
    EXPECT_EQ(project.audio[2].path, "");
    EXPECT_EQ(project.scenes[0].bindings[0].path, "x\\y.png");
    EXPECT_EQ(project.scenes[0].compute[0].precompiled, Text(s.dir / "compute.cso"));
    EXPECT_TRUE(fs::is_directory(s.folder / "assets/audio"));
    EXPECT_TRUE(fs::is_directory(s.folder / "assets/textures"));
    EXPECT_TRUE(fs::is_directory(s.folder / "assets/shaders"));
}

// Two different files of one name must not collapse into one staged file.
TEST(AssetStaging, EachSourceFileKeepsANameOfItsOwn) {
    Staging s;
    WriteFile(s.dir / "a/beat.wav", "first");
    WriteFile(s.dir / "b/beat.wav", "second");
    // On a filesystem that ignores case, this name would clash with beat.wav, so it must get a
    // name of its own as well.
    WriteFile(s.dir / "c/Beat.WAV", "third");  // one file with the others where case is ignored
    WriteFile(s.folder / "assets/textures/noise.png", "inside noise");
    WriteFile(s.dir / "tex/noise.png", "outside noise");

    Project project;
    project.audio = {Clip(Text(s.dir / "a/beat.wav")), Clip(Text(s.dir / "b/beat.wav")),
                     Clip(Text(s.dir / "a/beat.wav")), Clip(Text(s.dir / "c/Beat.WAV"))};
    Scene scene;
    scene.bindings = {FileBinding(Text(s.dir / "tex/noise.png")),
                      FileBinding(Text(s.folder / "assets/textures/noise.png"))};
    project.scenes = {scene};
    // The copy is taken before the run, because Run rewrites the paths inside project in place.
    Project again = project;

    ASSERT_TRUE(s.Run(project));
    const std::string first = project.audio[0].path;
    const std::string second = project.audio[1].path;
    // Index 2 repeats the source at index 0, so the distinct staged names are read from indices 0,
    // 1 and 3.
    const std::string third = project.audio[3].path;
    EXPECT_EQ(first, "assets/audio/beat.wav");
    EXPECT_NE(second, first);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(project.audio[2].path, first);  // the same source twice: one copy
    EXPECT_EQ(ReadFile(s.folder / first), "first");
    EXPECT_EQ(ReadFile(s.folder / second), "second");
    EXPECT_EQ(ReadFile(s.folder / third), "third");
    // A renamed copy keeps the stem and extension, with a suffix after a hyphen, for example
    // assets/audio/beat-<suffix>.wav.
    EXPECT_TRUE(second.starts_with("assets/audio/beat-") && second.ends_with(".wav")) << second;

    // The file already inside keeps its name and content; the outside one is renamed.
    EXPECT_EQ(project.scenes[0].bindings[1].path, "assets/textures/noise.png");
    EXPECT_EQ(ReadFile(s.folder / "assets/textures/noise.png"), "inside noise");
    EXPECT_NE(project.scenes[0].bindings[0].path, "assets/textures/noise.png");
    EXPECT_EQ(ReadFile(s.folder / project.scenes[0].bindings[0].path), "outside noise");

    // Staging the same sources again, into another folder, gives the same names.
    std::string error;
    // The target folder here is fresh and empty, yet the audio names come out the same. So the
    // suffix does not depend on the target folder or on what it already holds.
    ASSERT_TRUE(CollectProjectAssets(again, Text(s.dir / "elsewhere"), &error)) << error;
    for (std::size_t i = 0; i < project.audio.size(); ++i) {
        EXPECT_EQ(again.audio[i].path, project.audio[i].path) << i;
    }
}

// A plain file sits where the project folder should be, so creating the folder fails. The error
// must begin with the failing operation's name followed by the quoted path.
TEST(AssetStaging, FileSystemFailureIsReportedWithTheOperation) {
    TempFolder dir;
    WriteFile(dir / "blocker", "a file where the folder should be");
    Project project;
    std::string error;
    EXPECT_FALSE(CollectProjectAssets(project, Text(dir / "blocker"), &error));
    // rfind with position 0 only matches at the start, so comparing its result with 0 is a prefix
    // test.
    EXPECT_EQ(error.rfind("create_directories failed for '", 0), 0u) << error;
}

// A folder counts as inside itself, and a trailing slash on the folder is ignored. A shared name
// prefix (proj2) or a difference in case (Proj) makes the path outside.
TEST(AssetStaging, IsPathInsideFolder) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/work/proj/assets/a.wav", "/work/proj", true},
        {"/work/proj", "/work/proj", true},
        {"/work/proj/a.wav", "/work/proj/", true},
        {"/work/proj2/a.wav", "/work/proj", false},
        {"/work/Proj/a.wav", "/work/proj", false},
        {"/work/a.wav", "/work/proj", false},
    };
    for (const auto& [file, folder, inside] : cases) {
        EXPECT_EQ(IsPathInsideFolder(file, folder), inside) << file << " in " << folder;
    }
}

}  // namespace
