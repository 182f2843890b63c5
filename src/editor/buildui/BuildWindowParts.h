// BuildWindowParts.h: the sections of the Build Settings window that
// ShowBuildSettingsWindow draws in turn, each in its own file: the micro
// conflict chooser (MicroConflictChooser.cpp) and the Build Now row with the
// build console (BuildNowPanel.cpp). UI thread only.
#pragma once

namespace Quorvalin {

class QuorvalinIDE;

// Frame start: for a Micro-Demo target, re-analyses the conflicts when
// asked and counts the unresolved groups.
void PrepareMicroConflicts(QuorvalinIDE& ide);
// The "Micro Ubershader Conflicts" section; saves the project's user file
// when the kept lists changed.
void DrawMicroConflictSection(QuorvalinIDE& ide);
// "Unresolved conflicts: %d" for a Micro-Demo target with any.
void DrawUnresolvedConflictSummary(const QuorvalinIDE& ide);

// Close, Build Now, Demo Folder, why Build Now is disabled, the conflict
// summary and the console. `runningAtFrameStart` is buildRunning as the
// frame began. False when Build Now stopped early and the window must end
// this frame without drawing the rest.
bool DrawBuildNowSection(QuorvalinIDE& ide, bool runningAtFrameStart);

// The Build Now sequence: save, output name, root folder, micro preflight,
// console header, launch. False when it stopped before the launch.
bool RunBuildNow(QuorvalinIDE& ide);

}  // namespace Quorvalin
