// MicroModules.h: the micro build's shader modules: building the module
// table from a project, adding one module, giving a module's helper
// functions private names, compiling one module, and the compact track
// written with the table's ids.
//
// One module per used built-in transition, per scene and per enabled post
// pass, each with an entry function of its own so that all can live in one
// combined text (the ubershader). Used by the micro shader step, the compact
// track, the shared-function analysis and the ubershader viewer's source.
// Nothing here joins modules or writes shader files (build/Ubershader.h).
#pragma once

#include "build/BuildRequest.h"
#include "core/ByteIo.h"
#include "core/MicroModuleTable.h"
#include "core/Project.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class DxcContext;

// The table of `project`'s modules: the used transitions in slot order
// (entries t0, t1, ... labelled "Transition <slot>"), then each scene ("s<i>",
// "Scene <i>") followed by its enabled post passes ("p<n>", n counting enabled
// passes over the whole project, "Scene <i> PostFX <m>"). Disabled passes and
// unused slots keep 0xFFFF. With `renameHelpers`, every module's helpers get
// private names as they are added. Compute effects never become modules.
//
// Returns false, leaving `table` unchanged and setting `error`, when the
// project needs more modules than ids exist (kMaxMicroModules); ids are never
// shared between modules.
[[nodiscard]] bool BuildMicroModuleTable(const Project& project, bool renameHelpers, MicroModuleTable& table,
                                         std::string& error);

// Adds one module: `source` made to define `entryPoint` (EnsureEntryFunction),
// its helpers renamed when `renameHelpers` is set, minified. Returns the new
// module's id, or 0xFFFF with nothing added when the text came out empty or
// the table is full (kMaxMicroModules modules).
std::uint16_t AddMicroModule(MicroModuleTable& table, bool renameHelpers, std::string_view source,
                             std::string_view entryPoint, std::string_view label);

// `source` with every function it defines, other than `entryPoint` and the
// names in `sharedNames` (when given), renamed to "__<entryPoint>_<name>" at
// its definition and at every call (the name followed, after white space, by
// '('). A variable of the same name is left alone. Text-level only: comments
// and string literals are scanned like code. Returned unchanged when nothing
// was renamed.
std::string RenameModuleHelpers(std::string_view source, std::string_view entryPoint,
                                const std::set<std::string>* sharedNames = nullptr);

// Compiles a complete module shader (entry "PSMain", profile "ps_6_0",
// optimised) with `compiler`. On success the bytecode replaces `bytecode`'s
// content and the result is true; warnings are not logged. On failure every
// diagnostic's message goes to `log`, one line each in the compiler's order,
// `bytecode` is left as it was, and the result is false.
bool CompileMicroModule(DxcContext& compiler, const BuildLogCallback& log, const std::string& source,
                        const std::wstring& sourceName, std::vector<std::uint8_t>& bytecode);

// The compact track of `project` ("TKR3"), with the scene, post-pass and
// transition module ids of its module table (helpers not renamed). Returns
// false, leaving `out` unchanged and setting `error`, only when the table
// cannot be built (see BuildMicroModuleTable).
[[nodiscard]] bool WriteCompactTrack(const Project& project, ByteVector& out, std::string& error);
