// VorbisHeaderCheck.cpp: the three Vorbis header packets gathered from the
// stream's first Ogg pages, then read field by field: the identification and
// comment headers byte by byte, the setup header with a bit reader that stops
// at the packet's end; and the page that ends the stream, found by its
// capture pattern.
#include "VorbisHeaderCheck.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace audio_vorbis {
namespace {

using Packet = std::vector<unsigned char>;

std::uint32_t Le32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// The bits needed to write `value`: 0 for 0, 1 for 1, 2 for 2 and 3, ...
unsigned ILog(std::uint32_t value) {
    unsigned bits = 0;
    for (; value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

// base^exponent, or limit + 1 once that passes limit.
std::uint64_t PowerUpTo(std::uint64_t base, std::uint32_t exponent, std::uint64_t limit) {
    if (base <= 1) {
        return exponent == 0 ? 1 : base;
    }
    std::uint64_t result = 1;
    for (std::uint32_t i = 0; i < exponent; ++i) {
        if (result > limit / base) {
            return limit + 1;
        }
        result *= base;
    }
    return result;
}

// [Ogg framing] --------------------------------------------------------------

constexpr std::size_t kPageHeaderBytes = 27;
constexpr unsigned char kContinuedPacket = 0x01;
constexpr unsigned char kFirstPage = 0x02;
constexpr unsigned char kLastPage = 0x04;
// The identification header's size, and so its first page's only lacing value.
constexpr std::size_t kIdentificationBytes = 30;

// The stream's first three packets, from whole pages of one logical stream:
// the first page opens it and holds the identification header alone (as
// Vorbis requires, and as stb_vorbis reads it), every later page carries the
// first one's serial number and says it continues a packet exactly when the
// page before left one open, and no page ends the stream before the third
// packet is whole. Each page must lie inside the image.
bool GatherHeaderPackets(const unsigned char* data, std::size_t size, std::array<Packet, 3>& packets) {
    std::size_t at = 0;
    std::size_t done = 0;  // packets whole so far
    bool open = false;     // the packet being gathered goes on in the next segment
    std::uint32_t serial = 0;
    while (done < packets.size()) {
        if (size - at < kPageHeaderBytes) {
            return false;
        }
        const unsigned char* page = data + at;
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) {
            return false;
        }
        const unsigned char flags = page[5];
        const std::size_t segments = page[26];
        if (size - at - kPageHeaderBytes < segments) {
            return false;
        }
        const unsigned char* lacing = page + kPageHeaderBytes;
        std::size_t bodyBytes = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            bodyBytes += lacing[i];
        }
        if (size - at - kPageHeaderBytes - segments < bodyBytes) {
            return false;
        }
        if (at == 0) {
            if ((flags & kFirstPage) == 0 || (flags & kContinuedPacket) != 0 || segments != 1 ||
                lacing[0] != kIdentificationBytes) {
                return false;
            }
            serial = Le32(page + 14);
        } else if (Le32(page + 14) != serial || (flags & kFirstPage) != 0 ||
                   ((flags & kContinuedPacket) != 0) != open) {
            return false;
        }
        const unsigned char* body = lacing + segments;
        for (std::size_t i = 0; i < segments && done < packets.size(); ++i) {
            packets[done].insert(packets[done].end(), body, body + lacing[i]);
            body += lacing[i];
            open = lacing[i] == 255;
            if (!open) {
                ++done;
            }
        }
        if (done < packets.size() && (flags & kLastPage) != 0) {
            return false;
        }
        at += kPageHeaderBytes + segments + bodyBytes;
    }
    return true;
}

// [Identification and comment headers] ---------------------------------------

// The type byte and "vorbis" that open every header.
bool HeaderStarts(const Packet& packet, unsigned char type) {
    return packet.size() >= 7 && packet[0] == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

// The identification header; `channels` receives its channel count.
bool IdentificationSound(const Packet& packet, unsigned& channels) {
    if (packet.size() != kIdentificationBytes || !HeaderStarts(packet, 1)) {
        return false;
    }
    channels = packet[11];
    const unsigned shortBlock = packet[28] & 0x0F;  // log2 of the block sizes
    const unsigned longBlock = packet[28] >> 4;
    return Le32(&packet[7]) == 0 && channels > 0 && Le32(&packet[12]) > 0 && shortBlock >= 6 &&
           longBlock <= 13 && shortBlock <= longBlock && (packet[29] & 1) != 0;
}

// The comment header: the vendor string and each comment lie inside the
// packet, and so does the framing bit after them. A comment takes at least
// its four length bytes, which bounds the count before it is walked.
bool CommentSound(const Packet& packet) {
    if (!HeaderStarts(packet, 3)) {
        return false;
    }
    std::size_t at = 7;
    auto length = [&](std::uint32_t& value) {
        if (packet.size() - at < 4) {
            return false;
        }
        value = Le32(&packet[at]);
        at += 4;
        return true;
    };
    std::uint32_t vendor = 0;
    if (!length(vendor) || packet.size() - at < vendor) {
        return false;
    }
    at += vendor;
    std::uint32_t comments = 0;
    if (!length(comments) || comments > (packet.size() - at) / 4) {
        return false;
    }
    for (std::uint32_t i = 0; i < comments; ++i) {
        std::uint32_t comment = 0;
        if (!length(comment) || packet.size() - at < comment) {
            return false;
        }
        at += comment;
    }
    return at < packet.size() && (packet[at] & 1) != 0;
}

// [Setup header] -------------------------------------------------------------

// Reads a packet's bits least significant first, as Vorbis packs them. A
// read past the packet's end yields 0 and marks the reader overrun: every
// loop the setup walks is bounded by a small constant or by the bits left.
class BitReader {
public:
    BitReader(const unsigned char* bytes, std::size_t size) : bytes(bytes), bits(std::uint64_t{size} * 8) {}

    std::uint32_t Read(unsigned count) {  // count <= 32
        if (count > bits - position) {
            position = bits;
            overrun = true;
            return 0;
        }
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++position) {
            value |= std::uint32_t{(bytes[position >> 3] >> (position & 7)) & 1u} << i;
        }
        return value;
    }

    void Skip(std::uint64_t count) {
        if (count > bits - position) {
            position = bits;
            overrun = true;
        } else {
            position += count;
        }
    }

    bool Overrun() const { return overrun; }

private:
    const unsigned char* bytes;
    std::uint64_t bits;
    std::uint64_t position = 0;
    bool overrun = false;
};

struct Codebook {
    std::uint32_t dimensions = 0;
    std::uint32_t entries = 0;
    bool valueMapping = false;  // lookup type 1 or 2
};

// The setup header's counts and the books they index.
struct Setup {
    unsigned channels = 0;
    std::array<Codebook, 256> codebooks{};
    unsigned codebookCount = 0;
    std::uint64_t scalars = 0;  // entries times dimensions, over the books read so far
    unsigned floorCount = 0;
    unsigned residueCount = 0;
    unsigned mappingCount = 0;
};

// The largest whole number whose `dimensions`-th power is at most `entries`
// (entries >= 1, so the answer is too).
std::uint32_t Lookup1Values(std::uint32_t entries, std::uint32_t dimensions) {
    std::uint32_t low = 1;  // low^dimensions <= entries
    std::uint32_t high = entries;
    while (low < high) {
        const std::uint32_t middle = low + (high - low + 1) / 2;
        if (PowerUpTo(middle, dimensions, entries) <= entries) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

bool ReadCodebook(BitReader& bits, Setup& setup, Codebook& book) {
    if (bits.Read(24) != 0x564342) {
        return false;
    }
    book.dimensions = bits.Read(16);
    book.entries = bits.Read(24);
    // A book without entries or dimensions decodes nothing (and the lookup
    // value count of a zero-dimensional book is undefined).
    if (bits.Overrun() || book.dimensions == 0 || book.entries == 0 || book.entries > kMaxCodebookEntries) {
        return false;
    }
    setup.scalars += std::uint64_t{book.entries} * book.dimensions;
    if (setup.scalars > kMaxCodebookScalars) {
        return false;
    }

    std::uint32_t longest = 0;  // codeword, in bits
    if (bits.Read(1) != 0) {
        // Ordered: runs of entries of lengths 1, 2, 3, ... from a starting
        // length; a run's count takes the bits needed for the entries left.
        std::uint32_t entry = 0;
        for (std::uint32_t length = bits.Read(5) + 1; entry < book.entries; ++length) {
            if (length > 32) {
                return false;
            }
            const std::uint32_t run = bits.Read(ILog(book.entries - entry));
            entry += run;
            if (bits.Overrun() || entry > book.entries) {
                return false;
            }
            longest = run != 0 ? length : longest;
        }
    } else {
        // A length of 5 bits for each entry, after a used flag when sparse.
        const bool sparse = bits.Read(1) != 0;
        for (std::uint32_t entry = 0; entry < book.entries && !bits.Overrun(); ++entry) {
            if (!sparse || bits.Read(1) != 0) {
                longest = std::max(longest, bits.Read(5) + 1);
            }
        }
    }
    // stb_vorbis decodes a book of up to eight entries by comparing each
    // codeword with the next bits under a mask of 1 << length, an int: a
    // codeword of 31 bits or more there overflows it.
    constexpr std::uint32_t kLinearSearchEntries = 8;
    if (book.entries <= kLinearSearchEntries && longest >= 31) {
        return false;
    }

    const std::uint32_t lookupType = bits.Read(4);
    if (lookupType > 2) {
        return false;
    }
    book.valueMapping = lookupType != 0;
    if (book.valueMapping) {
        bits.Skip(32 + 32);  // minimum value and delta value
        const unsigned valueBits = bits.Read(4) + 1;
        bits.Skip(1);  // sequence flag
        std::uint64_t values = std::uint64_t{book.entries} * book.dimensions;
        if (lookupType == 1) {
            values = Lookup1Values(book.entries, book.dimensions);
            // stb_vorbis finds this count in floating point, possibly one too
            // high before it corrects itself, and converts (count + 1) to the
            // power of the dimensions to int: that must not overflow.
            if (PowerUpTo(values + 2, book.dimensions, INT_MAX) > INT_MAX) {
                return false;
            }
        }
        bits.Skip(values * valueBits);  // the multiplicands
    }
    return !bits.Overrun();
}

// Floor type 1, the one stb_vorbis decodes (type 0 is refused).
bool ReadFloor(BitReader& bits, const Setup& setup) {
    if (bits.Read(16) != 1) {
        return false;
    }
    const unsigned partitions = bits.Read(5);
    std::array<unsigned, 31> partitionClass{};
    int maximumClass = -1;
    for (unsigned i = 0; i < partitions; ++i) {
        partitionClass[i] = bits.Read(4);
        maximumClass = std::max(maximumClass, static_cast<int>(partitionClass[i]));
    }
    std::array<unsigned, 16> classDimensions{};
    for (int i = 0; i <= maximumClass; ++i) {
        classDimensions[static_cast<std::size_t>(i)] = bits.Read(3) + 1;
        const unsigned subclasses = bits.Read(2);
        if (subclasses != 0 && bits.Read(8) >= setup.codebookCount) {  // the master book
            return false;
        }
        for (unsigned j = 0; j < (1u << subclasses); ++j) {
            const std::uint32_t book = bits.Read(8);  // the book's number plus one; 0 for none
            if (book > setup.codebookCount) {
                return false;
            }
        }
    }
    bits.Skip(2);  // multiplier
    const unsigned rangeBits = bits.Read(4);
    // The X list: 0, the range's end, then the partitions' points; at most
    // 65 of them, all different.
    std::size_t values = 2;
    for (unsigned i = 0; i < partitions; ++i) {
        values += classDimensions[partitionClass[i]];
    }
    constexpr std::size_t kMaxFloorValues = 65;
    if (values > kMaxFloorValues) {
        return false;
    }
    std::array<std::uint32_t, kMaxFloorValues> x{0, 1u << rangeBits};
    for (std::size_t i = 2; i < values; ++i) {
        x[i] = bits.Read(rangeBits);
    }
    std::sort(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(values));
    if (std::adjacent_find(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(values)) !=
        x.begin() + static_cast<std::ptrdiff_t>(values)) {
        return false;
    }
    return !bits.Overrun();
}

// Residue types 0 to 2.
bool ReadResidue(BitReader& bits, const Setup& setup) {
    const std::uint32_t type = bits.Read(16);
    if (type > 2) {
        return false;
    }
    const std::uint32_t begin = bits.Read(24);
    const std::uint32_t end = bits.Read(24);
    const std::uint32_t partitionSize = bits.Read(24) + 1;
    const unsigned classifications = bits.Read(6) + 1;
    const std::uint32_t classbook = bits.Read(8);
    if (end < begin || classbook >= setup.codebookCount) {
        return false;
    }
    // Each classbook entry spells `dimensions` classifications as digits of
    // base `classifications`: an entry past what those digits can spell is
    // not a set of classifications.
    const Codebook& phrases = setup.codebooks[classbook];
    if (PowerUpTo(classifications, phrases.dimensions, phrases.entries) < phrases.entries) {
        return false;
    }
    std::array<unsigned, 64> cascade{};
    for (unsigned i = 0; i < classifications; ++i) {
        const unsigned lowBits = bits.Read(3);
        const unsigned highBits = bits.Read(1) != 0 ? bits.Read(5) : 0;
        cascade[i] = highBits * 8 + lowBits;
    }
    for (unsigned i = 0; i < classifications; ++i) {
        for (unsigned stage = 0; stage < 8; ++stage) {
            if ((cascade[i] >> stage & 1) == 0) {
                continue;
            }
            // A book that decodes vectors: it needs a value mapping. For type
            // 2 its vectors must tile a partition: stb_vorbis clamps a vector
            // that runs past the channels' interleaved end to a length that
            // can pass the vector's own, and reads past the book's values.
            const std::uint32_t book = bits.Read(8);
            if (book >= setup.codebookCount || !setup.codebooks[book].valueMapping ||
                (type == 2 && partitionSize % setup.codebooks[book].dimensions != 0)) {
                return false;
            }
        }
    }
    return !bits.Overrun();
}

// Mapping type 0.
bool ReadMapping(BitReader& bits, const Setup& setup) {
    if (bits.Read(16) != 0) {
        return false;
    }
    const unsigned submaps = bits.Read(1) != 0 ? bits.Read(4) + 1 : 1;
    if (bits.Read(1) != 0) {
        const unsigned couplingSteps = bits.Read(8) + 1;
        const unsigned channelBits = ILog(setup.channels - 1);
        for (unsigned i = 0; i < couplingSteps; ++i) {
            const std::uint32_t magnitude = bits.Read(channelBits);
            const std::uint32_t angle = bits.Read(channelBits);
            if (magnitude == angle || magnitude >= setup.channels || angle >= setup.channels) {
                return false;
            }
        }
    }
    if (bits.Read(2) != 0) {  // reserved
        return false;
    }
    if (submaps > 1) {
        for (unsigned i = 0; i < setup.channels; ++i) {
            if (bits.Read(4) >= submaps) {  // the channel's submap
                return false;
            }
        }
    }
    for (unsigned i = 0; i < submaps; ++i) {
        bits.Skip(8);  // unused time configuration
        const std::uint32_t floor = bits.Read(8);
        const std::uint32_t residue = bits.Read(8);
        if (floor >= setup.floorCount || residue >= setup.residueCount) {
            return false;
        }
    }
    return !bits.Overrun();
}

bool SetupSound(const Packet& packet, unsigned channels) {
    if (!HeaderStarts(packet, 5)) {
        return false;
    }
    BitReader bits(packet.data() + 7, packet.size() - 7);
    Setup setup;
    setup.channels = channels;
    setup.codebookCount = bits.Read(8) + 1;
    for (unsigned i = 0; i < setup.codebookCount; ++i) {
        if (!ReadCodebook(bits, setup, setup.codebooks[i])) {
            return false;
        }
    }
    const unsigned timeCount = bits.Read(6) + 1;  // placeholders, all zero
    for (unsigned i = 0; i < timeCount; ++i) {
        if (bits.Read(16) != 0) {
            return false;
        }
    }
    setup.floorCount = bits.Read(6) + 1;
    for (unsigned i = 0; i < setup.floorCount; ++i) {
        if (!ReadFloor(bits, setup)) {
            return false;
        }
    }
    setup.residueCount = bits.Read(6) + 1;
    for (unsigned i = 0; i < setup.residueCount; ++i) {
        if (!ReadResidue(bits, setup)) {
            return false;
        }
    }
    setup.mappingCount = bits.Read(6) + 1;
    for (unsigned i = 0; i < setup.mappingCount; ++i) {
        if (!ReadMapping(bits, setup)) {
            return false;
        }
    }
    const unsigned modeCount = bits.Read(6) + 1;
    for (unsigned i = 0; i < modeCount; ++i) {
        bits.Skip(1);  // block flag
        const std::uint32_t windowType = bits.Read(16);
        const std::uint32_t transformType = bits.Read(16);
        if (windowType != 0 || transformType != 0 || bits.Read(8) >= setup.mappingCount) {
            return false;
        }
    }
    return bits.Read(1) == 1 && !bits.Overrun();  // the framing bit
}

}  // namespace

bool StreamEndSound(const unsigned char* data, std::size_t size) {
    static constexpr unsigned char kCapture[] = {'O', 'g', 'g', 'S'};
    const unsigned char* const end = data + size;
    auto nextPage = [&](const unsigned char* from) {
        return std::search(from, end, std::begin(kCapture), std::end(kCapture));
    };
    for (const unsigned char* page = nextPage(data); page != end; page = nextPage(page + 1)) {
        if (static_cast<std::size_t>(end - page) < kPageHeaderBytes || (page[5] & kLastPage) == 0) {
            continue;
        }
        const std::size_t segments = page[26];
        const unsigned char* lacing = page + kPageHeaderBytes;
        if (static_cast<std::size_t>(end - lacing) < segments) {
            return true;  // the decoder stops at the cut lacing values
        }
        if (segments > 0 && lacing[segments - 1] == 255) {
            return false;
        }
        std::size_t bodyBytes = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            bodyBytes += lacing[i];
        }
        const std::size_t left = static_cast<std::size_t>(end - lacing) - segments;
        return left <= bodyBytes || nextPage(lacing + segments + bodyBytes) == end;
    }
    return true;
}

bool HeadersSound(const unsigned char* data, std::size_t size, std::size_t* headerBytes) {
    std::array<Packet, 3> packets;
    try {
        if (!GatherHeaderPackets(data, size, packets)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;  // the packets' bytes, at most the image's, did not fit
    }
    unsigned channels = 0;
    if (!IdentificationSound(packets[0], channels) || !CommentSound(packets[1]) || !SetupSound(packets[2], channels)) {
        return false;
    }
    if (headerBytes != nullptr) {
        *headerBytes = packets[0].size() + packets[1].size() + packets[2].size();
    }
    return true;
}

}  // namespace audio_vorbis
