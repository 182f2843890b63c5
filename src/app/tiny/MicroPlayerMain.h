// MicroPlayerMain.h: the micro player's process: its own pack turned into a
// playable one, then the player's run loop over it.
#pragma once

#include "runtime/PlayerOptions.h"

#include <string>
#include <vector>

// Reads the pack on the running executable and plays it with the player
// options of `arguments`. A missing or damaged pack is reported in a
// message box ("This demo cannot start: " and the reason) and ends with 1;
// otherwise the run loop's exit code.
int RunMicroPlayer(const std::vector<std::string>& arguments);
