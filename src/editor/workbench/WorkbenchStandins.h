// WorkbenchStandins.h: the test side of the workbench's stand-ins (the
// *Standin.cpp files of this folder), until the workbench lands: what the
// shell called.
#pragma once

#include "platform/D3D12Api.h"

#include <functional>
#include <string>
#include <vector>

namespace workbench_standin {

struct Record {
};

Record& Calls();

}  // namespace workbench_standin
