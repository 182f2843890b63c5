// load_compiler_and_exit.cpp: a program that loads the compiler library
// beside it, as the IDE and the build tool do, waits until the worker the
// library starts ahead is running, prints "worker <pid>" and ends without a
// single compile.
#include "../WorkerProcesses.h"
#include "shader/DxcContext.h"

#include <unistd.h>

#include <cstdio>

int main() {
    DxcContext context;
    if (!context.Load()) {
        std::puts("the compiler library did not load");
        return 1;
    }
    char self[4096];
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0) {
        return 1;
    }
    const std::string path(self, static_cast<std::size_t>(size));
    const std::string worker = path.substr(0, path.rfind('/') + 1) + "dxcompiler_worker";
    std::vector<pid_t> workers;
    if (!worker_testing::WaitUntil([&] { return !(workers = worker_testing::Workers(getpid(), worker)).empty(); })) {
        std::puts("no worker started");
        return 1;
    }
    std::printf("worker %d\n", static_cast<int>(workers.front()));
    return 0;
}
