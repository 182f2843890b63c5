// The ubershader pack as written to disk, byte for byte, and the ubershader
// source text of a saved project.
#include "build/Ubershader.h"

#include "build/MicroModules.h"
#include "core/PathText.h"
#include "core/Serializer.h"

#include "support/LittleEndian.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;
using testing_support::Le32;

namespace {

using Blob = std::vector<std::uint8_t>;

// Turns a blob into a string so it can be joined to the expected header bytes.
std::string Text(const Blob& blob) { return std::string(blob.begin(), blob.end()); }

Blob Filled(std::size_t size, std::uint8_t value) { return Blob(size, value); }

// The expected bytes show the layout: the four bytes "SUB0", two more bytes, then the blob count
// as a 16-bit little-endian value. After that comes a table of offset and size pairs as 32-bit
// little-endian values, then the blobs back to back.
TEST(WriteUbershaderPack, WritesHeaderTableAndBlobsByteForByte) {
    TempFolder dir;
    std::string error;

    ASSERT_TRUE(WriteUbershaderPack({}, dir / "empty/ubershader.bin", error)) << error;
    // With no blobs, the file is the 8-byte header alone, with a count of zero.
    EXPECT_EQ(ReadFile(dir / "empty/ubershader.bin"), std::string("SUB0\x01\x00\x00\x00", 8));

    const Blob a = Filled(100, 0xAA);
    const Blob b = Filled(50, 0xBB);
    ASSERT_TRUE(WriteUbershaderPack({a, b}, dir / "two.bin", error)) << error;
    EXPECT_EQ(ReadFile(dir / "two.bin"),
              std::string("SUB0\x01\x00\x02\x00", 8) + Le32(24) + Le32(100) + Le32(124) + Le32(50) + Text(a) + Text(b));
    EXPECT_EQ(ReadFile(dir / "two.bin").size(), 174u);

    // An empty blob still has its entry, at the length written so far.
    ASSERT_TRUE(WriteUbershaderPack({b, Blob{}, a}, dir / "gap.bin", error)) << error;
    // Here the table ends at 8+3×8=32, so b sits at 32 with size 50. The empty blob is recorded at
    // 82 with size 0 and adds no bytes. a then also starts at 82.
    EXPECT_EQ(ReadFile(dir / "gap.bin"), std::string("SUB0\x01\x00\x03\x00", 8) + Le32(32) + Le32(50) + Le32(82) +
                                             Le32(0) + Le32(82) + Le32(100) + Text(b) + Text(a));
}

TEST(WriteUbershaderPack, ReportsWhatCannotBeWrittenAndKeepsTheOldFile) {
    TempFolder dir;
    WriteFile(dir / "blocker", "a file where a folder should be");
    std::string error;
    const std::filesystem::path unwritable = dir / "blocker/ubershader.bin";
    // The parent of this path is a regular file, so the write fails, and the message names the
    // full target path.
    EXPECT_FALSE(WriteUbershaderPack({Filled(4, 1)}, unwritable, error));
    EXPECT_EQ(error, "Failed to write: " + PathToUtf8(unwritable));

    ASSERT_TRUE(WriteUbershaderPack({Filled(4, 1)}, dir / "ubershader.bin", error)) << error;
    const std::string before = ReadFile(dir / "ubershader.bin");
    // 65536 blobs cannot fit the 16-bit count, whose maximum is 65535. The call is refused before
    // the existing file is touched, so its bytes stay the same.
    EXPECT_FALSE(WriteUbershaderPack(std::vector<Blob>(65536), dir / "ubershader.bin", error));
    EXPECT_EQ(error, "ubershader.bin holds at most 65535 shader modules; 65536 were given.");
    EXPECT_EQ(ReadFile(dir / "ubershader.bin"), before);
}

TEST(JoinModuleSources, PutsTheBodyLengthAheadOfOneLinePerModule) {
    MicroModuleTable table;
    // The source text starts with "U:", the body length and a newline. Each module source then
    // follows on its own line: "A\nB\n" is 4 bytes, hence "U:4".
    EXPECT_EQ(JoinModuleSources(table), "U:0\n");
    table.sources = {"A", "B"};
    EXPECT_EQ(JoinModuleSources(table), "U:4\nA\nB\n");
}

// The source made from the saved file must equal the join of the table built from the in-memory
// project. By the expected entry points, the transition row comes first (t0), then scenes s0 and
// s1, then the post pass p0.
TEST(GenerateUbershaderSource, JoinsTheSavedProjectsModules) {
    TempFolder dir;
    Project project;
    project.scenes.emplace_back("a", "// first\nfloat4 main(float2 p, float2 r, float t) { return 1; }");
    project.scenes.emplace_back("b", "float4 mainImage(float2 p, float2 r, float t) { return 0; }");
    project.scenes[1].postfx.emplace_back("fx", "float4 main(float2 p, float2 r, float t) { return 0.5; }");
    TrackEntry row;
    row.transStem = "Glitch";
    project.track.rows = {row};
    const std::string path = PathToUtf8(dir / "project.json");
    ASSERT_TRUE(Serializer::SaveProject(project, path));

    std::string source = "stale";
    std::string error = "stale";
    ASSERT_TRUE(GenerateUbershaderSource(path, source, error));
    // On success the error is cleared from "stale" to empty.
    EXPECT_TRUE(error.empty());
    MicroModuleTable table;
    ASSERT_TRUE(BuildMicroModuleTable(project, false, table, error));
    EXPECT_EQ(source, JoinModuleSources(table));
    EXPECT_EQ(table.entryPoints, (std::vector<std::string>{"t0", "s0", "s1", "p0"}));

    ASSERT_TRUE(Serializer::SaveProject(Project{}, path));
    ASSERT_TRUE(GenerateUbershaderSource(path, source, error));
    // A saved empty project still yields the header line, with a body length of 0.
    EXPECT_EQ(source, "U:0\n");
}

TEST(GenerateUbershaderSource, FailsWithTheReason) {
    TempFolder dir;
    struct Case {
        std::string path;
        std::string error;
    };
    const std::string missing = PathToUtf8(dir / "missing.json");
    WriteFile(dir / "broken.json", "{ not json");
    const std::string broken = PathToUtf8(dir / "broken.json");
    // An empty path has its own message. A missing file and a file that does not parse share the
    // load message with the path.
    for (const Case& c : {Case{"", "Project path is empty."}, Case{missing, "Failed to load project: " + missing},
                          Case{broken, "Failed to load project: " + broken}}) {
        std::string source = "stale";
        std::string error;
        EXPECT_FALSE(GenerateUbershaderSource(c.path, source, error)) << c.path;
        EXPECT_EQ(error, c.error);
        // On any failure the output source is emptied, not left holding "stale".
        EXPECT_TRUE(source.empty());
    }
}

}  // namespace
