// A shared library whose DxcCreateInstance refuses every object: the compiler
// context loads it but ends up half-initialised.
#include "platform/D3D12Api.h"

extern "C" __attribute__((visibility("default"))) HRESULT DxcCreateInstance(REFCLSID, REFIID, LPVOID* object) {
    if (object) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}
