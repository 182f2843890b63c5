// CrinklerDiscovery.h: finding crinkler.exe, the compressing linker of
// crinkled micro builds.
//
// FindCrinkler searches copies inside the application's folder tree, then
// QUORVALIN_CRINKLER, CRINKLER_PATH, PATH and the usual install folders.
// FindBundledCrinklerFallback looks only inside the source and application
// trees, for the retry after a failed link. Nothing is reported and nothing
// on the machine changes.
#pragma once

#include "build/BuildHost.h"

#include <filesystem>
#include <string>
#include <vector>

inline constexpr char kCrinklerVariable[] = "QUORVALIN_CRINKLER";
inline constexpr char kCrinklerPathVariable[] = "CRINKLER_PATH";

// Stores the first Crinkler found (see above) in `crinklerPath`. On false the
// out value is left as it was.
bool FindCrinkler(const std::filesystem::path& appRoot, std::string& crinklerPath,
                  const BuildHost& host = SystemBuildHost());

// Appends the twelve places a copy may sit below `base` (dev_kit/third_party
// first, then third_party; Win32, Win64, then the folder itself; each in two
// spellings). An empty base appends nothing.
void CollectBundledCrinklerCandidates(const std::filesystem::path& base,
                                      std::vector<std::filesystem::path>& candidates);

// Reads the variable `name` (trimmed): a folder holding crinkler.exe, or the
// executable itself. Values of 260 characters or more are ignored.
bool FindCrinklerFromEnvironment(const std::string& name, std::string& crinklerPath,
                                 const BuildHost& host = SystemBuildHost());

// The absolute form of `path` (relative to the current folder, "." and ".."
// resolved by text, links not followed); the path as given when that fails
// or the path is empty.
std::string NormalizePath(const std::filesystem::path& path);

// The first copy of Win32 (x86) or Win64 Crinkler under third_party of the
// source tree, the standalone tree above the application root, or the
// application root; as joined. Empty when there is none.
std::string FindBundledCrinklerFallback(const std::filesystem::path& sourceTree,
                                        const std::filesystem::path& appRoot, bool x86);
