// UTF-8 <-> UTF-16 for paths handed to Windows' wide file functions: texts of
// several scripts against the compiler's own encodings, and text that is not
// valid UTF-8 or UTF-16 refused rather than altered.
#include "core/Utf16Text.h"

#include <gtest/gtest.h>

namespace {

std::string Bytes(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

TEST(Utf16Text, PathsInSeveralScriptsRoundTrip) {
    struct Case {
        std::u8string_view utf8;
        std::u16string_view utf16;
    };
    const Case cases[] = {
        {u8"", u""},
        {u8"C:\\Users\\J\u00fcrgen\\Documents\\beat.wav", u"C:\\Users\\J\u00fcrgen\\Documents\\beat.wav"},
        {u8"Z:\\stage\\J\u00fcrgen \u03a9mega\\\u6771\u4eac\\project.json",
         u"Z:\\stage\\J\u00fcrgen \u03a9mega\\\u6771\u4eac\\project.json"},
        {u8"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b/\u0142\u00f8\u00df",
         u"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b/\u0142\u00f8\u00df"},
        // Beyond the first plane: a surrogate pair each.
        {u8"\U0001F3B5 \U00020000.wav", u"\U0001F3B5 \U00020000.wav"},
    };
    for (const Case& c : cases) {
        const std::string utf8 = Bytes(c.utf8);
        const std::optional<std::u16string> utf16 = Utf16FromUtf8(utf8);
        ASSERT_TRUE(utf16) << utf8;
        EXPECT_EQ(*utf16, c.utf16) << utf8;
        EXPECT_EQ(Utf8FromUtf16(*utf16), std::optional<std::string>(utf8)) << utf8;
    }
}

TEST(Utf16Text, TextThatIsNotUtf8IsRefused) {
    const char* const cases[] = {
        "J\xFCrgen",         // Latin-1, not UTF-8
        "\x80",              // a continuation byte alone
        "ab\xC3",            // a sequence cut short at the end
        "\xE6\x9D" "x",      // ... or by a byte that does not continue it
        "\xC0\xAF",          // '/' in an overlong form
        "\xE0\x80\xAF",      // the same in three bytes
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xFF",
    };
    for (const char* text : cases) {
        EXPECT_EQ(Utf16FromUtf8(text), std::nullopt) << testing::PrintToString(std::string(text));
    }
}

TEST(Utf16Text, LoneSurrogatesAreRefused) {
    const std::u16string cases[] = {
        {u'a', char16_t(0xD83C)},                   // a high surrogate at the end
        {char16_t(0xD83C), u'a'},                   // ... before something else
        {char16_t(0xDFB5), u'a'},                   // a low one without a high one before it
    };
    for (const std::u16string& text : cases) {
        EXPECT_EQ(Utf8FromUtf16(text), std::nullopt);
    }
}

}  // namespace
