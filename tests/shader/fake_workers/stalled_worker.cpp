// stalled_worker.cpp: a compiler worker that takes a request and never
// answers, standing in for a compiler that hangs on a text. Idle, it ends
// when its parent closes the socket, as the real worker does.
#include <unistd.h>

int main() {
    char byte = 0;
    if (read(3, &byte, 1) <= 0) {
        return 0;
    }
    for (;;) {
        pause();
    }
}
