// prerequisite_rows_win32.cpp: Visual Studio and the Windows Kits as the
// prerequisite check sees them on Windows.
#include "build/platform/PrerequisiteRows.h"

#include "build/VisualStudioDiscovery.h"
#include "build/WindowsSdkDiscovery.h"

bool HasCompilerTools(const BuildHost& host) {
    std::string script;
    return FindVcvars64(script, host);
}

bool HasPlatformSdkHeaders(const BuildHost& host) {
    std::string includeFolder;
    return HasInstalledWindowsSdk(includeFolder, host);
}
