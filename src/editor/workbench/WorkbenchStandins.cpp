// WorkbenchStandins.cpp: the record the workbench's stand-ins (the
// *Standin.cpp files of this folder) write what the shell called into.
#include "editor/workbench/WorkbenchStandins.h"

namespace workbench_standin {

Record& Calls() {
    static Record record;
    return record;
}

}  // namespace workbench_standin
