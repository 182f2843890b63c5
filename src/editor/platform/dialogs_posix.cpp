// dialogs_posix.cpp: the dialog stand-ins of the Linux build: scripted
// answers from QUORVALIN_HEADLESS_DIALOGS, one standard-error line per call
// (platform/Dialogs.h).
#include "platform/Dialogs.h"

#include "platform/Environment.h"

#include <cstdio>
#include <deque>
#include <map>

namespace platform {

namespace {

struct DialogState {
    bool loaded = false;
    std::map<std::string, std::deque<std::string>> answers;  // by kind, in order
    std::vector<headless_dialogs::Call> calls;
};

// Splits text such as "open=a.txt;question=yes;open=" at each ';' and queues each value under the
// key before its first '='. Items without '=' or with an empty key are dropped. An empty value is
// kept, so "open=" queues an empty answer. Answers queued earlier are discarded first.
void ParseAnswers(DialogState& state, std::string_view text) {
    state.answers.clear();
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view item = text.substr(0, end);
        // After the last item there is no ';', so text becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        state.answers[std::string(item.substr(0, equals))].emplace_back(item.substr(equals + 1));
    }
}

// Reads the environment variable on first use only; later calls, including those after SetAnswers,
// never read it again.
DialogState& TheDialogs() {
    static DialogState state;
    if (!state.loaded) {
        state.loaded = true;
        if (const auto text = EnvironmentValue("QUORVALIN_HEADLESS_DIALOGS")) {
            ParseAnswers(state, *text);
        }
    }
    return state;
}

// Pops the oldest queued answer for kind. operator[] creates an empty queue for an unknown kind,
// which simply yields nothing.
std::optional<std::string> NextAnswer(const std::string& kind) {
    auto& queue = TheDialogs().answers[kind];
    if (queue.empty()) {
        return std::nullopt;
    }
    std::string answer = queue.front();
    queue.pop_front();
    return answer;
}

// Every call is recorded and logged whether answered or not, with "cancelled" standing for no
// answer.
std::optional<std::string> RunDialog(const std::string& kind, std::string_view caption, std::string_view text,
                                     const FileDialog& fileDialog = {}, std::string flags = {}) {
    std::optional<std::string> answer = NextAnswer(kind);
    if (answer && answer->empty()) {
        answer.reset();  // an empty answer is a cancel
    }
    // For example, with pathCapacity 260, a scripted path of 260 bytes or more turns into a
    // cancel.
    if (answer && (kind == "open" || kind == "save") && answer->size() >= fileDialog.pathCapacity) {
        answer.reset();  // the real dialog fails when its path buffer is too small
    }
    TheDialogs().calls.push_back({kind, std::string(caption), std::string(text), answer.value_or("cancelled"),
                                  fileDialog, std::move(flags)});
    std::fprintf(stderr, "dialog %s -> %s\n", kind.c_str(), answer ? answer->c_str() : "cancelled");
    std::fflush(stderr);
    return answer;
}

}  // namespace

// Only the exact answer "yes" counts as yes; no answer, an empty answer or any other text gives
// no.
bool AskYesNo(HWND, std::string_view caption, std::string_view text) {
    const std::optional<std::string> answer = NextAnswer("question");
    const bool yes = answer && *answer == "yes";
    TheDialogs().calls.push_back({"question", std::string(caption), std::string(text), yes ? "yes" : "no", {}, {}});
    std::fprintf(stderr, "question [%.*s] %.*s -> %s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data(), yes ? "yes" : "no");
    std::fflush(stderr);
    return yes;
}

std::optional<std::string> BrowseForFolder(HWND, std::string_view title, std::string_view initialFolder) {
    return RunDialog("folder", title, initialFolder);
}

std::optional<std::string> OpenFileDialog(HWND, const FileDialog& dialog) {
    return RunDialog("open", dialog.filterName, dialog.initialName, dialog, "OFN_PATHMUSTEXIST|OFN_FILEMUSTEXIST");
}

std::optional<std::string> SaveFileDialog(HWND, const FileDialog& dialog) {
    return RunDialog("save", dialog.filterName, dialog.initialName, dialog, "OFN_PATHMUSTEXIST|OFN_OVERWRITEPROMPT");
}

// Only records and logs the target, and always reports success.
bool ShellOpen(std::string_view target) {
    TheDialogs().calls.push_back({"shell", "", std::string(target), "", {}, {}});
    std::fprintf(stderr, "shell open %.*s\n", static_cast<int>(target.size()), target.data());
    std::fflush(stderr);
    return true;
}

namespace headless_dialogs {

std::vector<Call> Calls() {
    return TheDialogs().calls;
}

// Replaces the queued answers and empties the call log, so Calls afterwards lists only calls made
// after this point.
void SetAnswers(std::string_view answers) {
    DialogState& state = TheDialogs();
    ParseAnswers(state, answers);
    state.calls.clear();
}

}  // namespace headless_dialogs

}  // namespace platform
