// Lznt1.cpp: the LZNT1 encoder (hash-chain match finder that carries matches
// on, plus a shortest-path parse per chunk) and decoder.
//
// Stream layout: chunks, each a 16-bit little-endian header followed by its
// body. Header bit 15: body is compressed; bits 12-14: the signature 3; bits
// 0-11: body size - 1. A compressed body is groups of one flag byte and up to
// eight tokens (flag bit 0 first): a clear bit is one literal byte, a set bit
// a 16-bit back reference whose split between displacement and length
// depends on how far into its chunk the decoder is (more history, more
// displacement bits). References never reach back before their chunk.
//
// Index: [SECTION] Token layout, [SECTION] Encoder, [SECTION] Decoder.
#include "core/Lznt1.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

// [SECTION] Token layout ---------------------------------------------------------------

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

// The first position (>= 1) whose references split their bits as those at `position` do.
inline std::size_t SplitStart(std::size_t position) {
    return position <= 16 ? 1 : (std::size_t{1} << (DisplacementBits(position) - 1)) + 1;
}

inline std::uint16_t ChunkHeader(std::size_t bodySize, bool compressed) {
    return static_cast<std::uint16_t>((compressed ? kCompressedFlag : 0) | kSignature | (bodySize - 1));
}

// [SECTION] Encoder ----------------------------------------------------------------------
//
// Each chunk is parsed into the cheapest sequence of literals (9 bits with
// their flag bit) and references (17 bits). A reference may use any length
// from 3 to the longest match at its position, and every reference costs the
// same, so the longest match of each position is all the parse needs.
//
// Longest matches: a match at i of distance d that ends at e gives i+1 a match
// of the same distance that ends at e too, so positions carry the end on and
// only search where fewer than four bytes of it remain. A longer match that
// starts inside the carried one runs past e, so its last four bytes lie where
// the search is made; each candidate found there is followed backwards, and
// every earlier position it matches from takes its end if that is further.

class ChunkEncoder {
public:
    // Appends `chunk` (1 to 4096 bytes) to `out` as one chunk.
    void Encode(const std::uint8_t* chunk, std::size_t size, ByteVector& out) {
        FindMatches(chunk, size);
        const std::uint32_t bits = Parse(size);
        const std::size_t body = (bits + 7) / 8;
        const std::size_t at = out.size();
        if (body >= size) {
            PutU16(out, ChunkHeader(size, false));
            out.insert(out.end(), chunk, chunk + size);
            return;
        }
        PutU16(out, ChunkHeader(body, true));
        out.resize(at + 2 + body);
        Emit(chunk, size, out.data() + at + 2);
    }

private:
    static constexpr unsigned kHashBits = 12;
    static constexpr int kMaxChainSteps = 32;         // candidates tried per search
    static constexpr std::size_t kSearchBelow = 4;    // carried bytes left under which a position searches
    static constexpr std::uint32_t kLiteralBits = 9;
    static constexpr std::uint32_t kReferenceBits = 17;

    // Candidates come from a chain of earlier positions that share a hash of
    // their first four bytes; three-byte matches, too short to be worth a
    // chain of their own, come from the latest position of each three-byte
    // hash. Both hash the bytes read as a little-endian number.
    static std::uint32_t Hash(std::uint32_t bytes) { return (bytes * 2654435761u) >> (32 - kHashBits); }
    static std::uint32_t Hash3(std::uint32_t bytes) { return Hash(bytes & 0xFFFFFFu); }
    static std::uint32_t Hash4(std::uint32_t bytes) { return Hash(bytes); }

    // Equal bytes from a and b onwards, at most `limit`.
    static std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
        std::size_t n = 0;
        while (n + 8 <= limit) {
            const std::uint64_t diff = LoadU64(a + n) ^ LoadU64(b + n);
            if (diff != 0) {
                return n + static_cast<std::size_t>(std::countr_zero(diff) / 8);  // the first unequal byte
            }
            n += 8;
        }
        while (n < limit && a[n] == b[n]) {
            ++n;
        }
        return n;
    }

    // Equal bytes just before a and b, going backwards, at most `limit`.
    static std::size_t BackMatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
        std::size_t n = 0;
        while (n + 8 <= limit) {
            const std::uint64_t diff = LoadU64(a - n - 8) ^ LoadU64(b - n - 8);
            if (diff != 0) {
                return n + static_cast<std::size_t>(std::countl_zero(diff) / 8);  // the last unequal byte
            }
            n += 8;
        }
        while (n < limit && a[-1 - static_cast<std::ptrdiff_t>(n)] == b[-1 - static_cast<std::ptrdiff_t>(n)]) {
            ++n;
        }
        return n;
    }

    // The match carried from position to position.
    struct Carried {
        std::size_t end = 0;
        std::uint16_t distance = 0;
    };

    // Fills end_[i] (where the longest match found at i ends; i when there
    // is none) and distance_[i] for every position of the chunk. Ends never
    // fall from one position to the next.
    void FindMatches(const std::uint8_t* p, std::size_t size) {
        head3_.fill(-1);
        head4_.fill(-1);
        Carried carried;
        auto record = [&](std::size_t i) {
            end_[i] = static_cast<std::uint16_t>(carried.end);
            distance_[i] = carried.distance;
        };
        // Positions with four bytes from them enter the hash tables. A match
        // needs its first three bytes seen before, and one of four bytes or
        // more its first four, so a position whose hash entries rule out
        // what it needs does not search.
        const std::size_t hashed = size >= 4 ? size - 3 : 0;
        std::size_t i = 0;
        for (; i < hashed; ++i) {
            const std::uint32_t bytes = LoadU32(p + i);
            const std::uint32_t h3 = Hash3(bytes);
            const std::uint32_t h4 = Hash4(bytes);
            carried.end = std::max(carried.end, i);
            if (carried.end < i + kSearchBelow && head3_[h3] >= 0 &&
                (carried.end < i + kMinMatch || head4_[h4] >= 0)) {
                carried = Search(p, i, size, carried, static_cast<std::size_t>(head3_[h3]), head4_[h4]);
            }
            record(i);
            head3_[h3] = static_cast<std::int16_t>(i);
            prev_[i] = head4_[h4];
            head4_[h4] = static_cast<std::int16_t>(i);
        }
        // The last three positions: only the third from the end has a match
        // left (of three bytes), from the latest position with its bytes.
        for (; i < size; ++i) {
            carried.end = std::max(carried.end, i);
            if (carried.end < i + kSearchBelow && i + kMinMatch == size) {
                const int near = head3_[Hash3(LoadU16(p + i) | (p[i + 2] << 16))];
                if (near >= 0) {
                    carried = Search(p, i, size, carried, static_cast<std::size_t>(near), -1);
                }
            }
            record(i);
        }
    }

    // Tries the candidates for a match at i that runs past the carried
    // match's end: `near`, the latest position with the same three-byte hash,
    // then the chain of positions with the same four-byte hash from `chain`
    // (-1: none). Returns the match carried on from i.
    Carried Search(const std::uint8_t* p, std::size_t i, std::size_t size, Carried carried, std::size_t near,
                   int chain) {
        const std::size_t limit = size - i;
        const std::size_t shortest = std::max(carried.end - i + 1, kMinMatch);
        if (shortest > limit) {
            return carried;  // the carried match already reaches the chunk's end
        }
        std::array<std::uint16_t, kMaxChainSteps + 1> candidates;
        std::size_t count = 0;
        candidates[count++] = static_cast<std::uint16_t>(near);
        for (int candidate = chain; candidate >= 0 && count < candidates.size(); candidate = prev_[candidate]) {
            if (static_cast<std::size_t>(candidate) != near) {
                candidates[count++] = static_cast<std::uint16_t>(candidate);
            }
        }
        for (std::size_t c = 0; c < count; ++c) {
            const std::size_t candidate = candidates[c];
            // Most candidates are settled by their first eight bytes.
            std::size_t length = 0;
            if (limit >= 8) {
                length = static_cast<std::size_t>(std::countr_zero(LoadU64(p + candidate) ^ LoadU64(p + i)) / 8);
                if (length < shortest) {
                    continue;
                }
                if (length == 8) {
                    length += MatchLength(p + candidate + 8, p + i + 8, limit - 8);
                }
            } else {
                length = MatchLength(p + candidate, p + i, limit);
                if (length < shortest) {
                    continue;
                }
            }
            const std::size_t reach = i + length;
            const auto distance = static_cast<std::uint16_t>(i - candidate);
            // Earlier positions whose bytes match the candidate's earlier
            // bytes have the same match, from further back; ends never fall,
            // so those it takes further are the first ones.
            for (std::size_t k = i - BackMatchLength(p + candidate, p + i, candidate); k < i && end_[k] < reach; ++k) {
                end_[k] = static_cast<std::uint16_t>(reach);
                distance_[k] = distance;
            }
            if (reach > carried.end) {
                carried = {reach, distance};
            }
        }
        return carried;
    }

    // Shortest-path parse, from the chunk's end backwards:
    //   cost[i] = min(9 + cost[i+1], 17 + min cost[i+3 .. i+longest]);
    // fills choice_ (0: literal, else reference length) and returns the
    // chunk body's size in bits (flag bits included). Of equally cheap
    // positions the furthest is taken.
    //
    // The range's minimum comes from a queue of the positions that can still
    // be it, furthest first, costs rising: position i+3 joins as i falls,
    // evicting costlier ones, and positions past the range's end leave from
    // the front. Ends fall with i along a match, so each position joins and
    // leaves once; where an end rises (a longer reference allowed at a
    // smaller position), the queue is built afresh.
    std::uint32_t Parse(std::size_t size) {
        std::uint16_t* front = queue_.data();
        std::uint16_t* back = front;
        std::size_t queueEnd = size;  // no queued position lies past it
        auto join = [&](std::size_t position) {
            const std::uint32_t cost = cost_[position];
            while (back != front && cost_[*(back - 1)] > cost) {
                --back;
            }
            *back++ = static_cast<std::uint16_t>(position);
        };
        std::uint32_t costAfter = 0;  // cost from i+1
        cost_[size] = 0;
        auto literal = [&](std::size_t i) {
            choice_[i] = 0;
            costAfter += kLiteralBits;
            cost_[i] = costAfter;
        };
        // The last two positions cannot start a reference.
        std::size_t i = size;
        while (i > 0 && i - 1 + kMinMatch > size) {
            literal(--i);
        }
        // Then stretches of positions whose references split their bits alike.
        while (i > 1) {
            const std::size_t first = SplitStart(i - 1);
            const std::size_t cap = MaxMatchLength(i - 1);
            do {
                --i;
                join(i + kMinMatch);
                std::uint32_t best = costAfter + kLiteralBits;
                std::uint16_t choice = 0;
                const std::size_t longest = std::min<std::size_t>(end_[i] - i, cap);
                if (longest >= kMinMatch) {
                    const std::size_t end = i + longest;
                    if (end > queueEnd) {
                        front = back = queue_.data();
                        for (std::size_t j = end + 1; j-- > i + kMinMatch;) {
                            join(j);
                        }
                    } else {
                        front += *front > end ? 1 : 0;  // mostly one leaves, or none
                        while (*front > end) {
                            ++front;
                        }
                    }
                    queueEnd = end;
                    const std::uint32_t viaReference = cost_[*front] + kReferenceBits;
                    if (viaReference <= best) {
                        best = viaReference;
                        choice = static_cast<std::uint16_t>(*front - i);
                    }
                }
                choice_[i] = choice;
                cost_[i] = best;
                costAfter = best;
            } while (i > first);
        }
        if (i == 1) {
            literal(0);  // nothing before it to refer to
        }
        return costAfter;
    }

    // Writes the parsed body (exactly the bytes Parse counted) to `out`.
    void Emit(const std::uint8_t* p, std::size_t size, std::uint8_t* out) const {
        std::uint8_t* flags = out;
        unsigned tokens = 8;
        for (std::size_t i = 0; i < size;) {
            if (tokens == 8) {
                flags = out++;
                *flags = 0;
                tokens = 0;
            }
            const std::size_t length = choice_[i];
            if (length == 0) {
                *out++ = p[i];
                ++i;
            } else {
                const unsigned lengthBits = 16 - DisplacementBits(i);
                const std::uint32_t word = ((distance_[i] - 1u) << lengthBits) | (length - kMinMatch);
                *flags |= static_cast<std::uint8_t>(1u << tokens);
                *out++ = static_cast<std::uint8_t>(word);
                *out++ = static_cast<std::uint8_t>(word >> 8);
                i += length;
            }
            ++tokens;
        }
    }

    std::array<std::int16_t, std::size_t{1} << kHashBits> head3_{};
    std::array<std::int16_t, std::size_t{1} << kHashBits> head4_{};
    std::array<std::int16_t, kLznt1ChunkSize> prev_{};
    std::array<std::uint16_t, kLznt1ChunkSize> end_{};
    std::array<std::uint16_t, kLznt1ChunkSize> distance_{};
    std::array<std::uint16_t, kLznt1ChunkSize> choice_{};
    std::array<std::uint32_t, kLznt1ChunkSize + 1> cost_{};
    std::array<std::uint16_t, kLznt1ChunkSize + 1> queue_{};
};

}  // namespace

void Lznt1Compress(ByteSpan input, ByteVector& stream) {
    stream.clear();
    stream.reserve(Lznt1MaxCompressedSize(input.size()));
    auto encoder = std::make_unique<ChunkEncoder>();
    for (std::size_t at = 0; at < input.size(); at += kLznt1ChunkSize) {
        const std::size_t size = std::min(kLznt1ChunkSize, input.size() - at);
        encoder->Encode(input.data() + at, size, stream);
    }
}

// [SECTION] Decoder ----------------------------------------------------------------------

Lznt1DecodeResult Lznt1Decompress(ByteSpan stream, std::span<std::uint8_t> output) {
    const std::uint8_t* in = stream.data();
    const std::size_t inSize = stream.size();
    std::uint8_t* out = output.data();
    const std::size_t capacity = output.size();
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    std::size_t pad = 0;  // zeros owed by a short chunk once another chunk follows
    auto fail = [&](Lznt1Status status) { return Lznt1DecodeResult{status, outPos}; };

    while (inPos + 2 <= inSize) {
        const std::uint16_t header = LoadU16(in + inPos);
        if (header == 0) {
            break;
        }
        if ((header & 0x7000) != kSignature) {
            return fail(Lznt1Status::Corrupt);
        }
        const std::size_t body = (header & 0x0FFFu) + 1;
        inPos += 2;
        if (body > inSize - inPos) {
            return fail(Lznt1Status::Corrupt);
        }
        if (pad > 0) {
            if (pad > capacity - outPos) {
                return fail(Lznt1Status::OutputTooSmall);
            }
            std::memset(out + outPos, 0, pad);
            outPos += pad;
        }
        const std::size_t chunkStart = outPos;
        const std::size_t end = inPos + body;
        if ((header & kCompressedFlag) == 0) {
            if (body > capacity - outPos) {
                return fail(Lznt1Status::OutputTooSmall);
            }
            std::memcpy(out + outPos, in + inPos, body);
            outPos += body;
            inPos = end;
        } else {
            while (inPos < end) {
                const std::uint8_t flags = in[inPos++];
                for (unsigned bit = 0; bit < 8 && inPos < end; ++bit) {
                    const std::size_t position = outPos - chunkStart;
                    if ((flags & (1u << bit)) == 0) {
                        if (position == kLznt1ChunkSize) {
                            return fail(Lznt1Status::Corrupt);
                        }
                        if (outPos == capacity) {
                            return fail(Lznt1Status::OutputTooSmall);
                        }
                        out[outPos++] = in[inPos++];
                        continue;
                    }
                    if (end - inPos < 2 || position == 0) {
                        return fail(Lznt1Status::Corrupt);
                    }
                    const std::uint16_t word = LoadU16(in + inPos);
                    inPos += 2;
                    const unsigned displacementBits = DisplacementBits(position);
                    const std::size_t length = (word & (0xFFFFu >> displacementBits)) + kMinMatch;
                    const std::size_t displacement = (word >> (16 - displacementBits)) + 1u;
                    if (displacement > position || length > kLznt1ChunkSize - position) {
                        return fail(Lznt1Status::Corrupt);
                    }
                    if (length > capacity - outPos) {
                        return fail(Lznt1Status::OutputTooSmall);
                    }
                    std::uint8_t* to = out + outPos;
                    const std::uint8_t* from = to - displacement;
                    if (displacement >= length) {
                        std::memcpy(to, from, length);
                    } else {
                        for (std::size_t k = 0; k < length; ++k) {
                            to[k] = from[k];  // overlapping: repeats the last `displacement` bytes
                        }
                    }
                    outPos += length;
                }
            }
        }
        pad = kLznt1ChunkSize - (outPos - chunkStart);
    }
    if (inSize - inPos == 1) {
        return fail(Lznt1Status::Corrupt);  // half a chunk header
    }
    return {Lznt1Status::Ok, outPos};
}

std::optional<std::uint64_t> Lznt1DecodedSizeBound(ByteSpan stream) {
    std::size_t pos = 0;
    std::uint64_t chunks = 0;
    std::uint64_t last = 0;
    while (pos + 2 <= stream.size()) {
        const std::uint16_t header = LoadU16(stream.data() + pos);
        if (header == 0) {
            break;
        }
        if ((header & 0x7000) != kSignature) {
            return std::nullopt;
        }
        const std::size_t body = (header & 0x0FFFu) + 1;
        pos += 2;
        if (body > stream.size() - pos) {
            return std::nullopt;
        }
        pos += body;
        ++chunks;
        // A compressed body needs a flag byte, a literal and a reference
        // before it can give more than its literals.
        last = (header & kCompressedFlag) == 0 ? body : (body >= 4 ? kLznt1ChunkSize : body - 1);
    }
    if (stream.size() - pos == 1) {
        return std::nullopt;
    }
    return chunks == 0 ? 0 : (chunks - 1) * kLznt1ChunkSize + last;
}
