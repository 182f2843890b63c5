// ChildCompile.h: running one stand-in compile in a child process, so that a
// compiler crash or hang never takes down the program that loaded the
// library. Internal to the Linux compiler stand-in; both of its front doors
// (DxcCreateInstance and D3DCompile) compile through here.
//
// The child is our small worker program beside the library: the parent sends
// the request over a socket, answers the child's #include requests with the
// caller's loader, and reads back the bytecode and messages. A worker that
// dies, hangs past the time limit or answers out of form gives a failed
// compile with the error kCompilerStopped and is killed. A worker whose
// compile went through is kept for the next compile (a few at most). One
// worker is started ahead, when the library is initialised, and another in
// place of each one killed, so that no compile waits for a worker to start
// and set its compiler up; when the program ends, its idle workers end too.
#pragma once

#include "HlslCompiler.h"

#include <chrono>
#include <string>

namespace standin {

inline constexpr std::string_view kCompilerStopped = "internal compiler error: the compiler stopped on this text";

// The worker program's file name; it is built beside libdxcompiler.so.
inline constexpr std::string_view kWorkerName = "dxcompiler_worker";

// Long enough that the largest shaders compile on a loaded machine.
inline constexpr std::chrono::milliseconds kCompileTimeLimit{15000};

// The file descriptor on which the worker talks to its parent.
inline constexpr int kWorkerSocket = 3;

// The worker beside the library (or program) this code is part of.
std::string WorkerBesideLibrary();

// Starts a worker for the next compile unless one is idle already, and
// returns without waiting for it: the worker sets its compiler up while the
// caller goes on. Without a path, the worker beside the library. A worker
// that cannot start is left to the compile that would use it, which reports
// it. Thread safety: any thread.
void StartWorkerAhead();
void StartWorkerAhead(const std::string& workerPath);

// Compiles `request` in a child running the worker beside the library, within
// kCompileTimeLimit. Thread safety: any thread, several at once (a worker
// serves one compile at a time).
CompileOutput CompileHlslInChild(const CompileRequest& request);

// The same with another worker program and time limit.
CompileOutput CompileHlslInChild(const CompileRequest& request, const std::string& workerPath,
                                 std::chrono::milliseconds timeLimit);

// The worker's side: sets the compiler up (WarmUpCompiler), then reads
// requests from `socket`, compiles each in this process and writes the
// result back, until the parent closes the socket. Returns the worker's exit
// code.
int ServeCompile(int socket);

}  // namespace standin
