// LZNT1 codec: Microsoft's worked example, round trips around the chunk
// size, compression that really shrinks, and streams the decoder must refuse.
#include "core/Lznt1.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

ByteVector ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUORVALIN_TEST_FIXTURES) + "/lznt1/" + name, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ByteVector Decode(const ByteVector& stream, std::size_t capacity, Lznt1Status expected = Lznt1Status::Ok) {
    ByteVector out(capacity);
    const Lznt1DecodeResult result = Lznt1Decompress(stream, out);
    EXPECT_EQ(result.status, expected);
    out.resize(result.size);
    return out;
}

ByteVector Compress(const ByteVector& input) {
    ByteVector stream;
    Lznt1Compress(input, stream);
    return stream;
}

ByteVector Text(std::size_t size) {
    static const std::string kLines =
        "float4 PSMain(float2 uv : TEXCOORD0) : SV_Target {\n"
        "    float3 col = 0.5 + 0.5 * cos(iTime + uv.xyx + float3(0, 2, 4));\n"
        "    return float4(col, 1.0);\n}\n";
    ByteVector text(size);
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<std::uint8_t>(kLines[(i * 7 / 5) % kLines.size()]);
    }
    return text;
}

ByteVector Random(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    ByteVector bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    return bytes;
}

// Chunk headers of a stream: (compressed, body size) per chunk.
std::vector<std::pair<bool, std::size_t>> Chunks(const ByteVector& stream) {
    std::vector<std::pair<bool, std::size_t>> chunks;
    for (std::size_t at = 0; at + 2 <= stream.size();) {
        const std::uint16_t header = LoadU16(stream.data() + at);
        const std::size_t body = (header & 0x0FFFu) + 1;
        chunks.emplace_back((header & 0x8000) != 0, body);
        at += 2 + body;
    }
    return chunks;
}

TEST(Lznt1, DecodesMicrosoftsWorkedExample) {
    const ByteVector input = ReadFixture("notes-example.bin");
    const ByteVector stream = ReadFixture("notes-example.lznt1");
    ASSERT_EQ(input.size(), 142u);
    ASSERT_EQ(stream.size(), 59u);
    EXPECT_EQ(Decode(stream, input.size()), input);
    EXPECT_EQ(Lznt1DecodedSizeBound(stream), 4096u);
}

TEST(Lznt1, CompressesTheWorkedExampleAtLeastAsWellAsWindows) {
    const ByteVector input = ReadFixture("notes-example.bin");
    const ByteVector stream = Compress(input);
    EXPECT_LE(stream.size(), 59u);
    EXPECT_EQ(Decode(stream, input.size()), input);
}

TEST(Lznt1, RoundTripsEverySizeAroundTheChunkBoundary) {
    struct Kind {
        const char* name;
        ByteVector (*make)(std::size_t);
    };
    const Kind kinds[] = {
        {"zeros", [](std::size_t n) { return ByteVector(n, 0); }},
        {"text", Text},
        {"random", [](std::size_t n) { return Random(n, static_cast<unsigned>(n)); }},
    };
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 17, 4094, 4095, 4096, 4097, 4098, 8191, 8192, 8193, 3 * 4096 + 17};
    for (const Kind& kind : kinds) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size));
            const ByteVector input = kind.make(size);
            const ByteVector stream = Compress(input);
            EXPECT_EQ(Decode(stream, size), input);
            EXPECT_LE(stream.size(), Lznt1MaxCompressedSize(size));
            ASSERT_TRUE(Lznt1DecodedSizeBound(stream).has_value());
            EXPECT_GE(*Lznt1DecodedSizeBound(stream), size);
        }
    }
}

TEST(Lznt1, ShrinksZerosAndTextAndStoresRandomChunksAsTheyAre) {
    const std::size_t size = 64 * 1024;
    const ByteVector zeros(size, 0);
    const ByteVector text = Text(size);
    const ByteVector random = Random(size, 7);

    EXPECT_LT(Compress(zeros).size(), size / 100);
    EXPECT_LT(Compress(text).size(), size / 4);

    const ByteVector stream = Compress(random);
    EXPECT_EQ(stream.size(), size + 2 * (size / 4096));
    for (const auto& [compressed, body] : Chunks(stream)) {
        EXPECT_FALSE(compressed);
        EXPECT_EQ(body, 4096u);
    }
    // A compressible chunk next to random ones is still compressed.
    ByteVector mixed = random;
    std::fill(mixed.begin() + 4096, mixed.begin() + 8192, 'a');
    const auto chunks = Chunks(Compress(mixed));
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_FALSE(chunks[0].first);
    EXPECT_TRUE(chunks[1].first);
}

TEST(Lznt1, StreamEndsAtAZeroHeaderAndShortChunksArePaddedWithZeros) {
    // Two stored chunks of 3 and 2 bytes, a zero header, then noise.
    const ByteVector stream = {0x02, 0x30, 'a', 'b', 'c', 0x01, 0x30, 'd', 'e', 0x00, 0x00, 0xFF, 0xFF};
    ByteVector expected(4096, 0);
    expected[0] = 'a';
    expected[1] = 'b';
    expected[2] = 'c';
    expected.push_back('d');
    expected.push_back('e');
    EXPECT_EQ(Decode(stream, 8192), expected);
    EXPECT_EQ(Lznt1DecodedSizeBound(stream), 4096u + 2u);
}

TEST(Lznt1, RefusesStreamsThatBreakTheFormat) {
    struct Case {
        const char* what;
        ByteVector stream;
        Lznt1Status status;
        bool structureBroken;  // Lznt1DecodedSizeBound refuses it too
    };
    const Case cases[] = {
        {"half a header", {0x02, 0x30, 'a', 'b', 'c', 0x05}, Lznt1Status::Corrupt, true},
        {"body past the end", {0x05, 0x30, 'a', 'b'}, Lznt1Status::Corrupt, true},
        {"wrong signature", {0x02, 0x20, 'a', 'b', 'c'}, Lznt1Status::Corrupt, true},
        // flag 0x01: the first token is a reference, with no history yet
        {"reference at the chunk start", {0x02, 0xB0, 0x01, 0x00, 0x00}, Lznt1Status::Corrupt, false},
        // literal 'a', then a reference with displacement 2 (only 1 byte of history)
        {"reference before the chunk", {0x03, 0xB0, 0x02, 'a', 0x00, 0x10}, Lznt1Status::Corrupt, false},
        // literal 'a', then displacement 1 and length 4098: past the chunk's 4096 bytes
        {"reference past the chunk", {0x03, 0xB0, 0x02, 'a', 0xFF, 0x0F}, Lznt1Status::Corrupt, false},
        {"reference cut in half", {0x02, 0xB0, 0x02, 'a', 0x00}, Lznt1Status::Corrupt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decode(c.stream, 8192, c.status);
        EXPECT_EQ(!Lznt1DecodedSizeBound(c.stream).has_value(), c.structureBroken);
    }
}

TEST(Lznt1, ReportsAStreamLargerThanTheOutput) {
    const ByteVector input = Text(5000);
    const ByteVector stream = Compress(input);
    Decode(stream, 4999, Lznt1Status::OutputTooSmall);
    Decode(stream, 100, Lznt1Status::OutputTooSmall);
}

}  // namespace
