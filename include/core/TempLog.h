// TempLog.h: the start-up trace file "quorvalin_log.txt" in the user's
// temporary folder, for machines where no console is visible.
#pragma once

#include <string_view>

// Appends `line` and a line end to the log. The file is opened and closed
// for every line, so each line is on disk when the call returns. Never fails
// visibly: when the file cannot be opened nothing is written.
void AppendLogLine(std::string_view line);
