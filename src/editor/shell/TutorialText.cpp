// TutorialText.cpp: tutorial pages as text: the folder scan, lines and
// fenced examples, the markdown line rules, links and the preview's beat.
#include "editor/shell/TutorialText.h"

#include "core/PathText.h"
#include "editor/shadereditor/PresetLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace Quorvalin {

namespace fs = std::filesystem;

namespace {

// Entries of `folder` that pass `keep`, sorted by path; none when it cannot
// be listed.
template <typename Keep>
std::vector<fs::path> SortedEntries(const fs::path& folder, Keep keep) {
    std::vector<fs::path> found;
    std::error_code error;
    // Errors are reported through the error code, not by throwing. A folder that cannot be opened
    // yields nothing, and an error part way through stops the scan but keeps the entries already
    // found.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (keep(*it)) {
            found.push_back(it->path());
        }
    }
    // std::filesystem::path ordering compares names as text, so "10_b" sorts before "2_a".
    std::sort(found.begin(), found.end());
    return found;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Only one level is scanned: group folders directly under the root, and pages directly inside each
// group; deeper folders are ignored.
std::vector<TutorialFolder> ScanTutorialFolders(const fs::path& root) {
    std::vector<TutorialFolder> folders;
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        return folders;
    }
    const auto groups = SortedEntries(root, [](const fs::directory_entry& entry) {
        std::error_code e;
        return entry.is_directory(e);
    });
    for (const fs::path& group : groups) {
        const auto files = SortedEntries(group, [](const fs::directory_entry& entry) {
            std::error_code e;
            return entry.is_regular_file(e) && entry.path().extension() == ".md";
        });
        TutorialFolder folder{PrettifyStem(PathToUtf8(group.filename())), {}};
        for (const fs::path& file : files) {
            folder.pages.push_back({PrettifyStem(PathToUtf8(file.stem())), PathToUtf8(file)});
        }
        // A group whose folder holds no ".md" files is dropped, so every returned folder has at
        // least one page.
        if (!folder.pages.empty()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

std::string ReadTextFile(const std::string& path) {
    // Binary mode keeps "\r\n" as written; SplitLines then strips the '\r'.
    std::ifstream stream(PathFromUtf8(path), std::ios::binary);
    if (!stream) {
        return {};
    }
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Example: "a\r\nb\n" gives "a" and "b"; "\n\n" gives two empty lines; empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        // On the last line end equals the text size, so start moves past the end and the loop
        // stops.
        start = end + 1;
    }
    return lines;
}

bool IsCodeFence(std::string_view line) {
    return StartsWith(line, "```");
}

// Any text after the backquotes, such as a language tag, is ignored. Example: the lines "```hlsl",
// "x", "```" give one example "x\n".
std::vector<TutorialCodeExample> CollectCodeExamples(const std::vector<std::string>& lines) {
    std::vector<TutorialCodeExample> examples;
    bool inBlock = false;
    std::string collected;
    for (const std::string& line : lines) {
        if (IsCodeFence(line)) {
            if (inBlock) {
                examples.push_back({collected, IsSceneShaderSource(collected)});
            }
            // Clearing at every fence means an opening fence always starts a fresh block.
            collected.clear();
            inBlock = !inBlock;
        } else if (inBlock) {
            collected.append(line).push_back('\n');
        }
    }
    return examples;
}

bool IsSceneShaderSource(std::string_view code) {
    const auto has = [code](std::string_view part) { return code.find(part) != std::string_view::npos; };
    // These are plain substring tests, so a match inside a comment or string also counts. Either
    // all four markers must appear together, or "mainImage" alone suffices.
    return (has("float4 main") && has("fragCoord") && has("iResolution") && has("iTime")) || has("mainImage");
}

// Example: "see [a](b.md) and [c]" yields one pair ("a", "b.md"). The target ends at the first
// ')', so a target containing ')' is cut there.
std::vector<std::pair<std::string, std::string>> ExtractMarkdownLinks(std::string_view line) {
    std::vector<std::pair<std::string, std::string>> links;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('[', at);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = line.find(']', open + 1);
        // When ']' is missing or not followed at once by '(', scanning resumes just after this '['
        // so a later '[' can still begin a link.
        if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '(') {
            at = open + 1;
            continue;
        }
        const std::size_t end = line.find(')', close + 2);
        if (end == std::string_view::npos) {
            at = close + 1;
            continue;
        }
        const std::string_view label = line.substr(open + 1, close - open - 1);
        const std::string_view target = line.substr(close + 2, end - close - 2);
        if (!label.empty() && !target.empty()) {
            links.emplace_back(label, target);
        }
        at = end + 1;
    }
    return links;
}

// Tests run in a fixed order and the first match wins. "12. Step" is Numbered with text "Step";
// "1.5 x" is not numbered. "### " is tested before "## " and "# ", and a marker without its space
// ("#x") falls through to Inline.
MarkdownLineForm ClassifyMarkdownLine(std::string_view line) {
    if (line.empty()) {
        return {MarkdownLine::Blank, {}};
    }
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])) != 0) {
        ++digits;
    }
    if (digits > 0 && line.substr(digits, 2) == ". ") {
        return {MarkdownLine::Numbered, std::string(line.substr(digits + 2))};
    }
    if (StartsWith(line, "### ")) {
        return {MarkdownLine::Heading3, std::string(line.substr(4))};
    }
    if (StartsWith(line, "## ")) {
        return {MarkdownLine::Heading2, std::string(line.substr(3))};
    }
    if (StartsWith(line, "# ")) {
        return {MarkdownLine::Heading1, std::string(line.substr(2))};
    }
    if (StartsWith(line, "- ")) {
        return {MarkdownLine::Bullet, std::string(line.substr(2))};
    }
    // Links are tested after the line markers, so "- [a](b)" is a Bullet and keeps its link inside
    // the text.
    if (!ExtractMarkdownLinks(line).empty()) {
        return {MarkdownLine::Links, std::string(line)};
    }
    return {MarkdownLine::Inline, std::string(line)};
}

// Example: "use `x` here" gives ("use ", false), ("x", true), (" here", false). An unmatched
// backquote makes the rest code: "a `b" gives ("a ", false), ("b", true).
std::vector<std::pair<std::string, bool>> SplitInlineCode(std::string_view line) {
    std::vector<std::pair<std::string, bool>> pieces;
    bool code = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t tick = line.find('`', start);
        const std::string_view piece =
            line.substr(start, tick == std::string_view::npos ? std::string_view::npos : tick - start);
        if (!piece.empty()) {
            pieces.emplace_back(std::string(piece), code);
        }
        if (tick == std::string_view::npos) {
            break;
        }
        code = !code;
        start = tick + 1;
    }
    return pieces;
}

// Example: "abc+d:rest" has a colon at index 5 and only scheme characters before it, so it is
// returned unchanged. "C:/a.md" has its colon at index 1, so it is handled as a path instead.
std::string ResolveTutorialLink(const std::string& target, const std::string& pagePath) {
    // A scheme is a letter, then letters, digits, '+', '-' or '.', then ':';
    // one letter before ':' is a drive, not a scheme.
    const std::size_t colon = target.find(':');
    if (colon != std::string::npos && colon > 1 && std::isalpha(static_cast<unsigned char>(target[0])) != 0 &&
        std::all_of(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
        })) {
        return target;
    }
    const fs::path path = PathFromUtf8(target);
    // Rooted forms such as "/a.md" or a drive-relative "C:a.md" are returned as written, not
    // joined to the page folder.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return target;
    }
    // Example: "../b.md" on page "tuts/g/p.md" resolves to "tuts/b.md", normalised and using the
    // platform's preferred separators.
    return PathToUtf8((PathFromUtf8(pagePath).parent_path() / path).lexically_normal().make_preferred());
}

BeatValues TutorialBeatValues(double seconds) {
    return BeatValuesAt(seconds, 120.0);
}

}  // namespace Quorvalin
