// FindReplace.cpp: FindNextMatch and ReplaceAllMatches.
#include "editor/shadereditor/FindReplace.h"

std::size_t FindNextMatch(std::string_view text, std::string_view find, std::size_t cursorOffset) {
    if (find.empty()) {
        return std::string_view::npos;
    }
    // Searching from one byte past the cursor skips a match that starts at the cursor itself. The
    // size test runs first so that text.size() - start cannot underflow. For example, with text
    // "abcabc", find "abc" and cursor 0, start is 1 and the search returns 3.
    const std::size_t start = cursorOffset + 1;
    if (start <= text.size() && find.size() <= text.size() - start) {
        const std::size_t match = text.find(find, start);
        if (match != std::string_view::npos) {
            return match;
        }
    }
    // This is the wrap-around search. With cursor 3 in "abcabc", start is 4 and only 2 bytes
    // remain, so the search returns 0. It also finds a lone match that starts at the cursor.
    return text.find(find, 0);
}

int ReplaceAllMatches(std::string& text, std::string_view find, std::string_view replacement) {
    if (find.empty()) {
        return 0;
    }
    std::size_t match = text.find(find);
    if (match == std::string::npos) {
        return 0;
    }
    // Build the result in a second buffer: replacing in place would move the
    // tail once per match.
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    int count = 0;
    // `copied` marks the end of the last match, and each search resumes there, so matches never
    // overlap. For example, "aaa" with find "aa" gives one replacement and keeps the trailing "a".
    while (match != std::string::npos) {
        result.append(text, copied, match - copied);
        result.append(replacement);
        copied = match + find.size();
        ++count;
        match = text.find(find, copied);
    }
    result.append(text, copied, std::string::npos);
    // Swapping hands the rebuilt text to the caller's string without another copy.
    text.swap(result);
    return count;
}
