// The packed executable: byte-exact layout, what a full and a size-budgeted
// pack hold, SLZ1 where it pays, and the failures that must not pass as a
// written pack.
#include "core/Lznt1.h"
#include "core/PackExecutable.h"
#include "core/Slz1.h"

#include "support/LittleEndian.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using testing_support::Le32;
using testing_support::Le64;

namespace {

// Arbitrary bytes, the same for a given seed, used where content must not compress.
std::string RandomText(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    return bytes;
}

// The index of a written pack, read back by the shared reading rules.
std::map<std::string, PackEntry> IndexOf(const std::string& file) {
    // The trailer is the last kPackTrailerSize bytes. ReadPackTrailer, given the whole file size,
    // yields the index offset, and the index is read from there to the end. Any failure is
    // recorded as a test failure and leaves the map empty.
    const ByteSpan bytes = AsBytes(file);
    std::map<std::string, PackEntry> index;
    const auto offset = ReadPackTrailer(bytes.last(kPackTrailerSize), bytes.size());
    EXPECT_TRUE(offset.has_value());
    if (offset) {
        EXPECT_TRUE(ReadPackIndex(bytes.subspan(*offset), index));
    }
    return index;
}

// entry.offset counts from the start of the whole file, runtime included, so the stored bytes are
// cut straight out of it.
std::string Stored(const std::string& file, const PackEntry& entry) {
    return file.substr(entry.offset, entry.storedSize);
}

// Each fixture owns a fresh temporary folder. The runtime is written on construction, and `out`
// lies in a subfolder that does not yet exist, so a successful pack must create it.
struct PackFixture {
    TempFolder dir;
    std::string runtime = "MZ-runtime";  // 10 bytes of "executable"
    fs::path exe = dir / "player.exe";
    fs::path out = dir / "out" / "demo.exe";

    PackFixture() { WriteFile(exe, runtime); }

    bool Pack(const std::string& project, const std::vector<std::pair<std::string, std::string>>& extras,
              bool full, std::string* error = nullptr) {
        return PackExecutable(PathToUtf8(exe), PathToUtf8(out), project, extras, full, error);
    }
    std::string Path(std::string_view relative) const { return PathToUtf8(dir / relative); }
};

TEST(PackExecutable, WritesTheLayoutByteForByte) {
    PackFixture f;
    WriteFile(f.dir / "a.txt", "hello");
    WriteFile(f.dir / "b.bin", std::string("\x01\x00\x02", 3));
    ASSERT_TRUE(f.Pack("", {{f.Path("a.txt"), "a.txt"}, {f.Path("b.bin"), "dir\\b.bin"}}, true));

    // The 10-byte runtime comes first, then the data in the order given: "hello" at offset 10 and
    // the three bytes at 15, so the index starts at 18. Each record holds the name length, the
    // name, the offset and the size, and the index offset and the magic text end the file.
    const std::string expected = "MZ-runtime" + std::string("hello") + std::string("\x01\x00\x02", 3) +
                                 Le32(2) +                                            // entry count
                                 Le32(5) + "a.txt" + Le64(10) + Le64(5) +             // first record
                                 Le32(9) + "dir/b.bin" + Le64(15) + Le64(3) +         // '\' stored as '/'
                                 Le64(18) +                                           // index offset
                                 "QUORVALIN_PACK";
    EXPECT_EQ(ReadFile(f.out), expected);
}

TEST(PackExecutable, EmptyPackIsTheExecutablePlus26BytesAndReadsBack) {
    PackFixture f;
    // The only extra does not exist, so it is left out without failing the pack. The result is the
    // runtime plus a zero count (4 bytes), the index offset 10 (8) and the 14-byte magic.
    ASSERT_TRUE(f.Pack("", {{f.Path("missing.bin"), "missing.bin"}}, false));
    const std::string file = ReadFile(f.out);
    EXPECT_EQ(file, f.runtime + Le32(0) + Le64(10) + "QUORVALIN_PACK");
    EXPECT_TRUE(IndexOf(file).empty());
}

TEST(PackExecutable, FullPackHoldsProjectFileReferencedFilesAndExtrasUnderStoredNames) {
    PackFixture f;
    const fs::path project = f.dir / "proj" / "project.json";
    // Only the File binding's path becomes an entry, with '\' stored as '/'; the Scene binding's
    // path is never packed. The audio and precompiled paths are found relative to the project
    // file's folder.
    const std::string json = R"({"scenes": [{"name": "s", "code": "x", "precompiled": "blobs/s0.cso",
        "bindings": [{"channel": 0, "enabled": true, "bindType": "File", "sourceIndex": -1,
                      "path": "tex\\noise.png", "type": "2D"},
                     {"channel": 1, "enabled": true, "bindType": "Scene", "sourceIndex": 0,
                      "path": "not-a-file.png", "type": "2D"}],
        "postfx": [{"name": "p", "code": "y", "precompiled": "blobs/p0.cso"}]}],
        "audio": [{"name": "m", "path": "assets/audio/song.wav", "type": 0, "bpm": 120}],
        "track": {"name": "T", "bpm": 120, "len": 8, "rows": []}})";
    WriteFile(project, json);
    WriteFile(f.dir / "proj" / "assets/audio/song.wav", "RIFFsong");
    WriteFile(f.dir / "proj" / "tex/noise.png", "PNGnoise");
    WriteFile(f.dir / "proj" / "blobs/s0.cso", std::string(3000, 's'));
    WriteFile(f.dir / "proj" / "blobs/p0.cso", "post");
    WriteFile(f.dir / "proj" / "not-a-file.png", "scene-bound: never packed");
    WriteFile(f.dir / "other.json", "an extra that must not replace project.json");
    WriteFile(f.dir / "extra.bin", "extra");

    // The extra named project.json loses to the project file itself, which is stored under that
    // name with its own text.
    ASSERT_TRUE(f.Pack(PathToUtf8(project),
                       {{f.Path("other.json"), "project.json"},
                        {f.Path("extra.bin"), "assets/audio/song.wav"},  // already packed: first wins
                        {f.Path("extra.bin"), "assets/extra.bin"}},
                       true));
    const std::string file = ReadFile(f.out);
    const auto index = IndexOf(file);
    std::vector<std::string> names;
    for (const auto& [name, entry] : index) {
        names.push_back(name);
    }
    // Names come back sorted because IndexOf collects them in a std::map, whatever order the pack
    // wrote them in.
    EXPECT_EQ(names, (std::vector<std::string>{"assets/audio/song.wav", "assets/extra.bin", "blobs/p0.cso",
                                               "blobs/s0.cso", "project.json", "tex/noise.png"}));
    EXPECT_EQ(Stored(file, index.at("project.json")), json);
    EXPECT_EQ(Stored(file, index.at("assets/audio/song.wav")), "RIFFsong");
    EXPECT_EQ(Stored(file, index.at("tex/noise.png")), "PNGnoise");
    EXPECT_EQ(Stored(file, index.at("blobs/s0.cso")), std::string(3000, 's'));  // full packs never compress
    EXPECT_EQ(Stored(file, index.at("blobs/p0.cso")), "post");
    EXPECT_EQ(Stored(file, index.at("assets/extra.bin")), "extra");
}

TEST(PackExecutable, SizeBudgetedPackCompressesOnlyWhereItPays) {
    PackFixture f;
    const std::string repeated255(255, 'r');
    const std::string repeated256(256, 'r');
    const std::string random = RandomText(4096, 3);
    // The test expects the 255-byte run of one byte stored raw and the 256-byte run in SLZ1 form.
    // The 4096 random bytes stay raw.
    WriteFile(f.dir / "a", repeated255);
    WriteFile(f.dir / "b", repeated256);
    WriteFile(f.dir / "c", random);
    WriteFile(f.dir / "project.json", "{}");
    ASSERT_TRUE(f.Pack(f.Path("project.json"), {{f.Path("a"), "a"}, {f.Path("b"), "b"}, {f.Path("c"), "c"}}, false));

    const std::string file = ReadFile(f.out);
    const auto index = IndexOf(file);
    EXPECT_EQ(index.size(), 3u);  // no project.json without `full`
    EXPECT_EQ(Stored(file, index.at("a")), repeated255);
    EXPECT_EQ(Stored(file, index.at("c")), random);

    // The first 12 bytes hold "SLZ1", the decoded size, then the size of the LZNT1 stream that
    // fills the rest of the form.
    const std::string form = Stored(file, index.at("b"));
    ASSERT_GE(form.size(), kSlz1HeaderSize);
    EXPECT_EQ(form.substr(0, 4), "SLZ1");
    EXPECT_EQ(form.substr(4, 4), Le32(256));
    EXPECT_EQ(form.substr(8, 4), Le32(static_cast<std::uint32_t>(form.size() - 12)));
    ByteVector decoded;
    EXPECT_EQ(DecodeSlz1(AsBytes(form), decoded), Slz1Decode::Decoded);
    EXPECT_EQ(AsText(decoded), repeated256);
}

// Finds the run length at which the 12-byte header plus the LZNT1 stream is exactly as long as the
// input. At that length CompressSlz1 must refuse, and one byte longer it must accept.
TEST(Slz1, FormIsStoredOnlyWhenStrictlySmaller) {
    // 256 random bytes then a run of 'x': find the run length at which the
    // form would be exactly as long as the input.
    const std::string head = RandomText(256, 11);
    std::optional<std::size_t> equalAt;
    // Stops at the first equal length. The ASSERT below fails if none turns up within 200 runs.
    for (std::size_t run = 0; run < 200 && !equalAt; ++run) {
        const std::string input = head + std::string(run, 'x');
        ByteVector stream;
        Lznt1Compress(AsBytes(input), stream);
        if (kSlz1HeaderSize + stream.size() == input.size()) {
            equalAt = run;
        }
    }
    ASSERT_TRUE(equalAt.has_value());
    ByteVector form;
    EXPECT_FALSE(CompressSlz1(AsBytes(head + std::string(*equalAt, 'x')), form));
    EXPECT_TRUE(CompressSlz1(AsBytes(head + std::string(*equalAt + 1, 'x')), form));
    EXPECT_LT(form.size(), *equalAt + 1 + head.size());
}

TEST(Slz1, DecodingRefusesDamagedFormsAndTellsThemFromPlainBytes) {
    const std::string text(5000, 'q');
    ByteVector form;
    ASSERT_TRUE(CompressSlz1(AsBytes(text), form));

    ByteVector decoded;
    // Not the form: decoded as nothing, the stored bytes are the file.
    ByteVector unmatched = form;
    unmatched[8] ^= 1;  // stream size no longer matches the stored size
    EXPECT_EQ(DecodeSlz1(unmatched, decoded), Slz1Decode::NotSlz1);
    // The four magic bytes alone, shorter than a header, are not taken as the form either.
    EXPECT_EQ(DecodeSlz1(AsBytes(std::string("SLZ1")), decoded), Slz1Decode::NotSlz1);

    struct Case {
        const char* what;
        void (*damage)(ByteVector&);
    };
    // Each damage keeps the stream-size field matching the stored bytes, so the form is still
    // recognized and must be reported as Failed, with empty output and a message. Byte 13 is the
    // high byte of the first chunk header, just past the header, and 0x20 there is a wrong chunk
    // signature.
    const Case cases[] = {
        {"stated size one more", [](ByteVector& f) { f[4] += 1; }},
        {"stated size 4 GiB - 1", [](ByteVector& f) { f[4] = f[5] = f[6] = f[7] = 0xFF; }},
        {"broken chunk header", [](ByteVector& f) { f[13] = 0x20; }},
        {"stream cut", [](ByteVector& f) {
             f.resize(f.size() - 1);
             f[8] -= 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteVector damaged = form;
        c.damage(damaged);
        std::string error;
        EXPECT_EQ(DecodeSlz1(damaged, decoded, &error), Slz1Decode::Failed);
        EXPECT_TRUE(decoded.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(PackExecutable, ExecutableThatAlreadyCarriesAPackIsCopiedWholeAndTheNewTrailerWins) {
    PackFixture f;
    WriteFile(f.dir / "first.txt", "first");
    ASSERT_TRUE(f.Pack("", {{f.Path("first.txt"), "first.txt"}}, true));
    const std::string packedOnce = ReadFile(f.out);

    WriteFile(f.dir / "second.txt", "second");
    const fs::path again = f.dir / "again.exe";
    // The earlier pack, trailer and all, becomes part of the new runtime. IndexOf reads only the
    // last trailer, so only second.txt is listed.
    ASSERT_TRUE(PackExecutable(PathToUtf8(f.out), PathToUtf8(again), "",
                               {{f.Path("second.txt"), "second.txt"}}, true));
    const std::string file = ReadFile(again);
    EXPECT_EQ(file.substr(0, packedOnce.size()), packedOnce);
    const auto index = IndexOf(file);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(Stored(file, index.at("second.txt")), "second");
}

// Each case starts with an earlier output in place. It expects false, an error that names the
// offending path, and the earlier output left unchanged.
TEST(PackExecutable, FailsWithoutTouchingAnEarlierOutput) {
    struct Case {
        const char* what;
        std::function<bool(PackFixture&, std::string&)> pack;
        std::string messagePart;
    };
    const std::vector<Case> cases = {
        {"runtime executable missing",
         [](PackFixture& f, std::string& e) {
             return PackExecutable(f.Path("none.exe"), PathToUtf8(f.out), "", {}, true, &e);
         },
         "none.exe"},
        {"project does not load",
         [](PackFixture& f, std::string& e) {
             WriteFile(f.dir / "bad.json", "{");
             // Standard error is captured and dropped around the failing load.
             testing::internal::CaptureStderr();
             const bool ok = f.Pack(f.Path("bad.json"), {}, true, &e);
             testing::internal::GetCapturedStderr();
             return ok;
         },
         "bad.json"},
        // A file that exists but cannot be read (a folder here) fails the
        // pack instead of becoming an empty entry.
        {"extra exists but is unreadable",
         [](PackFixture& f, std::string& e) {
             fs::create_directories(f.dir / "folder.bin");
             return f.Pack("", {{f.Path("folder.bin"), "folder.bin"}}, false, &e);
         },
         "folder.bin"},
        {"output folder cannot be created",
         [](PackFixture& f, std::string& e) {
             // A plain file where the output's parent folder should be makes folder creation fail.
             WriteFile(f.dir / "blocker", "a file where a folder should be");
             return PackExecutable(PathToUtf8(f.exe), f.Path("blocker/demo.exe"), "", {}, true, &e);
         },
         "blocker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackFixture f;
        WriteFile(f.out, "earlier build");
        std::string error;
        EXPECT_FALSE(c.pack(f, error));
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
        EXPECT_EQ(ReadFile(f.out), "earlier build");
    }
}

// Unlike a missing extra, a referenced file that exists but cannot be read fails a full pack, and
// no output file is created at all.
TEST(PackExecutable, ReferencedFileThatCannotBeReadFailsThePack) {
    PackFixture f;
    const fs::path project = f.dir / "project.json";
    WriteFile(project, R"({"scenes": [], "audio": [{"name": "m", "path": "song.wav", "type": 0, "bpm": 120}],
                           "track": {"name": "T", "bpm": 120, "len": 8, "rows": []}})");
    fs::create_directories(f.dir / "song.wav");
    std::string error;
    EXPECT_FALSE(f.Pack(PathToUtf8(project), {}, true, &error));
    EXPECT_NE(error.find("song.wav"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(f.out));
}

}  // namespace
