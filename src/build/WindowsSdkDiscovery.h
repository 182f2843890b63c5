// WindowsSdkDiscovery.h: a Windows SDK kept beside the application (a
// "windows_sdk_bundle") and the SDK installed in the Windows Kits folder.
//
// The newest complete version of a bundle is described by WindowsSdkBundle,
// which the command runner turns into the SDK settings of its build scripts.
// The lookups only list folders and test for files; they report nothing.
#pragma once

#include "build/BuildHost.h"

#include <filesystem>
#include <string>
#include <vector>

struct WindowsSdkBundle {
    bool found = false;                   // the other fields are meaningful only when set
    std::filesystem::path root;           // the bundle folder
    std::filesystem::path includeFolder;  // root/Include/<version>
    std::filesystem::path libraryFolder;  // root/Lib/<version>
    std::filesystem::path toolFolder;     // root/bin/<version>
    std::string version;                  // e.g. "10.0.22621.0"
};

// The two places a bundle may sit under `root`, in search order:
// root/third_party/windows_sdk_bundle, then root/windows_sdk_bundle.
std::vector<std::filesystem::path> SdkBundleRoots(const std::filesystem::path& root);

// Finds the newest complete version (d3d12.h, kernel32.lib and ucrt.lib for
// x86 and x64, rc.exe for x86 and x64) of the first bundle place that has
// one. On false `bundle` is left as it was; an unreadable folder counts as
// holding nothing.
bool FindWindowsSdkBundle(const std::filesystem::path& root, WindowsSdkBundle& bundle);

// Version folder order, newest first: true when `a` sorts before `b`, that
// is when `a`'s UTF-8 text is the greater byte string (textual, not numeric).
bool CompareSdkVersionPaths(const std::filesystem::path& a, const std::filesystem::path& b);

// FindWindowsSdkBundle of `root`; on true `bundleRoot` is the bundle folder.
bool DetectWindowsSdk(const std::filesystem::path& root, std::string& bundleRoot);

// True when a version folder of the installed Windows Kits Include folder
// holds um/d3d12.h; `includeFolder` is then that version folder. The folders
// are tried in the order the file system lists them.
bool HasInstalledWindowsSdk(std::string& includeFolder, const BuildHost& host = SystemBuildHost());
