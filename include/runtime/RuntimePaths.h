// RuntimePaths.h: the player's small path helpers for finding project files
// beside the executable or the project file.
//
// They work on path text, as the player stores and compares it; both '\' and
// '/' count as separators. Used by the compact track lookup
// (runtime/CompactTrackFile.h) and the player's other file lookups.
#pragma once

#include <string>
#include <string_view>

// The text before the last '\' or '/' (the separator excluded); empty when
// there is none.
std::string ParentFolder(std::string_view path);

// The running executable's folder (ParentFolder of its path as UTF-8); empty
// when the path is unknown.
std::string RuntimeExeFolder();

// `folder` and `path` joined with one separator: either alone when the other
// is empty; one separator dropped when both have one at the join; the
// platform's separator ('\' on Windows, '/' elsewhere) added when neither
// has; otherwise the two put together as they are.
std::string JoinPath(std::string_view folder, std::string_view path);
