// The player's pack reader: detection, lookup by name, SLZ1 entries, the
// index rules, and entries whose sizes, contents or names are hostile.
#include "runtime/AssetPack.h"
#include "runtime/ProjectFromText.h"

#include "core/PackExecutable.h"
#include "core/Slz1.h"

#include "support/LittleEndian.h"
#include "support/AllocationProbe.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace fs = std::filesystem;
using testing_support::AllocationProbe;
using testing_support::ReadFile;
using testing_support::ScopedCurrentFolder;
using testing_support::TempFolder;
using testing_support::WriteFile;
using testing_support::Le32;
using testing_support::Le64;

namespace {

// Copies the bytes into a string so results can be compared with expected text.
std::string Text(const ByteVector& bytes) { return std::string(AsText(bytes)); }

// One record of a hand-made pack; offset and size default to the stored bytes'.
struct RawEntry {
    std::string name;
    std::string stored;
    std::optional<std::uint64_t> offset = std::nullopt;
    std::optional<std::uint64_t> size = std::nullopt;
    // Overrides the written name length without changing the name bytes, for indexes whose stated
    // length does not match the name.
    std::optional<std::uint32_t> nameLength = std::nullopt;
};

// Builds the layout the reader expects. It writes the executable bytes, then each entry's stored
// bytes back to back, then the index: a 32-bit count, then per entry a 32-bit name length, the
// name, and a 64-bit offset and size, all little-endian. The index's 64-bit offset and the marker
// close the file. RawPack("MZ", {{"a", "alpha"}}) stores "alpha" at 2, puts the index at 7 and
// ends with Le64(7) and the marker, 54 bytes in all.
std::string RawPack(const std::string& exe, const std::vector<RawEntry>& entries) {
    std::string data;
    std::string index = Le32(static_cast<std::uint32_t>(entries.size()));
    for (const RawEntry& e : entries) {
        // The default offset is taken before the entry's bytes are appended, so it points where
        // they start.
        index += Le32(e.nameLength.value_or(static_cast<std::uint32_t>(e.name.size()))) + e.name +
                 Le64(e.offset.value_or(exe.size() + data.size())) + Le64(e.size.value_or(e.stored.size()));
        data += e.stored;
    }
    return exe + data + index + Le64(exe.size() + data.size()) + "QUORVALIN_PACK";
}

// A compression failure is reported, but the test continues with whatever form was produced.
std::string Slz1Form(const std::string& bytes) {
    ByteVector form;
    EXPECT_TRUE(CompressSlz1(AsBytes(bytes), form));
    return Text(form);
}

struct PackFile {
    TempFolder dir;
    fs::path path = dir / "player.exe";

    // Each call overwrites the same file and opens a new AssetPack over it.
    AssetPack Write(const std::string& bytes) {
        WriteFile(path, bytes);
        return AssetPack(path);
    }
};

TEST(AssetPack, ExecutableWithoutAPackHasNoEntries) {
    PackFile f;
    // Three files without a usable trailer: no marker, an empty file, and a marker behind only 2
    // executable bytes and the offset. None of them counts as packed.
    for (const std::string& bytes : {std::string("MZ-plain-executable-without-any-pack"), std::string(),
                                     "MZ" + Le64(0) + "QUORVALIN_PACK"}) {  // 24 bytes: too short
        AssetPack pack = f.Write(bytes);
        EXPECT_FALSE(pack.Detect());
        EXPECT_FALSE(pack.packed());
        EXPECT_FALSE(pack.Contains("project.json"));
        EXPECT_TRUE(pack.Read("project.json").empty());
    }
}

TEST(AssetPack, TrailerWithoutRoomForTheCountIsPackedButEmpty) {
    PackFile f;
    // 10 bytes of executable, 8 of offset and 14 of marker make 32. An index at 30 would need its
    // 4-byte count to end at 34, past the end of the file.
    AssetPack pack = f.Write("MZ-runtime" + Le64(30) + "QUORVALIN_PACK");  // 32 bytes; 30 + 4 > 32
    EXPECT_FALSE(pack.Detect());
    // The trailer was found, so the file counts as packed, but no index was parsed and lookup
    // finds nothing, not even an empty name.
    EXPECT_TRUE(pack.packed());
    EXPECT_FALSE(pack.indexParsed());
    EXPECT_FALSE(pack.Contains(""));
}

TEST(AssetPack, EmptyPackIsDetectedOnEveryCall) {
    PackFile f;
    AssetPack pack = f.Write(RawPack("MZ-runtime", {}));
    // Zero entries is still a successful detection, and a second call gives the same answer.
    EXPECT_TRUE(pack.Detect());
    EXPECT_TRUE(pack.Detect());
    EXPECT_TRUE(pack.indexParsed());
    EXPECT_TRUE(pack.index().empty());
}

TEST(AssetPack, DetectionThatFoundEntriesIsNotRepeated) {
    PackFile f;
    AssetPack pack = f.Write(RawPack("MZ", {{"a", "alpha"}}));
    ASSERT_TRUE(pack.Detect());
    // The pack is gone from disk after the first detection. The second call still succeeds and the
    // entry is still found, so the index from the first parse is kept.
    WriteFile(f.path, "MZ-no-pack-any-more");
    EXPECT_TRUE(pack.Detect());
    EXPECT_TRUE(pack.Contains("a"));
}

TEST(AssetPack, ReadsEveryEntryOfAWrittenPackAndDecodesSlz1) {
    TempFolder dir;
    const std::string text(10000, 't');
    WriteFile(dir / "player.exe", "MZ-runtime");
    WriteFile(dir / "track.bin", text);
    WriteFile(dir / "tiny.txt", "tiny");
    // Builds a real pack from a runtime and two files; the larger file is expected to be stored
    // SLZ1-compressed.
    ASSERT_TRUE(PackExecutable(PathToUtf8(dir / "player.exe"), PathToUtf8(dir / "demo.exe"), "",
                               {{PathToUtf8(dir / "track.bin"), "assets/track.bin"},
                                {PathToUtf8(dir / "tiny.txt"), "tiny.txt"}},
                               false));
    AssetPack pack(dir / "demo.exe");
    ASSERT_TRUE(pack.Detect());
    EXPECT_LT(pack.index().at("assets/track.bin").storedSize, text.size());  // stored compressed
    // Lookup accepts a backslash where the entry was stored with a forward slash, for both
    // Contains and Read.
    EXPECT_TRUE(pack.Contains("assets\\track.bin"));
    EXPECT_EQ(Text(pack.Read("assets\\track.bin")), text);
    EXPECT_EQ(Text(pack.Read("tiny.txt")), "tiny");
    EXPECT_TRUE(pack.Read("missing").empty());
}

TEST(AssetPack, IndexRules) {
    PackFile f;
    AssetPack pack = f.Write(RawPack("MZ", {
                                               {"first", "1"},
                                               {"twice", "old"},
                                               {std::string("nul\0tail", 8), "n"},
                                               {"twice", "new"},
                                               {"long", "x", std::nullopt, std::nullopt, 1025},
                                               {"after", "never read"},
                                           }));
    ASSERT_TRUE(pack.Detect());
    std::vector<std::string> names;
    for (const auto& [name, entry] : pack.index()) {
        names.push_back(name);
    }
    // A name with an embedded NUL is keyed by the part before it, and the second "twice" replaces
    // the first. A stated name length of 1025 for "long" stops indexing there, so neither "long"
    // nor "after" is indexed, while the earlier entries stay. Names come back in sorted order.
    EXPECT_EQ(names, (std::vector<std::string>{"first", "nul", "twice"}));
    EXPECT_EQ(Text(pack.Read("twice")), "new");
    EXPECT_EQ(Text(pack.Read("nul")), "n");
}

TEST(AssetPack, EntriesThatCannotBeTheFileReadAsEmpty) {
    const std::string text(6000, 'k');
    const std::string form = Slz1Form(text);
    std::string damaged = form;
    damaged[13] = 0x20;  // first chunk header loses its signature
    std::string overstated = form;
    // The 32-bit field at offset 4 of the SLZ1 form is set to 0xFFFFFFFF; the probe below checks
    // that reading it allocates nothing near that much.
    overstated.replace(4, 4, Le32(0xFFFFFFFFu));
    std::string mismatched = form;
    mismatched.replace(8, 4, Le32(static_cast<std::uint32_t>(form.size())));  // 12 + C != stored size

    PackFile f;
    // "past-end" claims 1000 bytes with 3 stored, and "huge" claims the largest size. "far" has an
    // offset whose sum with its size wraps past 64 bits to 1, and "empty" stores nothing.
    AssetPack pack = f.Write(RawPack("MZ", {
                                               {"past-end", "abc", std::nullopt, 1000},
                                               {"huge", "abc", std::nullopt, ~std::uint64_t{0}},
                                               {"far", "abc", ~std::uint64_t{0} - 1, 3},
                                               {"empty", ""},
                                               {"damaged", damaged},
                                               {"overstated", overstated},
                                               {"mismatched", mismatched},
                                               {"good", form},
                                           }));
    ASSERT_TRUE(pack.Detect());
    // The probe records the largest allocation made while it lives, so it covers only the reads
    // below.
    AllocationProbe probe;
    for (const char* name : {"past-end", "huge", "far", "empty", "damaged", "overstated"}) {
        EXPECT_TRUE(pack.Read(name).empty()) << name;
    }
    // The huge, far and overstated entries state sizes far beyond 64 KiB, so staying under it
    // shows none of those sizes was allocated.
    EXPECT_LT(probe.largest(), 64u * 1024u);  // no entry's stated size was allocated
    EXPECT_EQ(Text(pack.Read("mismatched")), mismatched);  // not the SLZ1 form: the bytes as stored
    EXPECT_EQ(Text(pack.Read("good")), text);
}

// Entry names are lookup keys: reading a pack never opens or creates a file
// named by an entry, wherever the name points.
TEST(AssetPack, EntryNamesNeverReachTheFileSystem) {
    PackFile f;
    // A real file that the relative and absolute names below would reach if they were resolved on
    // disk.
    WriteFile(f.dir / "secret.txt", "disk content");
    // A parent-relative name, the real file's absolute path, a drive path, a path climbing out of
    // a folder and a rooted path.
    const std::vector<std::string> names = {"../secret.txt", PathToUtf8(f.dir / "secret.txt"),
                                            "C:/Windows/win.ini", "assets/../../x", "/etc/passwd"};
    std::vector<RawEntry> entries;
    for (const std::string& name : names) {
        entries.push_back({name, "pack content of " + name});
    }
    fs::create_directories(f.dir / "cwd");
    AssetPack pack = f.Write(RawPack("MZ", entries));
    {
        // The working directory is moved into an empty folder for the reads, so a relative name
        // resolved on disk would land there.
        ScopedCurrentFolder here(f.dir / "cwd");
        ASSERT_TRUE(pack.Detect());
        for (const std::string& name : names) {
            EXPECT_EQ(Text(pack.Read(name)), "pack content of " + name);
        }
    }
    // Nothing was created in the working directory and the real file is unchanged, while every
    // read returned the pack's own bytes.
    EXPECT_TRUE(fs::is_empty(f.dir / "cwd"));
    EXPECT_EQ(ReadFile(f.dir / "secret.txt"), "disk content");
}

TEST(LoadProjectFromJsonText, ReadsStoredTextAsItIs) {
    const std::string text = R"({"scenes": [{"name": "s", "bindings": [], "code": "@file:shaders/s.hlsl",
                                   "precompiled": "assets/shaders/s0.cso"}],
                                  "audio": [{"name": "m", "path": "assets/audio/a.wav", "type": 0, "bpm": 120}],
                                  "track": {"name": "T", "bpm": 128, "len": 16, "rows": []}})";
    Project project;
    // Trailing spaces, CR, LF and tab after the JSON value are accepted.
    ASSERT_TRUE(LoadProjectFromJsonText(text + " \r\n\t", project));
    ASSERT_EQ(project.scenes.size(), 1u);
    // The "@file:" code string and the precompiled path are kept as the stored text.
    EXPECT_EQ(project.scenes[0].code, "@file:shaders/s.hlsl");
    EXPECT_EQ(project.scenes[0].precompiled, "assets/shaders/s0.cso");
    EXPECT_EQ(project.audio[0].path, "assets/audio/a.wav");
    // track.bpm is a float, read here from the integer 128.
    EXPECT_EQ(project.track.bpm, 128.0f);

    // Each of these is refused: a stray closing brace or word after the value, a comment before
    // it, an empty object and empty text.
    for (const std::string& bad : {text + "}", text + " x", "// note\n" + text, std::string("{}"), std::string()}) {
        Project kept;
        // The target gets a known title, so the check below shows a refused text leaves it
        // untouched.
        kept.demoTitle = "kept";
        EXPECT_FALSE(LoadProjectFromJsonText(bad, kept));
        EXPECT_EQ(kept.demoTitle, "kept");
    }
}

}  // namespace
