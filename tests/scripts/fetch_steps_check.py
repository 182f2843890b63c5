#!/usr/bin/env python3
"""Checks that nothing configures the tree before the third-party fetch.

A fresh clone lacks the third-party files that configuring needs
(scripts/fetch-third-party.sh fetches them), so every way we give of
configuring must run that fetch first, and that fetch must cover every file
a configure error asks for.

fetch_steps_check.py <source root> commands
    Every command of README.md (each inline code span, each line of a fenced
    block) that configures (`cmake --preset ...` or `cmake -S ...`) runs
    scripts/fetch-third-party.sh earlier in the same command; every script
    (scripts/*.sh, .ci/run) that configures calls it on an earlier line.

fetch_steps_check.py <source root> errors
    Every fetch script that a CMake configure error names
    (message(FATAL_ERROR ... "run scripts/fetch-<name>.sh" ...)) exists and is
    called by scripts/fetch-third-party.sh.

Each fault is one line beginning with "FAILED:"; the exit code is 1 then.
"""

import os
import re
import sys

FETCH = "scripts/fetch-third-party.sh"
CONFIGURE = re.compile(r"\bcmake\s+(?:--preset\b|-S\b)")
FETCH_CALL = re.compile(r"(?:^|[\s;&|(])(?:\./)?" + re.escape(FETCH) + r"(?![\w.-])")
SCRIPT_CALL = re.compile(r"(?:^|[\s;&|(])(?:\./)?scripts/(fetch-[\w.-]+\.sh)(?![\w.-])")
NAMED_FETCH = re.compile(r"scripts/(fetch-[\w.-]+\.sh)")
COMMENT_OR_MESSAGE = re.compile(r"#[^\n]*|\bmessage\s*\(", re.IGNORECASE)


def read(root, relative):
    with open(os.path.join(root, relative), encoding="utf-8") as f:
        return f.read()


def shell_code(line):
    """The line without its shell comment (a '#' at its start or after a blank)."""
    return re.sub(r"(?:^|\s)#.*", "", line)


def readme_commands(text):
    """Each command of the README: the lines of fenced blocks (continuations
    joined) and the inline code spans of the rest, whitespace collapsed."""
    commands = []
    prose = []
    fenced = None
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            if fenced is None:
                fenced = []
            else:
                commands.extend("\n".join(fenced).replace("\\\n", " ").splitlines())
                fenced = None
            prose.append("")
        elif fenced is not None:
            fenced.append(shell_code(line))
        else:
            prose.append(line)
    commands.extend(re.findall(r"`([^`]+)`", "\n".join(prose)))
    return [" ".join(c.split()) for c in commands if c.strip()]


def fetches_before_configure(command):
    """False when a part of the command configures before any part fetched."""
    fetched = False
    for part in re.split(r"&&|\|\||;|\|", command):
        if CONFIGURE.search(part) and not fetched:
            return False
        if FETCH_CALL.search(part):
            fetched = True
    return True


def check_commands(root):
    faults = []
    commands = [c for c in readme_commands(read(root, "README.md")) if CONFIGURE.search(c)]
    if not commands:
        faults.append("README.md: no command that configures (cmake --preset) was found; "
                      "the check no longer reads the README's commands")
    for command in commands:
        if not fetches_before_configure(command):
            faults.append(f"README.md: `{command}` configures without running {FETCH} first")

    scripts = sorted(os.path.join("scripts", name) for name in os.listdir(os.path.join(root, "scripts"))
                     if name.endswith(".sh")) + [os.path.join(".ci", "run")]
    for script in scripts:
        fetched = False
        for number, line in enumerate(read(root, script).splitlines(), 1):
            code = shell_code(line)
            if CONFIGURE.search(code) and not fetched:
                faults.append(f"{script}:{number}: configures ({code.strip()}) without calling {FETCH} before")
            if FETCH_CALL.search(code):
                fetched = True
    return faults, f"{len(commands)} configuring commands of README.md and {len(scripts)} scripts"


def cmake_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".":
            subfolders[:] = [s for s in subfolders if s not in ("build", ".git")]
        for name in files:
            if name.endswith("CMakeLists.txt") or name.endswith(".cmake"):
                yield os.path.relpath(os.path.join(folder, name), root)


def error_messages(text):
    """The text of each message(FATAL_ERROR|SEND_ERROR ...) call, comments skipped."""
    messages = []
    i = 0
    while True:
        match = COMMENT_OR_MESSAGE.search(text, i)
        if not match:
            return messages
        i = match.end()
        if match.group(0).startswith("#"):
            continue
        # The call's arguments up to its unquoted closing parenthesis.
        quoted = False
        start = i
        while i < len(text):
            c = text[i]
            if c == "\\" and quoted:
                i += 2
                continue
            if c == '"':
                quoted = not quoted
            elif c == ")" and not quoted:
                break
            i += 1
        arguments = text[start:i]
        if re.match(r"\s*(FATAL_ERROR|SEND_ERROR)\b", arguments):
            messages.append(arguments)


def check_errors(root):
    faults = []
    named = {}
    for path in sorted(cmake_files(root)):
        for message in error_messages(read(root, path)):
            for script in NAMED_FETCH.findall(message):
                named.setdefault(script, path)
    if not named:
        faults.append("no CMake configure error names a scripts/fetch-*.sh; "
                      "the check no longer finds them")
    called = set()
    for line in read(root, FETCH).splitlines():
        called.update(SCRIPT_CALL.findall(shell_code(line)))
    for script, path in sorted(named.items()):
        if not os.path.isfile(os.path.join(root, "scripts", script)):
            faults.append(f"{path}: its configure error names scripts/{script}, which does not exist")
        if script not in called:
            faults.append(f"{path}: its configure error names scripts/{script}, which {FETCH} does not call")
    return faults, f"{len(named)} fetch scripts named by configure errors ({', '.join(sorted(named))})"


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("commands", "errors"):
        sys.exit("usage: fetch_steps_check.py <source root> commands|errors")
    root = sys.argv[1]
    if not os.path.isfile(os.path.join(root, FETCH)):
        print(f"FAILED: {FETCH} does not exist")
        return 1
    faults, checked = (check_commands if sys.argv[2] == "commands" else check_errors)(root)
    for fault in faults:
        print(f"FAILED: {fault}")
    print(f"fetch_steps_check: checked {checked}: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
