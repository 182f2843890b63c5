// CommandScript.cpp: composing batch and shell script text; see CommandScript.h.
#include "build/CommandScript.h"

#include "core/PathText.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// This line is written before the vcvars call, so the developer environment is built on this fixed
// PATH rather than on the caller's PATH.
constexpr char kSystemPathLine[] =
    "set \"PATH=C:\\Windows\\System32;C:\\Windows\\System32\\downlevel;C:\\Windows;C:\\Windows\\System32\\Wbem;"
    "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\"\n";

// Example: 50%x becomes 50%%x, which cmd reads as a literal percent sign; the reserve leaves room
// for four doubled signs.
std::string DoublePercents(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out += c;
        if (c == '%') {
            out += '%';
        }
    }
    return out;
}

// A path as batch text: forward slashes turned into backslashes.
std::string BatchPathText(const fs::path& path) {
    std::string text = PathToUtf8(path);
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

// Any file-system error counts as the path not existing.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error) && !error;
}

}  // namespace

std::string QuoteScriptPath(ScriptDialect dialect, std::string_view path) {
    if (dialect == ScriptDialect::WindowsBatch) {
        std::string out = "\"";
        out += DoublePercents(path);
        out += '"';
        return out;
    }
    // Shell example: it's becomes 'it'\''s', which closes the quote, adds an escaped quote and
    // reopens.
    std::string out = "'";
    for (char c : path) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

void AppendEnvPrepend(ScriptDialect dialect, std::string& script, std::string_view name,
                      const std::vector<fs::path>& folders) {
    std::vector<std::string> kept;
    for (const fs::path& folder : folders) {
        // Missing folders are dropped; batch text gets backslashes, and shell text keeps the UTF-8
        // path as it is.
        if (Exists(folder)) {
            kept.push_back(dialect == ScriptDialect::WindowsBatch ? BatchPathText(folder) : PathToUtf8(folder));
        }
    }
    if (kept.empty()) {
        return;
    }
    const std::string variable(name);
    if (dialect == ScriptDialect::WindowsBatch) {
        std::string line = "set \"" + variable + "=";
        for (const std::string& folder : kept) {
            line += DoublePercents(folder) + ";";
        }
        // Example with folders a and b kept for INCLUDE: set "INCLUDE=a;b;%INCLUDE%". The old
        // value comes last, so the new folders are searched first.
        script += line + "%" + variable + "%\"\n";
        return;
    }
    std::string line = variable + "=";
    for (const std::string& folder : kept) {
        line += QuoteScriptPath(dialect, folder) + ":";
    }
    // Each shell folder is quoted and followed by ':', then the old value is added in double
    // quotes so it is still expanded.
    script += line + "\"$" + variable + "\"; export " + variable + "\n";
}

std::string BuildCommandScript(ScriptDialect dialect, const CommandEnvironment& environment,
                               std::string_view vcvarsArguments, std::string_view command) {
    // In any of these three cases the command comes back unchanged, with no PATH reset and no SDK
    // lines.
    if (dialect != ScriptDialect::WindowsBatch || !environment.useVcvars || environment.vcvarsScriptPath.empty()) {
        return std::string(command);
    }
    std::string script = kSystemPathLine;
    // CALL expands percent signs a second time, so a literal one is written four times.
    script += "call \"" + DoublePercents(DoublePercents(environment.vcvarsScriptPath)) + "\"" +
              std::string(vcvarsArguments) + " >nul\n";
    // The script exits with vcvars's error level when the call fails, so the command never runs in
    // an environment that was only partly set up.
    script += "if errorlevel 1 exit /b %errorlevel%\n";
    const WindowsSdkBundle& sdk = environment.sdk;
    if (sdk.found) {
        const char* arch = environment.x86 ? "x86" : "x64";
        std::string root = BatchPathText(sdk.root);
        // WindowsSdkDir gets exactly one trailing backslash, added only when the root lacks one;
        // the version line below always ends in a backslash.
        if (!root.empty() && root.back() != '\\') {
            root += '\\';
        }
        script += "set \"WindowsSdkDir=" + DoublePercents(root) + "\"\n";
        script += "set \"WindowsSDKVersion=" + DoublePercents(sdk.version) + "\\\"\n";
        AppendEnvPrepend(dialect, script, "INCLUDE",
                         {sdk.includeFolder / "ucrt", sdk.includeFolder / "shared", sdk.includeFolder / "um",
                          sdk.includeFolder / "winrt", sdk.includeFolder / "cppwinrt"});
        AppendEnvPrepend(dialect, script, "LIB",
                         {sdk.libraryFolder / "ucrt" / arch, sdk.libraryFolder / "um" / arch});
        AppendEnvPrepend(dialect, script, "PATH", {sdk.toolFolder / arch});
    }
    script += std::string(command) + "\n";
    return script;
}

std::string ScriptFileText(ScriptDialect dialect, std::string_view script) {
    const bool batch = dialect == ScriptDialect::WindowsBatch;
    // Example: batch "a\rb\n" becomes "@echo off\r\na\r\nb\r\n", and shell "a" becomes "a\n".
    const std::string_view lineEnd = batch ? "\r\n" : "\n";
    std::string text = batch ? "@echo off\r\n" : "";
    std::string body;
    body.reserve(script.size() + script.size() / 16 + 2);
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\r') {
            // A CR directly followed by LF is one line break, so the LF is skipped.
            if (i + 1 < script.size() && script[i + 1] == '\n') {
                ++i;
            }
            body += lineEnd;
        } else if (c == '\n') {
            body += lineEnd;
        } else {
            body += c;
        }
    }
    if (batch) {
        // The size test keeps compare from reading before the start of a body shorter than two
        // bytes.
        if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) {
            body += "\r\n";
        }
    } else if (body.empty() || body.back() != '\n') {
        body += '\n';
    }
    return text + body;
}

std::string ScriptFileName(ScriptDialect dialect, std::uint64_t processId, std::uint64_t millisecondsSinceBoot) {
    return "quorvalin_cmd_" + std::to_string(processId) + "_" + std::to_string(millisecondsSinceBoot) +
           (dialect == ScriptDialect::WindowsBatch ? ".bat" : ".sh");
}

platform::ProcessStart ScriptLaunch(ScriptDialect dialect, const fs::path& interpreter, const fs::path& scriptFile) {
    platform::ProcessStart start;
    start.program = interpreter;
    start.captureOutput = true;
    const std::string file = PathToUtf8(scriptFile);
    if (dialect == ScriptDialect::WindowsBatch) {
        // The same doubled quoting goes into the argument list and into windowsCommandLine.
        start.arguments = {"/S", "/C", "\"\"" + file + "\"\""};
        // With /S cmd strips the outer pair of quotes and runs the rest as it stands.
        start.windowsCommandLine = "cmd.exe /S /C \"\"" + file + "\"\"";
    } else {
        start.arguments = {file};
    }
    return start;
}
