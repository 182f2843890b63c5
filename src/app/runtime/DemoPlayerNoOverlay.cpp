// DemoPlayerNoOverlay.cpp: the overlay of a player built without the
// interface library (QUORVALIN_RUNTIME_IMGUI off): no title bar, no debug
// overlay, nothing drawn over the picture. Frames skip the UI steps because
// UiRunning stays false.
#include "runtime/DemoPlayer.h"

void DemoPlayer::StartUi(platform::AppWindow* /*window*/) {}

void DemoPlayer::StopUi() {}

bool DemoPlayer::UiRunning() const {
    return false;
}

void DemoPlayer::BeginUiFrame() {}

void DemoPlayer::BuildTitleBar() {}

void DemoPlayer::BuildDebugOverlay() {}

void DemoPlayer::FinishUiFrame() {}
