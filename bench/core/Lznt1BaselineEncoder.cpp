// Lznt1BaselineEncoder.cpp: the LZNT1 encoder as it was before the product's
// encoder learnt to carry matches on (a hash-chain search at every position
// plus the same shortest-path parse), kept only so the benchmark can show
// both in one run. Streams it writes are valid LZNT1.
#include "core/Lznt1BaselineEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::uint16_t kSignature = 0x3000;
constexpr std::uint16_t kCompressedFlag = 0x8000;
constexpr std::size_t kMinMatch = 3;

// Displacement bits of a reference made after `position` bytes of the chunk
// (position >= 1): the fewest bits (at least 4) that can reach its start.
inline unsigned DisplacementBits(std::size_t position) {
    return std::max(4u, static_cast<unsigned>(std::bit_width(position - 1)));
}

inline std::size_t MaxMatchLength(std::size_t position) {
    return (0xFFFFu >> DisplacementBits(position)) + kMinMatch;
}

inline std::uint16_t ChunkHeader(std::size_t bodySize, bool compressed) {
    return static_cast<std::uint16_t>((compressed ? kCompressedFlag : 0) | kSignature | (bodySize - 1));
}

// Each chunk is parsed into the cheapest sequence of literals (9 bits with
// their flag bit) and references (17 bits). A reference may use any length
// from 3 to the longest match at its position, and every reference costs the
// same, so the longest match of each position is all the parse needs.
// Walking backwards, cost[i] = min(9 + cost[i+1], 17 + min cost[i+3 .. i+longest]);
// block minima keep the range query short.

class ChunkEncoder {
public:
    // Appends `chunk` (1 to 4096 bytes) to `out` as one chunk.
    void Encode(const std::uint8_t* chunk, std::size_t size, ByteVector& out) {
        FindMatches(chunk, size);
        const std::uint32_t bits = Parse(size);
        const std::size_t body = (bits + 7) / 8;
        if (body >= size) {
            PutU16(out, ChunkHeader(size, false));
            out.insert(out.end(), chunk, chunk + size);
            return;
        }
        const std::size_t headerAt = out.size();
        PutU16(out, 0);
        Emit(chunk, size, out);
        const std::size_t written = out.size() - headerAt - 2;
        const std::uint16_t header = ChunkHeader(written, true);
        out[headerAt] = static_cast<std::uint8_t>(header);
        out[headerAt + 1] = static_cast<std::uint8_t>(header >> 8);
    }

private:
    static constexpr unsigned kHashBits = 12;
    static constexpr int kMaxChainSteps = 32;     // candidates tried per position
    static constexpr std::size_t kNiceLength = 64;  // a match this long ends the search
    static constexpr std::uint32_t kLiteralBits = 9;
    static constexpr std::uint32_t kReferenceBits = 17;

    // Candidates come from a chain of earlier positions that share a hash of
    // their first four bytes; three-byte matches, too short to be worth a
    // chain of their own, come from the latest position of each three-byte hash.
    static std::uint32_t Hash3(const std::uint8_t* p) {
        const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    static std::uint32_t Hash4(const std::uint8_t* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    static std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
        std::size_t n = 0;
        while (n + 8 <= limit) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) {
                const std::uint64_t diff = x ^ y;  // the first differing byte in memory order:
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                           : std::countl_zero(diff);
                return n + static_cast<std::size_t>(bit / 8);
            }
            n += 8;
        }
        while (n < limit && a[n] == b[n]) {
            ++n;
        }
        return n;
    }

    // Fills longest_[i] and distance_[i] for every position of the chunk.
    void FindMatches(const std::uint8_t* p, std::size_t size) {
        head3_.fill(-1);
        head4_.fill(-1);
        for (std::size_t i = 0; i < size; ++i) {
            longest_[i] = 0;
            if (i > 0 && i + kMinMatch <= size) {
                Search(p, i, size);
            }
            Insert(p, i, size);
        }
    }

    void Search(const std::uint8_t* p, std::size_t i, std::size_t size) {
        const std::size_t cap = std::min(size - i, MaxMatchLength(i));
        // Inside a long match the previous position's match, one byte on, is
        // taken as it is: a search could add little, and long repeats would
        // otherwise make every position search.
        if (longest_[i - 1] > std::min(cap, kNiceLength)) {
            longest_[i] = static_cast<std::uint16_t>(std::min<std::size_t>(longest_[i - 1] - 1, cap));
            distance_[i] = distance_[i - 1];
            return;
        }
        std::size_t best = kMinMatch - 1;
        std::size_t bestDistance = 0;
        auto consider = [&](std::size_t candidate) {
            const std::uint8_t* from = p + candidate;
            if (from[best] != p[i + best]) {
                return false;
            }
            const std::size_t length = MatchLength(from, p + i, cap);
            if (length <= best) {
                return false;
            }
            best = length;
            bestDistance = i - candidate;
            return length == cap || length >= kNiceLength;
        };
        const int near = head3_[Hash3(p + i)];
        bool done = near >= 0 && consider(static_cast<std::size_t>(near));
        if (i + 4 <= size) {
            int steps = kMaxChainSteps;
            for (int candidate = head4_[Hash4(p + i)]; !done && candidate >= 0 && steps-- > 0;
                 candidate = prev_[candidate]) {
                done = consider(static_cast<std::size_t>(candidate));
            }
        }
        if (best >= kMinMatch) {
            longest_[i] = static_cast<std::uint16_t>(best);
            distance_[i] = static_cast<std::uint16_t>(bestDistance);
        }
    }

    void Insert(const std::uint8_t* p, std::size_t i, std::size_t size) {
        if (i + 3 <= size) {
            head3_[Hash3(p + i)] = static_cast<std::int16_t>(i);
        }
        if (i + 4 <= size) {
            const std::uint32_t h = Hash4(p + i);
            prev_[i] = head4_[h];
            head4_[h] = static_cast<std::int16_t>(i);
        }
    }

    // Shortest-path parse; fills choice_ (0: literal, else reference length)
    // and returns the chunk body's size in bits (flag bits included).
    std::uint32_t Parse(std::size_t size) {
        Set(size, 0, size);
        for (std::size_t i = size; i-- > 0;) {
            std::uint32_t best = Cost(i + 1) + kLiteralBits;
            std::uint16_t choice = 0;
            if (longest_[i] >= kMinMatch) {
                const std::size_t end = CheapestIn(i + kMinMatch, i + longest_[i]);
                const std::uint32_t viaReference = Cost(end) + kReferenceBits;
                if (viaReference <= best) {
                    best = viaReference;
                    choice = static_cast<std::uint16_t>(end - i);
                }
            }
            choice_[i] = choice;
            Set(i, best, size);
        }
        return Cost(0);
    }

    void Emit(const std::uint8_t* p, std::size_t size, ByteVector& out) const {
        std::size_t flagAt = 0;
        unsigned tokens = 8;
        for (std::size_t i = 0; i < size;) {
            if (tokens == 8) {
                flagAt = out.size();
                out.push_back(0);
                tokens = 0;
            }
            const std::size_t length = choice_[i];
            if (length == 0) {
                out.push_back(p[i]);
                ++i;
            } else {
                const unsigned lengthBits = 16 - DisplacementBits(i);
                const std::uint32_t word = ((distance_[i] - 1u) << lengthBits) | (length - kMinMatch);
                out[flagAt] |= static_cast<std::uint8_t>(1u << tokens);
                PutU16(out, static_cast<std::uint16_t>(word));
                i += length;
            }
            ++tokens;
        }
    }

    // Costs of encoding the rest of the chunk from each position, as keys:
    // the cost in the high half and the position, inverted, in the low half,
    // so the smallest key of a range names its cheapest position (the
    // furthest one on ties). Positions are costed from the end backwards, and
    // each block of kBlock positions keeps its smallest key, so a range query
    // scans at most two partial blocks plus one key per whole block.
    static constexpr std::size_t kBlock = 16;
    static constexpr std::uint64_t kPositionMask = 0xFFFFFFFFu;

    std::uint32_t Cost(std::size_t i) const { return static_cast<std::uint32_t>(keys_[i] >> 32); }

    void Set(std::size_t i, std::uint32_t cost, std::size_t size) {
        const std::uint64_t key = (static_cast<std::uint64_t>(cost) << 32) | (kPositionMask - i);
        keys_[i] = key;
        std::uint64_t& block = blockKeys_[i / kBlock];
        block = (i == size || (i + 1) % kBlock == 0) ? key : std::min(block, key);
    }

    // The position in [lo, hi] (all already costed) from which the rest is cheapest.
    std::size_t CheapestIn(std::size_t lo, std::size_t hi) const {
        std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
        std::size_t j = hi + 1;
        while (j > lo && j % kBlock != 0) {
            best = std::min(best, keys_[--j]);
        }
        while (j >= lo + kBlock) {
            j -= kBlock;
            best = std::min(best, blockKeys_[j / kBlock]);
        }
        while (j > lo) {
            best = std::min(best, keys_[--j]);
        }
        return static_cast<std::size_t>(kPositionMask - (best & kPositionMask));
    }

    std::array<std::int16_t, std::size_t{1} << kHashBits> head3_{};
    std::array<std::int16_t, std::size_t{1} << kHashBits> head4_{};
    std::array<std::int16_t, kLznt1ChunkSize> prev_{};
    std::array<std::uint16_t, kLznt1ChunkSize> longest_{};
    std::array<std::uint16_t, kLznt1ChunkSize> distance_{};
    std::array<std::uint16_t, kLznt1ChunkSize> choice_{};
    std::array<std::uint64_t, kLznt1ChunkSize + 1> keys_{};
    std::array<std::uint64_t, kLznt1ChunkSize / kBlock + 1> blockKeys_{};
};

}  // namespace

void Lznt1CompressBaseline(ByteSpan input, ByteVector& stream) {
    stream.clear();
    stream.reserve(Lznt1MaxCompressedSize(input.size()));
    auto encoder = std::make_unique<ChunkEncoder>();
    for (std::size_t at = 0; at < input.size(); at += kLznt1ChunkSize) {
        const std::size_t size = std::min(kLznt1ChunkSize, input.size() - at);
        encoder->Encode(input.data() + at, size, stream);
    }
}
