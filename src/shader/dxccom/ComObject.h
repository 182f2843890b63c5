// ComObject.h: reference counting and QueryInterface for the COM objects of
// our DXC-compatible compiler libraries.
//
// Each object implements one interface chain (IUnknown -> ... -> Interface),
// so one vtable serves every interface it answers to. The count is atomic:
// the product may release results on another thread than the one that made
// them.
#pragma once

#include "platform/D3D12Api.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

namespace dxccom {

// GUID equality. Not the SDK stubs' operator==: on Linux it reads the GUID
// through uint32_t pointers, which breaks under strict aliasing at -O2.
inline bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

inline constexpr IID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

template <class Interface>
class ComObject : public Interface {
public:
    using Interface::QueryInterface;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (SameGuid(iid, kIID_IUnknown) || Implements(iid)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override {
        return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

    // Whether the object answers to `iid` (IUnknown is handled above).
    virtual bool Implements(REFIID iid) const = 0;

    static bool OneOf(REFIID iid, std::initializer_list<IID> iids) {
        for (const IID& candidate : iids) {
            if (SameGuid(iid, candidate)) {
                return true;
            }
        }
        return false;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Hands a new object (created with one reference) to the caller as `iid`, or
// releases it and fails when it does not implement `iid`.
template <class Object>
HRESULT HandOut(Object* object, REFIID iid, void** out) {
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

}  // namespace dxccom
