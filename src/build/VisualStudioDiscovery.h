// VisualStudioDiscovery.h: the vcvars scripts of a Visual Studio 2022
// installation and its MSVC toolsets.
//
// The fixed installation roots come first (Community, Professional,
// Enterprise, BuildTools); only when none holds the script is the Visual
// Studio locator started, by its full path with an argument list and no
// command interpreter. Nothing is reported: each lookup answers true or
// false and leaves its out value alone on false. Any thread may call them.
#pragma once

#include "build/BuildHost.h"

#include <string>

// Stores the full path of VC\Auxiliary\Build\<scriptName> of the first
// installation that has it.
bool FindVcvarsScript(const std::string& scriptName, std::string& fullPath,
                      const BuildHost& host = SystemBuildHost());
bool FindVcvars32(std::string& fullPath, const BuildHost& host = SystemBuildHost());
bool FindVcvars64(std::string& fullPath, const BuildHost& host = SystemBuildHost());
bool FindVcvarsall(std::string& fullPath, const BuildHost& host = SystemBuildHost());

// True when the installation of the vcvars script `vcvarsPath` holds a
// VC\Tools\MSVC folder whose name starts with `versionPrefix` (a text
// prefix: "14.29" matches 14.29.30133; an empty prefix matches any folder).
bool HasMsvcToolset(const std::string& vcvarsPath, const std::string& versionPrefix);
