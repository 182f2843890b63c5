// Tests of the find bar's search and replace on plain text.
#include "editor/shadereditor/FindReplace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected wherever nothing can be found, for an absent find text and an empty one alike.
constexpr std::size_t npos = std::string_view::npos;

// The rows pin the search down: it starts one byte past the cursor and wraps to the start, so a
// match at the cursor comes back only after wrapping. From "aaaa" at cursor 2, nothing starting at
// 3 holds "aa", so the result wraps to 0. Results are byte offsets, as the UTF-8 row shows.
TEST(FindNextMatchTest, Table) {
    const struct {
        const char* name;
        std::string text;
        std::string find;
        std::size_t cursor;
        std::size_t expected;
    } cases[] = {
        {"next after the cursor", "ab ab ab", "ab", 0, 3},
        {"from inside an occurrence", "ab ab ab", "ab", 4, 6},
        {"wraps to the first", "ab ab ab", "ab", 6, 0},
        {"single occurrence found again", "xx ab xx", "ab", 3, 3},
        {"overlapping occurrences", "aaaa", "aa", 0, 1},
        {"overlap at the end wraps", "aaaa", "aa", 2, 0},
        {"start past the text", "ab", "ab", 5, 0},
        {"find longer than the rest", "abc", "bc", 2, 1},
        {"absent", "abc", "x", 0, npos},
        {"empty find", "abc", "", 0, npos},
        {"case-sensitive", "AB ab", "ab", 3, 3},
        {"UTF-8 bytes", "\xC3\xA9t\xC3\xA9", "\xC3\xA9", 0, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindNextMatch(c.text, c.find, c.cursor), c.expected) << c.name;
    }
}

// ReplaceAllMatches edits the string in place and returns the count. Matches are taken left to
// right without overlap, and inserted text is not searched again: "aaa" with "a" to "aa" gives six
// letters from three replacements, while "aaa" with "aa" to "b" replaces once and keeps the last
// "a".
TEST(ReplaceAllMatchesTest, Table) {
    const struct {
        const char* name;
        std::string text;
        std::string find;
        std::string replacement;
        std::string expected;
        int count;
    } cases[] = {
        {"replacement holds the find text", "aaa", "a", "aa", "aaaaaa", 3},
        {"shrinks", "xaxbxc", "x", "", "abc", 3},
        {"non-overlapping, left to right", "aaaa", "aa", "b", "bb", 2},
        {"odd overlap leaves the rest", "aaa", "aa", "b", "ba", 1},
        {"none", "abc", "z", "y", "abc", 0},
        {"empty find", "abc", "", "y", "abc", 0},
        {"whole text", "abc", "abc", "", "", 1},
        {"multi-byte", "\xC3\xA9-\xC3\xA9", "\xC3\xA9", "e", "e-e", 2},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplaceAllMatches(text, c.find, c.replacement), c.count) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

}  // namespace
