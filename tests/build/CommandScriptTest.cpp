// The text of build scripts in both dialects: the developer environment
// prelude, the file bytes, quoting of hostile paths and the interpreter's
// command line.
#include "build/CommandScript.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::TempFolder;

namespace {

// This PATH line opens the developer environment prelude and is 140 bytes long including its line
// feed.
constexpr char kPathReset[] =
    "set \"PATH=C:\\Windows\\System32;C:\\Windows\\System32\\downlevel;C:\\Windows;C:\\Windows\\System32\\Wbem;"
    "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\"\n";

// In batch files, each CR, LF or CRLF becomes CRLF, a final break is added if one is missing, and
// "@echo off" comes first. The shell dialect has no header, uses LF only, and adds a final LF only
// when one is absent.
TEST(CommandScript, BatchFileTextNormalisesLineBreaks) {
    struct Case {
        const char* script;
        const char* file;
    } cases[] = {
        {"", "@echo off\r\n\r\n"},
        {"cmd", "@echo off\r\ncmd\r\n"},
        {"cmd\n", "@echo off\r\ncmd\r\n"},
        {"cmd\r", "@echo off\r\ncmd\r\n"},
        {"a\r\r\nb", "@echo off\r\na\r\n\r\nb\r\n"},
        {"a\r\nb\nc\rd", "@echo off\r\na\r\nb\r\nc\r\nd\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptFileText(ScriptDialect::WindowsBatch, c.script), c.file) << c.script;
    }
    EXPECT_EQ(ScriptFileText(ScriptDialect::PosixShell, ""), "\n");
    EXPECT_EQ(ScriptFileText(ScriptDialect::PosixShell, "a\r\nb\rc"), "a\nb\nc\n");
    EXPECT_EQ(ScriptFileText(ScriptDialect::PosixShell, "a\n"), "a\n");
}

// Without vcvars, or without a vcvars path, or in the shell dialect, the script is the command
// itself with nothing added. Line endings come later, from ScriptFileText.
TEST(CommandScript, WithoutVcvarsTheScriptIsTheCommand) {
    CommandEnvironment environment;
    EXPECT_EQ(BuildCommandScript(ScriptDialect::WindowsBatch, environment, " x86", "\"cmake\" --version"),
              "\"cmake\" --version");
    environment.useVcvars = true;  // but no script path
    EXPECT_EQ(BuildCommandScript(ScriptDialect::WindowsBatch, environment, "", "x"), "x");
    environment.vcvarsScriptPath = "/opt/vs/vcvars32.bat";  // the shell dialect has no developer environment
    EXPECT_EQ(BuildCommandScript(ScriptDialect::PosixShell, environment, "", "x"), "x");
}

// The architecture argument already carries its leading space and is appended to the call as is.
// The errorlevel line stops the script when vcvars fails.
TEST(CommandScript, VcvarsWithoutSdkGivesFourLines) {
    CommandEnvironment environment;
    environment.useVcvars = true;
    environment.vcvarsScriptPath = "C:\\VS\\VC\\Auxiliary\\Build\\vcvarsall.bat";
    const std::string script =
        BuildCommandScript(ScriptDialect::WindowsBatch, environment, " x86 -vcvars_ver=14.29", "\"cmake\" --build b");
    EXPECT_EQ(std::string(kPathReset).size(), 140u);  // the line feed included
    EXPECT_EQ(script, std::string(kPathReset) +
                          "call \"C:\\VS\\VC\\Auxiliary\\Build\\vcvarsall.bat\" x86 -vcvars_ver=14.29 >nul\n"
                          "if errorlevel 1 exit /b %errorlevel%\n"
                          "\"cmake\" --build b\n");
}

// SDK lines follow the errorlevel check, written with backslashes. Each of INCLUDE, LIB and PATH
// lists only the folders that exist. Since bin/x86 was never created, the x86 script has no PATH
// line at all.
TEST(CommandScript, SdkBundleLinesKeepOnlyExistingFolders) {
    TempFolder root;
    const auto sdk = root.path() / "sdk";
    for (const char* folder : {"Include/ucrt", "Include/shared", "Include/um", "Lib/ucrt/x86", "Lib/um/x86",
                               "Lib/um/x64", "bin/x64"}) {
        std::filesystem::create_directories(sdk / folder);
    }
    CommandEnvironment environment;
    environment.useVcvars = true;
    environment.vcvarsScriptPath = "C:\\vcvars32.bat";
    environment.sdk = {true, sdk, sdk / "Include", sdk / "Lib", sdk / "bin", "10.0.22621.0"};
    environment.x86 = true;
    const std::string s = PathToUtf8(sdk);
    std::string bs = s;
    for (char& c : bs) {
        if (c == '/') c = '\\';
    }
    // x86: no bin\x86 folder, so no PATH line; INCLUDE without winrt and cppwinrt.
    EXPECT_EQ(BuildCommandScript(ScriptDialect::WindowsBatch, environment, "", "cmd"),
              std::string(kPathReset) + "call \"C:\\vcvars32.bat\" >nul\n" + "if errorlevel 1 exit /b %errorlevel%\n" +
                  "set \"WindowsSdkDir=" + bs + "\\\"\n" + "set \"WindowsSDKVersion=10.0.22621.0\\\"\n" +
                  "set \"INCLUDE=" + bs + "\\Include\\ucrt;" + bs + "\\Include\\shared;" + bs +
                  "\\Include\\um;%INCLUDE%\"\n" + "set \"LIB=" + bs + "\\Lib\\ucrt\\x86;" + bs +
                  "\\Lib\\um\\x86;%LIB%\"\n" + "cmd\n");
    environment.x86 = false;
    const std::string x64 = BuildCommandScript(ScriptDialect::WindowsBatch, environment, "", "cmd");
    EXPECT_NE(x64.find("set \"LIB=" + bs + "\\Lib\\um\\x64;%LIB%\"\n"), std::string::npos);
    EXPECT_NE(x64.find("set \"PATH=" + bs + "\\bin\\x64;%PATH%\"\n"), std::string::npos);

    // Missing folders are dropped and the value is single-quoted and exported. If every folder is
    // missing nothing is appended, so the second call leaves the text unchanged.
    std::string shell;
    AppendEnvPrepend(ScriptDialect::PosixShell, shell, "LIB", {sdk / "Lib/um/x86", sdk / "missing"});
    EXPECT_EQ(shell, "LIB='" + s + "/Lib/um/x86':\"$LIB\"; export LIB\n");
    AppendEnvPrepend(ScriptDialect::WindowsBatch, shell, "LIB", {sdk / "missing"});
    EXPECT_EQ(shell, "LIB='" + s + "/Lib/um/x86':\"$LIB\"; export LIB\n");
}

// Batch quoting doubles each percent sign and wraps the path in double quotes, leaving parentheses
// and ampersands alone. Shell quoting uses single quotes and closes, escapes and reopens them
// around an embedded quote.
TEST(CommandScript, PathsWithExpandingCharactersStayLiteral) {
    EXPECT_EQ(QuoteScriptPath(ScriptDialect::WindowsBatch, "C:\\A%TEMP%B\\x (1)&y"), "\"C:\\A%%TEMP%%B\\x (1)&y\"");
    EXPECT_EQ(QuoteScriptPath(ScriptDialect::PosixShell, "/t/it's $HOME `x` \\n"), "'/t/it'\\''s $HOME `x` \\n'");

    CommandEnvironment environment;
    environment.useVcvars = true;
    environment.vcvarsScriptPath = "C:\\100%\\vcvars32.bat";
    // CALL expands a second time: four percent signs stand for one.
    EXPECT_NE(BuildCommandScript(ScriptDialect::WindowsBatch, environment, "", "x")
                  .find("call \"C:\\100%%%%\\vcvars32.bat\" >nul\n"),
              std::string::npos);
}

// Script names are quorvalin_cmd_<process>_<time> with .bat or .sh. A batch script runs through a
// command line starting with "cmd.exe /S /C" and the quoted path inside one more pair of quotes.
// The shell passes the path as its only argument.
TEST(CommandScript, FileNameAndLaunchPerDialect) {
    EXPECT_EQ(ScriptFileName(ScriptDialect::WindowsBatch, 4242, 123456789), "quorvalin_cmd_4242_123456789.bat");
    EXPECT_EQ(ScriptFileName(ScriptDialect::PosixShell, 7, 9), "quorvalin_cmd_7_9.sh");

    const auto batch = ScriptLaunch(ScriptDialect::WindowsBatch, "C:\\Windows\\System32\\cmd.exe",
                                    "C:\\Users\\A (x)&B\\Temp\\quorvalin_cmd_1_2.bat");
    EXPECT_EQ(batch.program, std::filesystem::path("C:\\Windows\\System32\\cmd.exe"));
    ASSERT_TRUE(batch.windowsCommandLine.has_value());
    EXPECT_EQ(*batch.windowsCommandLine, "cmd.exe /S /C \"\"C:\\Users\\A (x)&B\\Temp\\quorvalin_cmd_1_2.bat\"\"");
    EXPECT_TRUE(batch.captureOutput);

    const auto shell = ScriptLaunch(ScriptDialect::PosixShell, "/bin/sh", "/tmp/a b/quorvalin_cmd_1_2.sh");
    EXPECT_EQ(shell.program, std::filesystem::path("/bin/sh"));
    EXPECT_EQ(shell.arguments, std::vector<std::string>{"/tmp/a b/quorvalin_cmd_1_2.sh"});
    EXPECT_TRUE(shell.captureOutput);
}

}  // namespace
