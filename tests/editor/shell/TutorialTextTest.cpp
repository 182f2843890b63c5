// Tutorial pages as text: the folder scan, lines, fences and examples, the
// markdown line rules, inline code, links and where they lead, and the
// preview's beat values.
#include "core/PathText.h"
#include "editor/shell/TutorialText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace Quorvalin;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

TEST(TutorialScan, GroupsAndPagesInPathOrderWithExactMdOnly) {
    testing_support::TempFolder folder;
    const fs::path root = folder / "tuts";
    // A missing root yields no groups, and so does a root that is a regular file.
    EXPECT_TRUE(ScanTutorialFolders(root).empty());  // no folder
    WriteFile(root, "a file, not a folder");
    EXPECT_TRUE(ScanTutorialFolders(root).empty());
    fs::remove(root);
    fs::create_directories(root / "01_empty");
    // This scan sees three things that are not pages: the upper-case extension, the md file
    // directly under the root, and the group with no files. Groups without pages are dropped, so
    // the scan is empty.
    WriteFile(root / "03_misc" / "Notes.MD", "x");
    WriteFile(root / "loose.md", "x");
    EXPECT_TRUE(ScanTutorialFolders(root).empty());  // only empty groups

    WriteFile(root / "02_shaders" / "intro.md", "x");
    WriteFile(root / "02_shaders" / "basics.md", "x");
    // A markdown file in a nested folder is not a page of its group, so 02_shaders ends up with
    // two pages.
    WriteFile(root / "02_shaders" / "deeper" / "hidden.md", "x");
    WriteFile(root / "01_getting-started" / "first_steps.md", "x");
    // Groups come in path order, and 03_misc is dropped because it has no exact .md page. The
    // folder name 01_getting-started becomes 01 Getting Started, turning underscores and hyphens
    // into spaces and capitalising words. A page title comes from the file stem in the same way.
    const std::vector<TutorialFolder> folders = ScanTutorialFolders(root);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].name, "01 Getting Started");
    ASSERT_EQ(folders[0].pages.size(), 1u);
    EXPECT_EQ(folders[0].pages[0].title, "First Steps");
    EXPECT_EQ(folders[1].name, "02 Shaders");
    ASSERT_EQ(folders[1].pages.size(), 2u);
    EXPECT_EQ(folders[1].pages[0].title, "Basics");
    EXPECT_EQ(folders[1].pages[1].title, "Intro");
    EXPECT_EQ(folders[1].pages[1].path, PathToUtf8(root / "02_shaders" / "intro.md"));
}

TEST(TutorialText, LinesAndExamples) {
    // CRLF and LF both end a line, and an empty line in the middle is kept.
    EXPECT_EQ(SplitLines("a\r\nb\n\nc"), (Lines{"a", "b", "", "c"}));
    // A trailing newline adds no empty final line, and empty input yields no lines at all.
    EXPECT_EQ(SplitLines("a\n"), (Lines{"a"}));
    // Only the \r directly before \n is removed, so an earlier \r stays part of the line.
    EXPECT_EQ(SplitLines("a\r\r\n"), (Lines{"a\r"}));
    EXPECT_TRUE(SplitLines("").empty());

    const std::string runnable = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return 1; }";
    // The page has three fences: one marked hlsl, one bare, and a last one never closed. Only the
    // two closed blocks become examples. Runnability is judged from the code, not from the
    // language tag.
    const Lines page = {"# T", "```hlsl", runnable, "```", "text", "```", "float Helper() {", "  return 1;",
                        "}", "```", "```", "never closed"};
    const std::vector<TutorialCodeExample> examples = CollectCodeExamples(page);
    ASSERT_EQ(examples.size(), 2u);
    // Each code line is joined with a trailing newline, so a one-line example ends in \n.
    EXPECT_EQ(examples[0].code, runnable + "\n");
    EXPECT_TRUE(examples[0].runnable);
    EXPECT_EQ(examples[1].code, "float Helper() {\n  return 1;\n}\n");
    EXPECT_FALSE(examples[1].runnable);
    // A fence needs at least three backticks starting at column 0, and a language name may follow
    // them.
    EXPECT_FALSE(IsCodeFence("``"));
    EXPECT_TRUE(IsCodeFence("```cpp"));
    EXPECT_FALSE(IsCodeFence(" ```"));
}

TEST(TutorialText, SceneShaderSourceNeedsAllFourNamesOrMainImage) {
    struct Case {
        const char* code;
        bool runnable;
    };
    // main( with all three parameter names is runnable, and mainImage alone is enough. Dropping
    // iTime, capitalising Main, or giving the names without a main( call form is not runnable.
    const Case cases[] = {
        {"float4 main(float2 fragCoord, float2 iResolution, float iTime)", true},
        {"float4 main(float2 fragCoord, float2 iResolution)", false},
        {"float4 Main(float2 fragCoord, float2 iResolution, float iTime)", false},
        {"void mainImage(out float4 c, float2 p)", true},
        {"float4  main fragCoord iResolution iTime", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSceneShaderSource(c.code), c.runnable) << c.code;
    }
}

TEST(TutorialText, MarkdownLineRules) {
    struct Case {
        const char* line;
        MarkdownLine kind;
        const char* text;
    };
    // Numbered needs digits followed by ". ", so 1.5 stays inline. Headings go up to three #, and
    // four are plain text. A bullet must start with "- " at column 0. A line with a link whose
    // label is not empty becomes Links and keeps its full text, but a bullet wins over links.
    const Case cases[] = {
        {"", MarkdownLine::Blank, ""},
        {"1. Install", MarkdownLine::Numbered, "Install"},
        {"12. Twelve", MarkdownLine::Numbered, "Twelve"},
        {"1.5 is a number", MarkdownLine::Inline, "1.5 is a number"},
        {"### Small", MarkdownLine::Heading3, "Small"},
        {"## Medium", MarkdownLine::Heading2, "Medium"},
        {"# Large", MarkdownLine::Heading1, "Large"},
        {"#### Four", MarkdownLine::Inline, "#### Four"},
        {"- item", MarkdownLine::Bullet, "item"},
        {"  - indented", MarkdownLine::Inline, "  - indented"},
        {"See [docs](guide.txt) and [home](notes.txt)", MarkdownLine::Links,
         "See [docs](guide.txt) and [home](notes.txt)"},
        {"An [](empty.txt) label", MarkdownLine::Inline, "An [](empty.txt) label"},
        {"- [a](b)", MarkdownLine::Bullet, "[a](b)"},
    };
    for (const Case& c : cases) {
        const MarkdownLineForm form = ClassifyMarkdownLine(c.line);
        EXPECT_EQ(form.kind, c.kind) << c.line;
        EXPECT_EQ(form.text, c.text) << c.line;
    }
}

TEST(TutorialText, LinksAndInlineCode) {
    using Links = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ExtractMarkdownLinks("[docs](guide.txt) and [home](notes.txt)"),
              (Links{{"docs", "guide.txt"}, {"home", "notes.txt"}}));
    // These are all rejected: an empty label, an empty target, a space between ] and (, a bare
    // bracket, and an unclosed target.
    EXPECT_EQ(ExtractMarkdownLinks("[](x) [a]() [b] (c) [d](e"), Links{});
    // The label starts at the first [ and ends at the first ](, so it can contain a bracket: here
    // it is "x [y".
    EXPECT_EQ(ExtractMarkdownLinks("[x [y](z)"), (Links{{"x [y", "z"}}));
    EXPECT_EQ(ExtractMarkdownLinks("[a] [b](c)"), (Links{{"b", "c"}}));
    // The target runs to the first ), so it swallows the next link's syntax and only one link
    // results.
    EXPECT_EQ(ExtractMarkdownLinks("[a](b [c](d)"), (Links{{"a", "b [c](d"}}));

    using Pieces = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(SplitInlineCode("call `main` here"), (Pieces{{"call ", false}, {"main", true}, {" here", false}}));
    // An empty piece between two adjacent backticks is dropped, so only the two code pieces
    // remain.
    EXPECT_EQ(SplitInlineCode("`a``b`"), (Pieces{{"a", true}, {"b", true}}));
    EXPECT_EQ(SplitInlineCode(""), Pieces{});
}

TEST(TutorialText, RelativeLinksLeadFromThePagesFolderAndUrlsPassUnchanged) {
    const std::string page = PathToUtf8(fs::path("/app/editor_assets/tuts/01_basics/page.md"));
    struct Case {
        std::string target;
        std::string opened;
    };
    // A relative target is resolved against the page's folder, its . and .. are collapsed, and it
    // uses the platform's separators. Scheme links and absolute paths are returned unchanged.
    const Case cases[] = {
        {"02_next.md", PathToUtf8(fs::path("/app/editor_assets/tuts/01_basics/02_next.md").make_preferred())},
        {"../shared/./x.png", PathToUtf8(fs::path("/app/editor_assets/tuts/shared/x.png").make_preferred())},
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"mailto:team@example.org", "mailto:team@example.org"},
        {"/etc/hosts", "/etc/hosts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveTutorialLink(c.target, page), c.opened) << c.target;
    }
}

TEST(TutorialText, BeatValuesAt120Bpm) {
    // At 120 bpm, 10 s is 20 beats and 5 bars of four beats. Beat 20 falls exactly on a bar start,
    // so both in-bar values are 0.
    const BeatValues ten = TutorialBeatValues(10.0);
    EXPECT_EQ(ten.fBeat, 20.0f);
    EXPECT_EQ(ten.iBeat, 20.0f);
    EXPECT_EQ(ten.iBar, 5.0f);
    EXPECT_EQ(ten.fBarBeat, 0.0f);
    EXPECT_EQ(ten.fBarBeat16, 0.0f);
    // At 1.75 s the time is 3.5 beats, which is 3.5 beats into the first bar. The sixteenth-note
    // count is 3.5 × 4 = 14.
    const BeatValues later = TutorialBeatValues(1.75);
    EXPECT_EQ(later.fBeat, 3.5f);
    EXPECT_EQ(later.fBarBeat, 3.5f);
    EXPECT_EQ(later.fBarBeat16, 14.0f);
}

}  // namespace
