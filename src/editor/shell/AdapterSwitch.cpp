// AdapterSwitch.cpp: moving the IDE to another GPU adapter at run time: the
// Device menu, the request and the teardown and rebuild that keeps the
// project and editor state.
#include "editor/shell/QuorvalinApp.h"
#include "editor/shell/QuorvalinIDE.h"

namespace Quorvalin {

void QuorvalinIDE::DrawDeviceMenu() {}

void QuorvalinApp::RequestAdapterSwitch(int) {}

void QuorvalinApp::ReinitializeForAdapter() {}

}  // namespace Quorvalin
