// TutorialText.h: the tutorials' pages as text: finding them under
// editor_assets/tuts, splitting a page into lines and fenced code examples,
// the small markdown subset a line may use, links and where they lead, and
// the preview's beat values. Pure functions; the window draws from them.
#pragma once

#include "core/BeatValues.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quorvalin {

struct TutorialPage {
    std::string title;  // display name of the file's stem
    std::string path;   // the file's full path (UTF-8)
};

struct TutorialFolder {
    std::string name;  // display name of the folder
    std::vector<TutorialPage> pages;
};

struct TutorialCodeExample {
    std::string code;  // the block's lines, each followed by '\n'
    bool runnable = false;
};

// Every group folder of `root` (sorted by path) with its ".md" pages (exact
// extension, sorted by path); groups without pages are left out. Nothing
// when `root` is not a folder or cannot be listed.
std::vector<TutorialFolder> ScanTutorialFolders(const std::filesystem::path& root);

// The whole file byte for byte; empty when it cannot be opened.
std::string ReadTextFile(const std::string& path);

// Lines split at '\n', one trailing '\r' removed from each; a final '\n'
// adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// A fence opens or closes a code block: three backquotes at the start.
bool IsCodeFence(std::string_view line);

// The closed fenced blocks of a page, in order; an unclosed block is dropped.
std::vector<TutorialCodeExample> CollectCodeExamples(const std::vector<std::string>& lines);

// Whether code looks like a scene shader the preview can run.
bool IsSceneShaderSource(std::string_view code);

// The [label](target) pairs of a line with both parts non-empty.
std::vector<std::pair<std::string, std::string>> ExtractMarkdownLinks(std::string_view line);

enum class MarkdownLine { Blank, Numbered, Heading3, Heading2, Heading1, Bullet, Links, Inline };
struct MarkdownLineForm {
    MarkdownLine kind;
    std::string text;  // what is shown: the rest after the marker, or the whole line
};
// The first markdown rule matching the line (markers at its very start).
MarkdownLineForm ClassifyMarkdownLine(std::string_view line);

// The pieces of a line between backquotes: plain text first, then code,
// alternating; empty pieces left out. `second` is true for code.
std::vector<std::pair<std::string, bool>> SplitInlineCode(std::string_view line);

// What a link opens: a target with a URL scheme ("https:", "mailto:") or an
// absolute path as written; a relative path from the page's own folder.
std::string ResolveTutorialLink(const std::string& target, const std::string& pagePath);

// The preview's clock runs at 120 BPM.
BeatValues TutorialBeatValues(double seconds);

}  // namespace Quorvalin
