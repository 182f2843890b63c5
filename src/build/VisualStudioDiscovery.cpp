// VisualStudioDiscovery.cpp: vcvars scripts and MSVC toolsets.
#include "build/VisualStudioDiscovery.h"

#include "build/BuildPaths.h"
#include "build/HlslText.h"
#include "core/PathText.h"
#include "platform/Process.h"

#include <optional>

namespace fs = std::filesystem;

namespace {

fs::path ScriptIn(const fs::path& installation, const std::string& scriptName) {
    return installation / "VC" / "Auxiliary" / "Build" / PathFromUtf8(scriptName);
}

// The installation folder the locator reports for the newest instance, or
// nullopt when it cannot be started or prints nothing. The locator runs by
// its full path with an argument list: no command interpreter reads the
// path, so folders such as "Program Files (x86)" need no quoting games.
std::optional<fs::path> AskLocator(const fs::path& locator) {
    platform::ProcessStart start;
    start.program = locator;
    // -utf8: the path comes back in the program's own text encoding rather
    // than the console code page.
    start.arguments = {"-latest", "-property", "installationPath", "-utf8"};
    start.captureOutput = true;
    std::unique_ptr<platform::ChildProcess> child = platform::StartProcess(start, nullptr);
    if (!child) {
        return std::nullopt;
    }
    std::string output;
    char buffer[512];
    while (const std::size_t count = child->ReadOutput(buffer, sizeof(buffer))) {
        output.append(buffer, count);
    }
    child->Wait(-1);
    const std::string root = TrimWhitespace(output);
    if (root.empty()) {
        return std::nullopt;
    }
    return PathFromUtf8(root);
}

}  // namespace

bool FindVcvarsScript(const std::string& scriptName, std::string& fullPath, const BuildHost& host) {
    for (const fs::path& root : host.locations.visualStudioRoots) {
        const fs::path script = ScriptIn(root, scriptName);
        if (EntryExists(script)) {
            fullPath = PathToUtf8(script);
            return true;
        }
    }
    const fs::path& locator = host.locations.visualStudioLocator;
    if (!EntryExists(locator)) {
        return false;
    }
    const std::optional<fs::path> installation = AskLocator(locator);
    if (!installation) {
        return false;
    }
    const fs::path script = ScriptIn(*installation, scriptName);
    if (!EntryExists(script)) {
        return false;
    }
    fullPath = PathToUtf8(script);
    return true;
}

bool FindVcvars32(std::string& fullPath, const BuildHost& host) {
    return FindVcvarsScript("vcvars32.bat", fullPath, host);
}

bool FindVcvars64(std::string& fullPath, const BuildHost& host) {
    return FindVcvarsScript("vcvars64.bat", fullPath, host);
}

bool FindVcvarsall(std::string& fullPath, const BuildHost& host) {
    return FindVcvarsScript("vcvarsall.bat", fullPath, host);
}

bool HasMsvcToolset(const std::string& vcvarsPath, const std::string& versionPrefix) {
    // <installation>/VC/Auxiliary/Build/<script>: three levels up is VC.
    const fs::path vc = ParentFolder(ParentFolder(ParentFolder(PathFromUtf8(vcvarsPath))));
    const fs::path tools = vc / "Tools" / "MSVC";
    if (vc.empty() || !IsFolder(tools)) {
        return false;
    }
    std::error_code ec;
    for (fs::directory_iterator it(tools, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError) || typeError) {
            continue;
        }
        const std::string name = PathToUtf8(it->path().filename());
        if (name.compare(0, versionPrefix.size(), versionPrefix) == 0) {
            return true;
        }
    }
    return false;
}
