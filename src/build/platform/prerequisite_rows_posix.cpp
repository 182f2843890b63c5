// prerequisite_rows_posix.cpp: the compiler and Direct3D 12 headers a Linux
// build of the player uses, as the prerequisite check sees them.
#include "build/platform/PrerequisiteRows.h"

#include "build/BuildPaths.h"
#include "build/PathSearch.h"
#include "build/WindowsSdkDiscovery.h"

// d3d12.h of the DirectX-Headers this program was configured with; CMake
// fills it in (empty when it found none).
#ifndef QUORVALIN_DIRECTX_D3D12_HEADER
#define QUORVALIN_DIRECTX_D3D12_HEADER ""
#endif

bool HasCompilerTools(const BuildHost& host) {
    return IsOnPath("c++", host);
}

bool HasPlatformSdkHeaders(const BuildHost& host) {
    std::string includeFolder;
    return EntryExists(QUORVALIN_DIRECTX_D3D12_HEADER) ||
           HasInstalledWindowsSdk(includeFolder, host);
}
