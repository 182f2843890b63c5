// A shared library that loads but exports no DxcCreateInstance: the compiler
// context must treat it like a missing library.
extern "C" __attribute__((visibility("default"))) int QuorvalinNotACompiler() {
    return 0;
}
