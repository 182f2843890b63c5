// PrerequisiteRows.h: the two prerequisite checks whose meaning differs by
// platform: the C++ compiler tools and the Direct3D 12 headers a build of
// the player compiles with. The other checks are the same everywhere.
//
// One implementation per OS beside this header (prerequisite_rows_*.cpp).
#pragma once

#include "build/BuildHost.h"

// Windows: vcvars64.bat of a Visual Studio 2022 installation. POSIX: a C++
// compiler ("c++") on PATH.
bool HasCompilerTools(const BuildHost& host);

// Windows: an installed Windows SDK with um\d3d12.h. POSIX: DirectX-Headers'
// d3d12.h, the headers the Linux build compiles against.
bool HasPlatformSdkHeaders(const BuildHost& host);
