// ZipArchive.cpp: the archive command per dialect and ZipDirectory; see ZipArchive.h.
#include "build/ZipArchive.h"

#include "build/BuildPaths.h"
#include "build/OutputArtifact.h"
#include "core/PathText.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// -Path takes a wildcard pattern: the folder's own pattern characters are
// made literal with PowerShell's escape character.
std::string EscapeWildcards(const std::string& text) {
    // Example: a folder "out\[v1]" becomes "out\`[v1`]", and a backtick itself becomes two
    // backticks.
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '`') {
            out += '`';
        }
        out += c;
    }
    return out;
}

// cmd.exe expands %name% while reading a batch file and reads "%%" as one literal percent, so
// "50%" is written as "50%%".
std::string DoublePercents(const std::string& text) {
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

}  // namespace

std::string ZipCommandLine(const ZipTools& tools, const fs::path& folder, const fs::path& zipPath) {
    if (tools.dialect == ScriptDialect::WindowsBatch) {
        // The folder is escaped before "\*" is added, so only that trailing star stays a wildcard;
        // the separator test avoids a doubled one: "out\demo" and "out\demo\" both give
        // "out\demo\*". Matching the contents rather than the folder keeps the folder's name out
        // of the archive.
        std::string pattern = EscapeWildcards(PathToUtf8(folder));
        if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) {
            pattern += '\\';
        }
        pattern += '*';
        // Percents are doubled last, after the PowerShell quoting, because cmd.exe reads the whole
        // line before PowerShell sees any of it.
        return QuoteScriptPath(tools.dialect, PathToUtf8(tools.powerShell)) +
               " -NoProfile -ExecutionPolicy Bypass -Command \"Compress-Archive -Path '" +
               DoublePercents(QuotePowerShellLiteral(pattern)) + "' -DestinationPath '" +
               DoublePercents(QuotePowerShellLiteral(PathToUtf8(zipPath))) + "' -Force\"";
    }
    std::error_code error;
    // The command changes into `folder` first, so a relative zip path would be resolved from
    // inside it; if absolute fails the path is used as given.
    fs::path absoluteZip = fs::absolute(zipPath, error);
    if (error) {
        absoluteZip = zipPath;
    }
    // With && cmake does not run when cd fails, and archiving "." puts the folder's entries at the
    // archive's top level.
    return "cd " + QuoteScriptPath(tools.dialect, PathToUtf8(folder)) + " && " +
           QuoteScriptPath(tools.dialect, tools.cmakeProgram) + " -E tar cf " +
           QuoteScriptPath(tools.dialect, PathToUtf8(absoluteZip)) + " --format=zip .";
}

bool ZipDirectory(const fs::path& folder, const fs::path& zipPath, const ZipTools& tools, CommandRunnerSeam& runner,
                  const BuildLogCallback& log, std::string& error) {
    const fs::path parent = zipPath.parent_path();
    // create_directories returns false without setting an error when the folder already exists, so
    // only a set error code fails below.
    std::error_code status;
    // A bare file name is a zip in the current folder: nothing to create.
    if (!parent.empty() && (fs::create_directories(parent, status), status)) {
        error = "Failed to create zip output directory: " + PathToUtf8(parent);
        return false;
    }
    // Removing an old zip first means the existence test after the run can only pass for a file
    // this run wrote.
    if (EntryExists(zipPath)) {
        fs::remove(zipPath, status);
        if (status) {
            error = "Failed to replace existing zip: " + PathToUtf8(zipPath);
            return false;
        }
    }
    const std::string script = runner.Compose(CommandEnvironment{}, "", ZipCommandLine(tools, folder, zipPath));
    if (!runner.Run(script, log)) {
        error = "Compress-Archive failed for packaged demo zip.";
        return false;
    }
    if (!EntryExists(zipPath)) {
        error = "Zip archive was not created: " + PathToUtf8(zipPath);
        return false;
    }
    return true;
}

bool ZipDirectory(const fs::path& folder, const fs::path& zipPath, const std::string& cmakeProgram,
                  const BuildLogCallback& log, std::string& error) {
    HostCommandRunner runner;
    ZipTools tools;
    // The dialect comes from the same runner that will run the script, so the command line matches
    // its interpreter.
    tools.dialect = runner.Dialect();
    tools.powerShell = platform::PowerShellPath();
    tools.cmakeProgram = cmakeProgram;
    return ZipDirectory(folder, zipPath, tools, runner, log, error);
}
