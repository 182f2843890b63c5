// OggImages.h: the pages of an Ogg stream, for tests that damage one on
// purpose: where each page lies, where the audio begins, and the pages'
// checksums made right again after an edit, so that a decoder meets the
// damage itself rather than a bad checksum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ogg_images {

struct Page {
    std::size_t offset = 0;  // of its "OggS"
    std::size_t size = 0;    // header, segment table and body
    std::int64_t granule = 0;
};

// The whole pages of `image` in order, up to the first thing that is not one.
inline std::vector<Page> Pages(const std::string& image) {
    std::vector<Page> pages;
    std::size_t at = 0;
    while (at + 27 <= image.size() && image.compare(at, 4, "OggS") == 0) {
        const std::size_t segments = static_cast<unsigned char>(image[at + 26]);
        if (at + 27 + segments > image.size()) {
            break;
        }
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            body += static_cast<unsigned char>(image[at + 27 + i]);
        }
        Page page;
        page.offset = at;
        page.size = 27 + segments + body;
        if (at + page.size > image.size()) {
            break;
        }
        for (int i = 7; i >= 0; --i) {
            page.granule = page.granule * 256 + static_cast<unsigned char>(image[at + 6 + static_cast<std::size_t>(i)]);
        }
        pages.push_back(page);
        at += page.size;
    }
    return pages;
}

// Where the first page holding audio begins (the first with a granule
// position past 0); the image's size when there is none.
inline std::size_t AudioStart(const std::string& image) {
    for (const Page& page : Pages(image)) {
        if (page.granule > 0) {
            return page.offset;
        }
    }
    return image.size();
}

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection,
// initial value and final XOR 0, over the page with its checksum field zero.
inline std::uint32_t PageCrc(const std::string& image, const Page& page) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            }
            entries[i] = r;
        }
        return entries;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size; ++i) {
        const bool checksumField = i >= 22 && i < 26;
        const auto byte = checksumField ? 0u : static_cast<unsigned char>(image[page.offset + i]);
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// `image` with every whole page's checksum recomputed.
inline std::string WithPageCrcs(std::string image) {
    for (const Page& page : Pages(image)) {
        const std::uint32_t crc = PageCrc(image, page);
        for (std::size_t i = 0; i < 4; ++i) {
            image[page.offset + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
        }
    }
    return image;
}

}  // namespace ogg_images
