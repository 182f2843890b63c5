// The check of an Ogg Vorbis stream's three header packets (VorbisHeaderCheck)
// over real streams, which pass, and over streams broken in one field each,
// which are refused: the Ogg pages and the identification and comment
// headers of a libsndfile clip edited in place, and the setup header of a
// small stream written field by field here, whose fields a case changes by
// name.
#include "audio/VorbisHeaderCheck.h"
#include "audio/VorbisSetupCheck.h"

#include "AudioFixtures.h"
#include "OggImages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>

using audio_fixtures::Container;

namespace {

// Whether the image's first `size` bytes (all by default) start with sound
// headers. The bytes past `size` stay readable, so that a check reading past
// the end it was given would find the stream whole.
bool Sound(const std::string& image, std::size_t size = std::string::npos) {
    return audio_vorbis::HeadersSound(reinterpret_cast<const unsigned char*>(image.data()),
                                      std::min(size, image.size()));
}

bool TrialOpens(const std::string& image) {
    return audio_vorbis::SetupFits(reinterpret_cast<const unsigned char*>(image.data()), image.size());
}

// Where each byte of packet `packet` lies in an Ogg image, following the
// lacing values across pages.
std::vector<std::size_t> PacketOffsets(const std::string& image, int packet) {
    std::vector<std::size_t> offsets;
    int current = 0;
    for (const ogg_images::Page& page : ogg_images::Pages(image)) {
        const std::size_t segments = static_cast<unsigned char>(image[page.offset + 26]);
        std::size_t body = page.offset + 27 + segments;
        for (std::size_t i = 0; i < segments && current <= packet; ++i) {
            const std::size_t lacing = static_cast<unsigned char>(image[page.offset + 27 + i]);
            for (std::size_t j = 0; current == packet && j < lacing; ++j) {
                offsets.push_back(body + j);
            }
            body += lacing;
            current += lacing < 255 ? 1 : 0;
        }
    }
    return offsets;
}

std::uint32_t Le32(const std::string& image, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(image[offset + i])} << (8 * i);
    }
    return value;
}

// [SECTION] Real streams and their pages, identification and comment header --

TEST(VorbisHeaderCheck, RealStreamsPass) {
    testing_support::TempFolder folder;
    // Six channels at 22.05 kHz only: libvorbisenc leaks its setup for six
    // channels at 44.1 and 48 kHz, which the sanitizer build reports.
    const struct {
        int rate;
        int channels;
    } clips[] = {{8000, 1}, {8000, 2}, {22050, 1}, {22050, 2}, {22050, 6},
                 {44100, 1}, {44100, 2}, {48000, 1}, {48000, 2}};
    for (const auto& clip : clips) {
        SCOPED_TRACE(std::to_string(clip.rate) + " Hz, " + std::to_string(clip.channels) + " channels");
        const std::string image =
            audio_fixtures::EncodeTone(folder, Container::OggVorbis, clip.rate, clip.channels, 4410);
        ASSERT_FALSE(image.empty());
        EXPECT_TRUE(Sound(image));
        EXPECT_TRUE(Sound(image.substr(0, ogg_images::AudioStart(image)))) << "the headers alone";
    }
}

TEST(VorbisHeaderCheck, BrokenPagesAndHeadersAreRefused) {
    testing_support::TempFolder folder;
    const std::string ogg = audio_fixtures::EncodeTone(folder, Container::OggVorbis, 44100, 2, 4410);
    const std::vector<ogg_images::Page> pages = ogg_images::Pages(ogg);
    ASSERT_GE(pages.size(), 3u);
    ASSERT_TRUE(Sound(ogg));
    const std::vector<std::size_t> packets[] = {PacketOffsets(ogg, 0), PacketOffsets(ogg, 1), PacketOffsets(ogg, 2)};
    ASSERT_EQ(packets[0].size(), 30u);
    auto at = [&](int packet, std::size_t index) { return packets[packet].at(index); };
    const std::uint32_t commentSize = static_cast<std::uint32_t>(packets[1].size());
    const std::size_t vendorLength = at(1, 7);
    const std::size_t commentCount = at(1, 11 + Le32(ogg, vendorLength));
    ASSERT_EQ(Le32(ogg, commentCount), 1u) << "libsndfile names itself in one comment";
    const std::size_t firstCommentLength = commentCount + 4;
    // The image with the byte at `offset` set to `value`.
    auto poke = [&](std::size_t offset, unsigned value) {
        std::string image = ogg;
        image[offset] = static_cast<char>(value);
        return image;
    };
    auto set32 = [](std::string image, std::size_t offset, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            image[offset + i] = static_cast<char>(value >> (8 * i));
        }
        return image;
    };
    auto poke32 = [&](std::size_t offset, std::uint32_t value) { return set32(ogg, offset, value); };
    const std::size_t second = pages[1].offset;
    std::string foreignPage = ogg.substr(0, pages[0].size);  // another stream's first page
    foreignPage[14] = static_cast<char>(foreignPage[14] ^ 0x5A);
    std::string interleaved = ogg;
    interleaved.insert(second, foreignPage);

    const struct {
        const char* name;
        std::string image;
        std::size_t size = std::string::npos;  // where the image is cut
    } cases[] = {
        {"cut in the first page's header", ogg, 20},
        {"cut in the first page's lacing values", ogg, 27},
        {"cut in the identification header", ogg, at(0, 15)},
        {"cut in the comment header", ogg, at(1, commentSize / 2)},
        {"cut in the setup header", ogg, at(2, packets[2].size() / 2)},
        {"cut in the second page's lacing values", ogg, second + 30},
        {"cut before the setup header's last page ends", ogg, ogg_images::AudioStart(ogg) - 1},
        {"first page not the stream's first", poke(5, 0)},
        {"first page continues a packet", poke(5, 0x03)},
        {"first page ends the stream", poke(5, 0x06)},
        {"first page of two segments", poke(26, 2)},
        {"second page continues a packet", poke(second + 5, 0x01)},
        {"second page of another stream", poke(second + 14, static_cast<unsigned char>(ogg[second + 14]) ^ 0x5A)},
        {"another stream's first page among the headers", interleaved},
        {"page version 1", poke(second + 4, 1)},
        {"identification header of another type", poke(at(0, 0), 3)},
        {"identification header not vorbis", poke(at(0, 1), 'V')},
        {"Vorbis version 1", poke(at(0, 7), 1)},
        {"no channels", poke(at(0, 11), 0)},
        {"no sample rate", poke32(at(0, 12), 0)},
        {"short blocks of 32 samples", poke(at(0, 28), 0xB5)},
        {"long blocks of 16384 samples", poke(at(0, 28), 0xE8)},
        {"short blocks longer than long ones", poke(at(0, 28), 0x8B)},
        {"identification framing bit clear", poke(at(0, 29), 0)},
        {"comment header of another type", poke(at(1, 0), 1)},
        {"vendor length past the packet", poke32(vendorLength, commentSize)},
        {"vendor length of 2^32-1", poke32(vendorLength, 0xFFFFFFFF)},
        {"comment length past the packet", poke32(firstCommentLength, commentSize)},
        {"comment count past what the packet holds", poke32(commentCount, commentSize / 4)},
        {"comment count cut by the packet's end", poke32(vendorLength, commentSize - 11 - 2)},  // 2 bytes left
        {"second comment's length cut by the packet's end",
         set32(poke32(commentCount, 2), firstCommentLength,
               static_cast<std::uint32_t>(commentSize - (firstCommentLength - at(1, 0)) - 4 - 2))},
        {"comment count of 2^30", poke32(commentCount, 1u << 30)},
        {"comment framing bit clear", poke(at(1, commentSize - 1), 0)},
        {"setup header of another type", poke(at(2, 0), 1)},
        {"first codebook's sync broken", poke(at(2, 8), 0x41)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Sound(ogg_images::WithPageCrcs(c.image), c.size));
    }
}

// The first page flagged last must end with a whole packet and be the last
// page: stb_vorbis cuts that packet's frame at the page's granule position,
// and decodes whatever comes after it with the cut frame's overlap.
TEST(VorbisHeaderCheck, StreamEndsAtItsLastPage) {
    testing_support::TempFolder folder;
    const std::string ogg = audio_fixtures::EncodeTone(folder, Container::OggVorbis, 44100, 2, 3 * 44100);
    const std::vector<ogg_images::Page> pages = ogg_images::Pages(ogg);
    ASSERT_GE(pages.size(), 4u);
    const ogg_images::Page& last = pages.back();
    ASSERT_NE(ogg[last.offset + 5] & 0x04, 0) << "libsndfile flags its last page";
    const std::size_t audioPage = pages[2].offset;
    ASSERT_EQ(ogg_images::AudioStart(ogg), audioPage);
    std::string unfinished = ogg;  // its last lacing value says the packet goes on
    unfinished[last.offset + 27 + static_cast<unsigned char>(ogg[last.offset + 26]) - 1] = '\xFF';
    std::string earlyEnd = ogg;
    earlyEnd[audioPage + 5] = static_cast<char>(earlyEnd[audioPage + 5] | 0x04);
    const struct {
        const char* name;
        std::string image;
        bool sound;
    } cases[] = {
        {"as written", ogg, true},
        {"followed by a tag", ogg + "TAG" + std::string(125, ' '), true},
        {"cut before its last page", ogg.substr(0, last.offset + 10), true},
        {"its last packet unfinished", unfinished, false},
        {"a page after its last", ogg + ogg.substr(last.offset), false},
        {"another stream chained after it", ogg + ogg, false},
        {"an audio page before the last flagged last", earlyEnd, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = ogg_images::WithPageCrcs(c.image);
        EXPECT_EQ(audio_vorbis::StreamEndSound(reinterpret_cast<const unsigned char*>(image.data()), image.size()),
                  c.sound);
        EXPECT_EQ(TrialOpens(image), c.sound);
    }
}

// [SECTION] The setup header, field by field ----------------------------------

// One field of a setup header: its value and width in bits.
struct Field {
    std::string name;
    std::uint32_t value;
    unsigned bits;
};
using Fields = std::vector<Field>;

// A small setup header that decodes, for three channels: a scalar book with
// two entries (the floor's and the residue's classifications), a vector book
// of two dimensions and four entries with lookup type 1 (the residue's), an
// ordered book nothing uses; one floor, residue, mapping and mode.
Fields SmallSetup() {
    Fields fields;
    auto add = [&](std::string name, std::uint32_t value, unsigned bits) { fields.push_back({name, value, bits}); };
    add("codebook count", 3 - 1, 8);
    auto book = [&](const std::string& name, std::uint32_t dimensions, std::uint32_t entries) {
        add(name + " sync", 0x564342, 24);
        add(name + " dimensions", dimensions, 16);
        add(name + " entries", entries, 24);
    };
    book("scalar", 1, 2);
    add("scalar ordered", 0, 1);
    add("scalar sparse", 0, 1);
    add("scalar length 0", 1 - 1, 5);
    add("scalar length 1", 1 - 1, 5);
    add("scalar lookup", 0, 4);
    book("vector", 2, 4);
    add("vector ordered", 0, 1);
    add("vector sparse", 0, 1);
    for (int i = 0; i < 4; ++i) {
        add("vector length " + std::to_string(i), 2 - 1, 5);
    }
    add("vector lookup", 1, 4);
    add("vector minimum", 0, 32);
    add("vector delta", 0x60100000, 32);  // 1.0: mantissa 2^20, exponent 788 - 20
    add("vector value bits", 1 - 1, 4);
    add("vector sequence", 0, 1);
    add("vector multiplicand 0", 0, 1);  // two values: 2^2 = 4 entries
    add("vector multiplicand 1", 1, 1);
    book("ordered", 1, 2);
    add("ordered ordered", 1, 1);
    add("ordered first length", 1 - 1, 5);
    add("ordered run", 2, 2);  // both entries of length 1; ilog(2) bits
    add("ordered lookup", 0, 4);

    add("time count", 1 - 1, 6);
    add("time 0", 0, 16);

    add("floor count", 1 - 1, 6);
    add("floor type", 1, 16);
    add("floor partitions", 1, 5);
    add("floor partition 0 class", 0, 4);
    add("floor class dimensions", 1 - 1, 3);
    add("floor class subclasses", 0, 2);
    add("floor subclass book", 0 + 1, 8);  // the scalar book
    add("floor multiplier", 2 - 1, 2);
    add("floor range bits", 7, 4);
    add("floor x 2", 64, 7);

    add("residue count", 1 - 1, 6);
    add("residue type", 1, 16);
    add("residue begin", 0, 24);
    add("residue end", 128, 24);
    add("residue partition size", 32 - 1, 24);
    add("residue classifications", 2 - 1, 6);
    add("residue classbook", 0, 8);
    add("residue cascade 0 low", 1, 3);  // classification 0: a book in pass 0
    add("residue cascade 0 has high", 0, 1);
    add("residue cascade 1 low", 0, 3);  // classification 1: nothing to decode
    add("residue cascade 1 has high", 0, 1);
    add("residue book", 1, 8);  // the vector book

    add("mapping count", 1 - 1, 6);
    add("mapping type", 0, 16);
    add("mapping has submaps", 0, 1);
    add("mapping has coupling", 0, 1);
    add("mapping reserved", 0, 2);
    add("mapping time", 0, 8);
    add("mapping floor", 0, 8);
    add("mapping residue", 0, 8);

    add("mode count", 1 - 1, 6);
    add("mode block flag", 0, 1);
    add("mode window", 0, 16);
    add("mode transform", 0, 16);
    add("mode mapping", 0, 8);
    add("framing", 1, 1);
    return fields;
}

Fields::iterator Find(Fields& fields, const std::string& name) {
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    EXPECT_NE(field, fields.end()) << name;
    return field;
}

void Set(Fields& fields, const std::string& name, std::uint32_t value, std::optional<unsigned> bits = {}) {
    const auto field = Find(fields, name);
    field->value = value;
    field->bits = bits.value_or(field->bits);
}

void InsertAfter(Fields& fields, const std::string& name, const Fields& inserted) {
    fields.insert(Find(fields, name) + 1, inserted.begin(), inserted.end());
}

void Remove(Fields& fields, const std::string& name) {
    fields.erase(Find(fields, name));
}

// The floor's points: `partitions` partitions of a class of `dimensions`,
// at distinct X values from 1 on.
void FloorPoints(Fields& fields, unsigned partitions, unsigned dimensions) {
    Set(fields, "floor partitions", partitions);
    Set(fields, "floor class dimensions", dimensions - 1);
    Remove(fields, "floor x 2");
    Fields classes;
    Fields points;
    for (unsigned i = 0; i < partitions; ++i) {
        classes.push_back({"floor partition class", 0, 4});
        for (unsigned j = 0; j < dimensions; ++j) {
            points.push_back({"floor x", static_cast<std::uint32_t>(points.size() + 1), 7});
        }
    }
    Remove(fields, "floor partition 0 class");
    InsertAfter(fields, "floor partitions", classes);
    InsertAfter(fields, "floor range bits", points);
}

// The ordered book with a lookup of type 1 of `dimensions` dimensions.
void OrderedBookWithLookup1(Fields& fields, std::uint32_t dimensions) {
    Set(fields, "ordered dimensions", dimensions);
    Set(fields, "ordered lookup", 1);
    InsertAfter(fields, "ordered lookup",
                {{"minimum", 0, 32}, {"delta", 0, 32}, {"value bits", 0, 4}, {"sequence", 0, 1}, {"value", 0, 1}});
}

// The ordered book made one run of `entries` codewords of length 16 (a tree
// of up to 2^16), each of `dimensions` dimensions.
void LongOrderedBook(Fields& fields, std::uint32_t entries, std::uint32_t dimensions = 1) {
    Set(fields, "ordered first length", 16 - 1);
    Set(fields, "ordered dimensions", dimensions);
    Set(fields, "ordered entries", entries);
    Set(fields, "ordered run", entries, static_cast<unsigned>(std::bit_width(entries)));  // ilog(entries) bits
}

// Packs the fields least significant bit first, as Vorbis does.
std::string Pack(const Fields& fields) {
    std::string bytes;
    std::size_t bit = 0;
    for (const Field& field : fields) {
        for (unsigned i = 0; i < field.bits; ++i, ++bit) {
            if (bit % 8 == 0) {
                bytes.push_back('\0');
            }
            if ((field.value >> i) & 1) {
                bytes.back() = static_cast<char>(bytes.back() | (1 << (bit % 8)));
            }
        }
    }
    return bytes;
}

// An Ogg Vorbis stream of three channels at 44.1 kHz holding just the three
// headers: the identification header on the first page, the comment and
// setup headers on the second.
std::string StreamWithSetup(const Fields& setup) {
    std::string identification("\x01vorbis", 7);
    identification += std::string("\0\0\0\0\x03\x44\xAC\0\0", 9);  // version 0, 3 channels, 44100 Hz
    identification += std::string(12, '\0');                              // bit rates
    identification += "\xB8\x01";                                          // blocks of 256 and 2048, framing
    const std::string comment("\x03vorbis\x04\0\0\0test\0\0\0\0\x01", 20);
    const std::string setupPacket = std::string("\x05vorbis") + Pack(setup);

    auto page = [](unsigned char flags, std::uint32_t sequence, const std::vector<std::string>& packets) {
        std::string lacing;
        std::string body;
        for (const std::string& packet : packets) {
            lacing.append(packet.size() / 255, '\xFF');
            lacing.push_back(static_cast<char>(packet.size() % 255));
            body += packet;
        }
        EXPECT_LE(lacing.size(), 255u);
        std::string header("OggS\0", 5);
        header.push_back(static_cast<char>(flags));
        header.append(8, '\0');                 // granule position
        header.append("\x51\x0E\x1A\x10", 4);  // serial number
        header.push_back(static_cast<char>(sequence));
        header.append(3, '\0');
        header.append(4, '\0');  // checksum, filled in below
        header.push_back(static_cast<char>(lacing.size()));
        return header + lacing + body;
    };
    return ogg_images::WithPageCrcs(page(0x02, 0, {identification}) + page(0x00, 1, {comment, setupPacket}));
}

struct SetupCase {
    const char* name;
    std::function<void(Fields&)> edit;
    bool sound;
};

void PrintTo(const SetupCase& c, std::ostream* out) {
    *out << c.name;
}

class VorbisSetupFieldTest : public ::testing::TestWithParam<SetupCase> {};

// A setup header sound but for one field is refused; a sound one, at a limit
// or not, also opens in the decoder.
TEST_P(VorbisSetupFieldTest, OnlySoundSetupsPass) {
    Fields fields = SmallSetup();
    GetParam().edit(fields);
    const std::string image = StreamWithSetup(fields);
    EXPECT_EQ(Sound(image), GetParam().sound);
    if (GetParam().sound) {
        EXPECT_TRUE(TrialOpens(image));
    }
}

const SetupCase kSetupCases[] = {
    {"AsWritten", [](Fields&) {}, true},
    {"CutBeforeItsModes", [](Fields& f) { f.erase(Find(f, "mode count"), f.end()); }, false},
    {"FramingBitClear", [](Fields& f) { Set(f, "framing", 0); }, false},
    // Codebooks.
    {"BookSyncBroken", [](Fields& f) { Set(f, "vector sync", 0x564343); }, false},
    {"BookWithoutDimensions", [](Fields& f) { Set(f, "ordered dimensions", 0); }, false},
    {"BookWithoutEntries", [](Fields& f) { Set(f, "ordered entries", 0, 24); Remove(f, "ordered run"); }, false},
    {"OrderedRunPastTheEntries", [](Fields& f) { Set(f, "ordered run", 3); }, false},
    {"OrderedBookOf16MEntries",
     [](Fields& f) {
         Set(f, "ordered entries", 0xFFFFFF);
         Set(f, "ordered run", 0xFFFFFF, 24);
     },
     false},
    {"OrderedBookAtTheEntryLimit",
     [](Fields& f) { LongOrderedBook(f, audio_vorbis::kMaxCodebookEntries); },
     true},
    {"OrderedBookPastTheEntryLimit",
     [](Fields& f) { LongOrderedBook(f, audio_vorbis::kMaxCodebookEntries + 1); },
     false},
    {"EntriesTimesDimensionsAtTheLimit",
     [](Fields& f) { LongOrderedBook(f, audio_vorbis::kMaxCodebookEntries - 10, 16); },
     true},
    {"EntriesTimesDimensionsPastTheLimit",
     [](Fields& f) { LongOrderedBook(f, audio_vorbis::kMaxCodebookEntries - 10, 17); },
     false},
    {"LookupType3",  // shaped as type 2: a value for each entry's each dimension
     [](Fields& f) {
         Set(f, "vector lookup", 3);
         InsertAfter(f, "vector multiplicand 1", Fields(6, {"value", 0, 1}));
     },
     false},
    {"LookupType2",
     [](Fields& f) {
         Set(f, "vector lookup", 2);
         InsertAfter(f, "vector multiplicand 1", Fields(6, {"value", 0, 1}));
     },
     true},
    // stb_vorbis searches books of up to eight entries under a mask of
    // 1 << length.
    {"ShortBookWithA30BitCodeword", [](Fields& f) { Set(f, "scalar length 0", 30 - 1); }, true},
    {"ShortBookWithA31BitCodeword", [](Fields& f) { Set(f, "scalar length 0", 31 - 1); }, false},
    {"NineEntryBookWith31BitCodewords",  // one of 1 bit, eight of 31
     [](Fields& f) {
         Set(f, "ordered entries", 9);
         Set(f, "ordered run", 1, 4);
         Fields runs(29, {"run", 0, 4});  // lengths 2 to 30
         runs.push_back({"run", 8, 4});
         InsertAfter(f, "ordered run", runs);
     },
     true},
    {"OrderedLengthsPast32",  // one entry of length 32, the next of 33
     [](Fields& f) {
         Set(f, "ordered first length", 32 - 1);
         Set(f, "ordered run", 1);
         InsertAfter(f, "ordered run", {{"run", 1, 1}});
     },
     false},
    {"MultiplicandsCut", [](Fields& f) { Remove(f, "vector multiplicand 1"); }, false},
    // One value over 19 dimensions: (1 + 2)^19 fits an int, (1 + 2)^20 does not
    // (stb_vorbis' estimate of the value count may be one too high).
    {"Lookup1Of19Dimensions", [](Fields& f) { OrderedBookWithLookup1(f, 19); }, true},
    {"Lookup1Of20Dimensions", [](Fields& f) { OrderedBookWithLookup1(f, 20); }, false},
    {"TimeValueNonzero", [](Fields& f) { Set(f, "time 0", 1); }, false},
    // Floors.
    {"FloorType0", [](Fields& f) { Set(f, "floor type", 0); }, false},
    {"FloorSubclassBookPastTheBooks", [](Fields& f) { Set(f, "floor subclass book", 3 + 1); }, false},
    {"FloorSubclassBookTheLast", [](Fields& f) { Set(f, "floor subclass book", 2 + 1); }, true},
    {"FloorMasterBookPastTheBooks",
     [](Fields& f) {
         Set(f, "floor class subclasses", 1);
         InsertAfter(f, "floor class subclasses", {{"floor master book", 3, 8}});
         InsertAfter(f, "floor subclass book", {{"floor subclass book 1", 0, 8}});
     },
     false},
    {"FloorXRepeated", [](Fields& f) { Set(f, "floor x 2", 0); }, false},
    {"Floor65Points", [](Fields& f) { FloorPoints(f, 9, 7); }, true},
    {"Floor66Points", [](Fields& f) { FloorPoints(f, 8, 8); }, false},
    // Residues.
    {"ResidueType3", [](Fields& f) { Set(f, "residue type", 3); }, false},
    {"ResidueEndBeforeBegin", [](Fields& f) { Set(f, "residue begin", 129); }, false},
    {"ResidueClassbookPastTheBooks", [](Fields& f) { Set(f, "residue classbook", 3); }, false},
    {"ClassbookEntriesPastItsClassifications",  // 2 entries, 1 classification of 1 dimension
     [](Fields& f) {
         Set(f, "residue classifications", 0);
         f.erase(Find(f, "residue cascade 1 low"), Find(f, "residue cascade 1 has high") + 1);
     },
     false},
    {"ResidueBookPastTheBooks", [](Fields& f) { Set(f, "residue book", 3); }, false},
    {"ResidueBookWithoutValues", [](Fields& f) { Set(f, "residue book", 0); }, false},
    // stb_vorbis reads past a type 2 book's values when its vectors overrun
    // the partitions; types 0 and 1 stop at the partition's end.
    {"Type1PartitionsOfOddSize", [](Fields& f) { Set(f, "residue partition size", 31 - 1); }, true},
    {"Type2PartitionsOfOddSize",
     [](Fields& f) {
         Set(f, "residue type", 2);
         Set(f, "residue partition size", 31 - 1);
     },
     false},
    {"Type2PartitionsOfEvenSize", [](Fields& f) { Set(f, "residue type", 2); }, true},
    // Mappings, with three channels: a coupling's channels take 2 bits.
    {"MappingType1", [](Fields& f) { Set(f, "mapping type", 1); }, false},
    {"CouplingOfChannels0And2",
     [](Fields& f) {
         Set(f, "mapping has coupling", 1);
         InsertAfter(f, "mapping has coupling", {{"steps", 0, 8}, {"magnitude", 0, 2}, {"angle", 2, 2}});
     },
     true},
    {"CouplingOfAChannelWithItself",
     [](Fields& f) {
         Set(f, "mapping has coupling", 1);
         InsertAfter(f, "mapping has coupling", {{"steps", 0, 8}, {"magnitude", 1, 2}, {"angle", 1, 2}});
     },
     false},
    {"CouplingOfAFourthChannel",
     [](Fields& f) {
         Set(f, "mapping has coupling", 1);
         InsertAfter(f, "mapping has coupling", {{"steps", 0, 8}, {"magnitude", 0, 2}, {"angle", 3, 2}});
     },
     false},
    {"MappingReservedSet", [](Fields& f) { Set(f, "mapping reserved", 1); }, false},
    {"ChannelOfAThirdSubmap",
     [](Fields& f) {
         Set(f, "mapping has submaps", 1);
         InsertAfter(f, "mapping has submaps", {{"submaps", 2 - 1, 4}});
         InsertAfter(f, "mapping reserved", {{"mux 0", 0, 4}, {"mux 1", 1, 4}, {"mux 2", 2, 4}});
         InsertAfter(f, "mapping residue", {{"time 1", 0, 8}, {"floor 1", 0, 8}, {"residue 1", 0, 8}});
     },
     false},
    {"MappingFloorPastTheFloors", [](Fields& f) { Set(f, "mapping floor", 1); }, false},
    {"MappingResiduePastTheResidues", [](Fields& f) { Set(f, "mapping residue", 1); }, false},
    // Modes.
    {"ModeWindowType1", [](Fields& f) { Set(f, "mode window", 1); }, false},
    {"ModeTransformType1", [](Fields& f) { Set(f, "mode transform", 1); }, false},
    {"ModeMappingPastTheMappings", [](Fields& f) { Set(f, "mode mapping", 1); }, false},
};

INSTANTIATE_TEST_SUITE_P(Fields, VorbisSetupFieldTest, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
