// CommandScript.h: the text of the scripts the build pipeline runs, in the
// host interpreter's dialect: quoting a path for a script, the developer
// environment prelude around a command, the file bytes and name of a
// temporary script, and how the interpreter is started on it.
//
// Pure text work, the same on every host, so tests compose both dialects.
// Running a script is CommandRunner.h's job.
#pragma once

#include "build/WindowsSdkDiscovery.h"
#include "build/platform/CommandShell.h"
#include "platform/Process.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using platform::ScriptDialect;

// How BuildCommandScript wraps a command. Read anew at every call, so the
// caller may change it between retries.
struct CommandEnvironment {
    bool useVcvars = false;        // run inside a Visual Studio developer environment
    std::string vcvarsScriptPath;  // vcvars64.bat, vcvars32.bat or vcvarsall.bat; empty: none
    WindowsSdkBundle sdk;  // a local SDK bundle; ignored unless found
    bool x86 = false;  // the SDK's x86 library and tool folders rather than x64
};

// A path as one word of a script: batch: in double quotes, every '%' doubled
// (cmd expands %NAME% even inside quotes); shell: in single quotes, a single
// quote written '\'' (nothing inside single quotes is expanded).
std::string QuoteScriptPath(ScriptDialect dialect, std::string_view path);

// The script text for `command` (one command line, used unchanged; its
// lines end with a single line feed). Without a developer environment (use
// vcvars off, no script path, or the shell dialect, whose hosts have none)
// it is the command alone. In batch: reset PATH to the system folders, call
// the vcvars script with `vcvarsArguments` (each with its leading blank),
// stop on its failure, point at the SDK bundle when found, then the command.
std::string BuildCommandScript(ScriptDialect dialect, const CommandEnvironment& environment,
                               std::string_view vcvarsArguments, std::string_view command);

// Appends one line that puts those of `folders` that exist, in order, in
// front of the environment variable `name`; nothing when none exists.
// Batch: set "NAME=a;b;%NAME%"; shell: NAME='a':'b':"$NAME"; export NAME.
void AppendEnvPrepend(ScriptDialect dialect, std::string& script, std::string_view name,
                      const std::vector<std::filesystem::path>& folders);

// The file content for `script`, as UTF-8 text before the interpreter's
// encoding. Batch: "@echo off" and every line break (CR LF, lone CR, lone LF)
// as CR LF, with one CR LF more when the result is shorter than two bytes or
// does not end in one. Shell: every line break as LF, with one LF more when
// the text does not end in one; no header.
std::string ScriptFileText(ScriptDialect dialect, std::string_view script);

// "quorvalin_cmd_<pid>_<ms since boot>.bat" or ".sh".
std::string ScriptFileName(ScriptDialect dialect, std::uint64_t processId, std::uint64_t millisecondsSinceBoot);

// How the interpreter at `interpreter` is started on `scriptFile`, with its
// output captured. Batch: cmd.exe /S /C ""<file>"", so a path with blanks,
// parentheses or '&' stays one word; shell: /bin/sh <file>.
platform::ProcessStart ScriptLaunch(ScriptDialect dialect, const std::filesystem::path& interpreter,
                                    const std::filesystem::path& scriptFile);
