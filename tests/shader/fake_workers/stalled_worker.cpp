// stalled_worker.cpp: a compiler worker that never answers, standing in for a
// compiler that hangs on a text.
#include <unistd.h>

int main() {
    for (;;) {
        pause();
    }
}
