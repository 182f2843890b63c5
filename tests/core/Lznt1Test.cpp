// LZNT1 codec: Microsoft's worked example, round trips around the chunk
// size, at the limits of each displacement/length split and on random
// mixtures, compression that really shrinks (at least as well as the
// earlier encoder on shader text), and streams the decoder must refuse.
#include "core/Lznt1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

struct Reference {
    std::size_t position;  // in its chunk
    std::size_t displacement;
    std::size_t length;
};

// The back references of each chunk of a stream (none for a stored chunk).
// The 16 bits split into displacement and length by the position: as many
// displacement bits (at least 4) as position - 1 needs.
std::vector<std::vector<Reference>> References(const ByteVector& stream) {
    std::vector<std::vector<Reference>> chunks;
    for (std::size_t at = 0; at + 2 <= stream.size();) {
        const std::uint16_t header = LoadU16(stream.data() + at);
        const std::size_t end = at + 2 + (header & 0x0FFFu) + 1;
        chunks.emplace_back();
        for (std::size_t in = at + 2, position = 0; (header & 0x8000) != 0 && in < end;) {
            const std::uint8_t flags = stream[in++];
            for (int bit = 0; bit < 8 && in < end; ++bit) {
                if ((flags & (1u << bit)) == 0) {
                    ++in;
                    ++position;
                    continue;
                }
                const std::uint16_t word = LoadU16(stream.data() + in);
                in += 2;
                const int displacementBits = std::max(4, static_cast<int>(std::bit_width(position - 1)));
                const std::size_t length = (word & (0xFFFFu >> displacementBits)) + 3;
                chunks.back().push_back({position, (word >> (16 - displacementBits)) + 1u, length});
                position += length;
            }
        }
        at = end;
    }
    return chunks;
}

// Shader-like text: lines from a small vocabulary with varying names and
// numbers, so matches of every length turn up at every distance.
ByteVector ShaderText(std::size_t size) {
    static const char* const kLines[] = {
        "    float3 col = lerp(base, tint, smoothstep(0.1, 0.7, d));\n",
        "    float2 p = (fragCoord * 2.0 - iResolution) / iResolution.y;\n",
        "    col += 0.5 + 0.5 * cos(iTime + p.xyx + float3(0, 2, 4));\n",
        "    float4 tex = iChannel0.Sample(samplerLinear, uv);\n",
        "    col = pow(saturate(col), 1.0 / 2.2);\n",
        "    // soften the edge a little before mixing\n",
    };
    std::mt19937 rng(11);
    std::string text;
    for (int function = 0; text.size() < size; ++function) {
        text += "float3 effect" + std::to_string(function) + "(float2 uv, float t)\n{\n";
        text += "    float d = " + std::to_string(rng() % 1000) + ".0 / 997.0;\n";
        for (int line = 2 + static_cast<int>(rng() % 6); line > 0; --line) {
            text += kLines[rng() % std::size(kLines)];
        }
        text += "    return float4(col * " + std::to_string(rng() % 100) + ".0, 1.0);\n}\n\n";
    }
    text.resize(size);
    return ByteVector(text.begin(), text.end());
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

TEST(Lznt1, ReferencesReachTheLimitsOfEachDisplacementAndLengthSplit) {
    // One chunk per position on either side of each split: noise up to the
    // position, the chunk's start repeated there for a few bytes more than
    // one reference can take (or up to the chunk's end), then zeros, so the
    // reference there reaches back to the chunk's first byte and runs as far
    // as the split allows.
    const struct {
        std::size_t position;
        std::size_t longest;
    } kCases[] = {
        {16, 4080}, {17, 2050}, {32, 2050}, {33, 1026}, {64, 1026}, {65, 514}, {128, 514}, {129, 258},
        {256, 258}, {257, 130}, {512, 130}, {513, 66},  {1024, 66}, {1025, 34}, {2048, 34}, {2049, 18},
    };
    ByteVector input;
    for (const auto& c : kCases) {
        ByteVector chunk = Random(c.position, static_cast<unsigned>(c.position));
        chunk.resize(4096, 0);
        for (std::size_t i = c.position; i < std::min<std::size_t>(c.position + c.longest + 5, 4096); ++i) {
            chunk[i] = chunk[i - c.position];
        }
        input.insert(input.end(), chunk.begin(), chunk.end());
    }
    const ByteVector stream = Compress(input);
    EXPECT_EQ(Decode(stream, input.size()), input);

    const auto references = References(stream);
    ASSERT_EQ(references.size(), std::size(kCases));
    for (std::size_t k = 0; k < std::size(kCases); ++k) {
        SCOPED_TRACE("position " + std::to_string(kCases[k].position));
        const auto& chunk = references[k];
        const auto at = std::find_if(chunk.begin(), chunk.end(),
                                     [&](const Reference& r) { return r.position == kCases[k].position; });
        ASSERT_NE(at, chunk.end());
        EXPECT_EQ(at->displacement, kCases[k].position);
        EXPECT_EQ(at->length, kCases[k].longest);
    }
}

TEST(Lznt1, RoundTripsRandomMixturesOfNoiseRunsAndRepeats) {
    std::mt19937 rng(5);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t size = below(3 * 4096 + 200);
        ByteVector input;
        while (input.size() < size) {
            switch (below(3)) {
            case 0:  // noise, sometimes from a small alphabet
                for (std::size_t n = 1 + below(40), alphabet = 1 + below(256); n > 0; --n) {
                    input.push_back(static_cast<std::uint8_t>(below(alphabet)));
                }
                break;
            case 1:  // a run of one byte
                input.insert(input.end(), 1 + below(300), static_cast<std::uint8_t>(rng()));
                break;
            default:  // a repeat of earlier bytes, overlapping itself or not
                if (!input.empty()) {
                    const std::size_t distance = 1 + below(std::min<std::size_t>(input.size(), 5000));
                    for (std::size_t n = 3 + below(300); n > 0; --n) {
                        input.push_back(input[input.size() - distance]);
                    }
                }
                break;
            }
        }
        input.resize(size);
        const ByteVector stream = Compress(input);
        EXPECT_LE(stream.size(), Lznt1MaxCompressedSize(size));
        ASSERT_EQ(Decode(stream, size), input);
    }
}

TEST(Lznt1, CompressesShaderTextAtLeastAsWellAsTheEarlierEncoder) {
    // The earlier encoder (a hash-chain search at every position) wrote
    // 49372 bytes for this text; matches missed show up here first.
    const ByteVector text = ShaderText(256 * 1024);
    const ByteVector stream = Compress(text);
    EXPECT_LE(stream.size(), 49372u);
    EXPECT_EQ(Decode(stream, text.size()), text);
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
