// Slz1.cpp: SLZ1 framing over the platform's LZNT1 service.
#include "core/Slz1.h"

#include "core/Lznt1.h"
#include "platform/Compression.h"

#include <limits>
#include <new>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "SLZ1";

}  // namespace

// The form is "SLZ1", then the input size as a 32-bit value, then the stream size as a 32-bit
// value, then the LZNT1 stream. Inputs below the minimum or beyond 32 bits are refused.
bool CompressSlz1(ByteSpan bytes, ByteVector& form) {
    const std::size_t size = bytes.size();
    if (size < kSlz1MinimumInput || size > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    ByteVector stream;
    if (!platform::CompressLznt1(bytes, stream) || stream.empty() ||
        kSlz1HeaderSize + stream.size() >= size) {
        return false;
    }
    form.clear();
    form.reserve(kSlz1HeaderSize + stream.size());
    PutBytes(form, AsBytes(kMagic));
    PutU32(form, static_cast<std::uint32_t>(size));
    PutU32(form, static_cast<std::uint32_t>(stream.size()));
    PutBytes(form, stream);
    return true;
}

bool IsSlz1Form(ByteSpan stored) {
    if (stored.size() < kSlz1HeaderSize || AsText(stored.first(4)) != kMagic) {
        return false;
    }
    const std::uint32_t size = LoadU32(stored.data() + 4);
    const std::uint32_t streamSize = LoadU32(stored.data() + 8);
    // Both sizes must be nonzero, and the header plus the stream size must equal the stored length
    // exactly, so truncated or trailing bytes make it not SLZ1.
    return size != 0 && streamSize != 0 && kSlz1HeaderSize + streamSize == stored.size();
}

Slz1Decode DecodeSlz1(ByteSpan stored, ByteVector& decoded, std::string* error) {
    decoded.clear();
    if (!IsSlz1Form(stored)) {
        // NotSlz1 lets the caller treat the bytes as plain data. Failed is returned only for input
        // that has the SLZ1 shape.
        return Slz1Decode::NotSlz1;
    }
    auto fail = [&](const std::string& why) {
        decoded.clear();
        if (error) {
            *error = why;
        }
        return Slz1Decode::Failed;
    };
    const std::uint32_t size = LoadU32(stored.data() + 4);
    const ByteSpan stream = stored.subspan(kSlz1HeaderSize);
    const std::optional<std::uint64_t> most = Lznt1DecodedSizeBound(stream);
    if (!most) {
        return fail("SLZ1: the compressed stream is damaged");
    }
    // A stated size larger than the stream could produce is rejected before resize allocates that
    // much memory.
    if (size > *most) {
        return fail("SLZ1: states " + std::to_string(size) + " bytes, but its stream holds at most " +
                    std::to_string(*most));
    }
    try {
        decoded.resize(size);
    } catch (const std::bad_alloc&) {
        return fail("SLZ1: no memory for " + std::to_string(size) + " bytes");
    }
    std::size_t decodedSize = 0;
    std::string why;
    if (!platform::DecompressLznt1(stream, decoded, decodedSize, &why)) {
        return fail("SLZ1: " + why);
    }
    // The stream must fill the stated size exactly; a shorter decode also counts as a failure.
    if (decodedSize != size) {
        return fail("SLZ1: decoded " + std::to_string(decodedSize) + " bytes instead of " +
                    std::to_string(size));
    }
    return Slz1Decode::Decoded;
}
