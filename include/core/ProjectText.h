// ProjectText.h: the text of project.json to and from a Project, for callers
// that hold no JSON values of their own; the JSON library, and the time its
// parser takes to compile, stay in ProjectText.cpp. The value-level
// conversions are in ProjectJson.h.
#pragma once

#include "core/Project.h"

#include <iosfwd>
#include <string>
#include <string_view>

// Reads the first JSON value of `stream` as a project; what follows it is not
// examined. Throws (a std::exception of the JSON library) when the text is not
// JSON or a required key is missing or mistyped.
Project ReadProjectJson(std::istream& stream);

// Reads `text` as a project; it must hold one JSON value and nothing else but
// blanks. Throws as ReadProjectJson.
Project ProjectFromJsonText(std::string_view text);

// The text of `project` as project.json stores it: indent 4, keys in byte
// order, CR LF line ends, no line end after the closing brace. False, with
// `error` set when given, when the text cannot be built (a text that is not
// UTF-8, a number that is not finite).
bool WriteProjectJson(const Project& project, std::string& text, std::string* error);
