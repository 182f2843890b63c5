// PathSearch.h: finding a tool's file in the folders of PATH.
//
// PATH is read anew at every call (nothing is cached, so a tool installed
// while the IDE runs is seen at the next check) and split at the host's
// separator; each piece is trimmed of blanks, tabs and line breaks, empty
// pieces are skipped and quotes are kept (a quoted piece never matches).
// The first folder holding an entry of that name, of any kind, wins.
#pragma once

#include "build/BuildHost.h"

#include <string>

// True when some PATH folder holds an entry named `fileName`.
bool IsOnPath(const std::string& fileName, const BuildHost& host = SystemBuildHost());

// Stores the first hit, the folder joined with `fileName` exactly as joined
// (not made absolute), in `fullPath` and returns true. On false `fullPath`
// is left as it was.
bool FindOnPath(const std::string& fileName, std::string& fullPath,
                const BuildHost& host = SystemBuildHost());
