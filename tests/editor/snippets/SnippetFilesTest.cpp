// SnippetFilesTest.cpp: the snippet folder file format: file stems, reading
// odd or broken files, and the exact bytes written.
#include "editor/snippets/SnippetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each byte outside ASCII letters, digits, underscore and dash becomes one underscore. "Noise &
// FBM" has three such bytes (space, ampersand, space), so it yields three underscores in a row,
// and the two-byte character yields two. An empty name falls back to "Folder" rather than an empty
// stem.
TEST(SnippetFileStem, KeepsOnlyLettersDigitsUnderscoreAndDash) {
    const struct {
        std::string name;
        std::string stem;
    } cases[] = {
        {"Noise & FBM", "Noise___FBM"},
        {"", "Folder"},
        {"\xC3\xA9", "__"},  // one two-byte character
        {"My-Folder_2", "My-Folder_2"},
        {"a/b\\c..", "a_b_c__"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnippetFileStem(c.name), c.stem) << c.name;
    }
}

// Text that does not parse, is not an object, lacks a "snippets" key or has a non-array "snippets"
// gives no folder at all, not an empty one.
TEST(ParseSnippetFolder, RefusesTextThatIsNotAFolder) {
    for (const char* text : {"", "not json", "[1, 2]", "{\"snippets\": {}}", "{\"folder\": \"x\"}",
                             "{\"snippets\": [] ", "\"snippets\""}) {
        EXPECT_FALSE(ParseSnippetFolder(text, "Default").has_value()) << text;
    }
}

// A parsed folder survives bad entries. Only objects whose "name" and "code" are both non-empty
// strings are kept, in their order, and extra keys are ignored. A non-string "folder" falls back
// to the given default name, but an empty string is kept as it is.
TEST(ParseSnippetFolder, KeepsOnlySnippetsWithANameAndCode) {
    const struct {
        const char* text;
        std::string name;
        std::vector<Snippet> snippets;
    } cases[] = {
        {R"({"snippets": [{"name": "A", "code": "x"}]})", "Default", {{"A", "x"}}},
        {R"({"folder": "Noise", "snippets": []})", "Noise", {}},
        {R"({"folder": 7, "snippets": []})", "Default", {}},
        {R"({"folder": "", "snippets": []})", "", {}},
        {R"({"snippets": [{"name": "", "code": "x"}, {"name": "B", "code": ""}]})", "Default", {}},
        {R"({"snippets": [1, "s", null, [], {"name": "A"}, {"code": "x"}, {"name": 3, "code": "y"}]})",
         "Default",
         {}},
        {R"({"snippets": [{"name": "A", "code": "1"}, 5, {"name": "B", "code": "2", "extra": true}]})",
         "Default",
         {{"A", "1"}, {"B", "2"}}},
    };
    for (const auto& c : cases) {
        const auto folder = ParseSnippetFolder(c.text, "Default");
        ASSERT_TRUE(folder.has_value()) << c.text;
        EXPECT_EQ(folder->name, c.name) << c.text;
        EXPECT_EQ(folder->snippets, c.snippets) << c.text;
        // The reader leaves the path empty; the caller fills it in from the file it read.
        EXPECT_TRUE(folder->path.empty());
    }
}

// Keys come out sorted, so "code" precedes "name" and "version" comes last. The indent is two
// spaces per level, and quotes, tabs and line feeds are escaped. The folder's path is never
// written.
TEST(SnippetFolderToJson, WritesSortedKeysWithTwoBlankIndent) {
    SnippetFolder folder{"Noise", "/ignored.json", {{"Hash", "float h;\n\tx\"y\""}}};
    EXPECT_EQ(SnippetFolderToJson(folder),
              "{\n"
              "  \"folder\": \"Noise\",\n"
              "  \"snippets\": [\n"
              "    {\n"
              "      \"code\": \"float h;\\n\\tx\\\"y\\\"\",\n"
              "      \"name\": \"Hash\"\n"
              "    }\n"
              "  ],\n"
              "  \"version\": 1\n"
              "}");
    EXPECT_EQ(SnippetFolderToJson(SnippetFolder{"Empty", "", {}}),
              "{\n  \"folder\": \"Empty\",\n  \"snippets\": [],\n  \"version\": 1\n}");
    // Snippets the reader would drop are not written either.
    EXPECT_EQ(SnippetFolderToJson(SnippetFolder{"Empty", "", {{"", "x"}, {"y", ""}}}),
              SnippetFolderToJson(SnippetFolder{"Empty", "", {}}));
}

// Invalid bytes are replaced only in the written text. Each of the two bad spots reads back as the
// same three-byte replacement sequence, while the valid bytes around them stay.
TEST(SnippetFolderToJson, ReplacesInvalidUtf8InsteadOfThrowing) {
    SnippetFolder folder{"F\xFF", "", {{"S", std::string("a\xC3(b\x80", 5)}}};
    std::string text;
    ASSERT_NO_THROW(text = SnippetFolderToJson(folder));
    const auto back = ParseSnippetFolder(text, "x");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, "F\xEF\xBF\xBD");
    EXPECT_EQ(back->snippets.at(0).code, "a\xEF\xBF\xBD(b\xEF\xBF\xBD");
    EXPECT_EQ(folder.snippets[0].code, std::string("a\xC3(b\x80", 5));  // memory untouched
}

// Multi-byte characters and CR LF pairs come back byte for byte, and the name read from the file
// wins over the default "x".
TEST(SnippetFolderToJson, RoundTripsThroughTheReader) {
    const SnippetFolder folder{"N\xC3\xA4me", "", {{"One", "a\r\nb"}, {"Two", "\xE2\x82\xAC"}}};
    const auto back = ParseSnippetFolder(SnippetFolderToJson(folder), "x");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, folder.name);
    EXPECT_EQ(back->snippets, folder.snippets);
}

}  // namespace
