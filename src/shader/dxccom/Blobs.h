// Blobs.h: the byte and text blobs our DXC-compatible compiler libraries hand
// out.
#pragma once

#include "ComObject.h"
#include "shader/DxcApi.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dxccom {

// Bytes with an optional code page (0: unknown), as IDxcUtils::CreateBlob and
// compiled objects give them.
class DataBlob final : public ComObject<IDxcBlobEncoding> {
public:
    DataBlob(const void* data, std::size_t size, UINT32 codePage)
        : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size),
          codePage_(codePage) {}

    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return bytes_.size(); }
    HRESULT STDMETHODCALLTYPE GetEncoding(BOOL* known, UINT32* codePage) override {
        if (known) {
            *known = codePage_ != DXC_CP_ACP;
        }
        if (codePage) {
            *codePage = codePage_;
        }
        return S_OK;
    }

private:
    bool Implements(REFIID iid) const override { return OneOf(iid, {IID_IDxcBlob, IID_IDxcBlobEncoding}); }

    std::vector<std::uint8_t> bytes_;
    UINT32 codePage_;
};

// UTF-8 text followed by a zero byte, which the buffer size counts and the
// string length does not (as with Microsoft's compiler).
class TextBlob final : public ComObject<IDxcBlobUtf8> {
public:
    explicit TextBlob(std::string_view text) : text_(text) {}

    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return text_.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return text_.size() + 1; }
    HRESULT STDMETHODCALLTYPE GetEncoding(BOOL* known, UINT32* codePage) override {
        if (known) {
            *known = TRUE;
        }
        if (codePage) {
            *codePage = DXC_CP_UTF8;
        }
        return S_OK;
    }
    LPCSTR STDMETHODCALLTYPE GetStringPointer() override { return text_.c_str(); }
    SIZE_T STDMETHODCALLTYPE GetStringLength() override { return text_.size(); }

private:
    bool Implements(REFIID iid) const override {
        return OneOf(iid, {IID_IDxcBlob, IID_IDxcBlobEncoding, IID_IDxcBlobUtf8});
    }

    std::string text_;
};

// ID3DBlob for D3DCompile (same identifier as IDxcBlob).
class D3DBlob final : public ComObject<ID3D10Blob> {
public:
    D3DBlob(const void* data, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return bytes_.size(); }

private:
    bool Implements(REFIID iid) const override { return SameGuid(iid, IID_IDxcBlob); }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace dxccom
