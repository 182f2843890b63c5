// HelperNames.h: which functions a module text defines and which names it
// calls, as the helper renaming sees them; private to the build library.
//
// A definition is "<word> <name>(...)" followed by '{', found anywhere,
// bodies included, by the same step as the function scanner's (see
// HlslScan.h: a qualifier or a directive line before it does not hide it); a
// call is a name followed, after white space, by '('. Text-level only, like
// the rest of the build's HLSL tools.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace helper_names {

// Names of the functions `text` defines, in text order, repeats kept. An
// unbalanced '(' ends the search with what was found before it.
std::vector<std::string> DefinedFunctions(std::string_view text);

// Whether `text` holds the identifier `name` followed, after white space, by '('.
bool CallsFunction(std::string_view text, std::string_view name);

}  // namespace helper_names
