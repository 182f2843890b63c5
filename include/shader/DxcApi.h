// DxcApi.h: the part of the DirectX Shader Compiler's COM interface the
// product uses, declared by us for both builds.
//
// MinGW ships no dxcapi.h and the compiler library is loaded at run time, so
// the interfaces, their identifiers and the entry point's type are declared
// here from the published API reference: same names, method order and
// identifiers as Microsoft's header. The Windows build talks to dxcompiler.dll
// through them, the Linux build to the project's own stand-in library. Methods
// the product never calls keep their vtable slot with their documented
// signature. Identifiers are passed explicitly (no __uuidof on these types).
#pragma once

#include "platform/D3D12Api.h"  // COM basics: IUnknown, GUID, HRESULT, WCHAR

// [SECTION] Plain types

struct IDxcBlob;
struct IDxcBlobEncoding;
struct IDxcBlobUtf8;
struct IDxcBlobWide;
struct IDxcIncludeHandler;
struct IDxcCompilerArgs;
struct IMalloc;
struct IStream;

// Code page of a text blob.
constexpr UINT32 DXC_CP_ACP = 0;
constexpr UINT32 DXC_CP_UTF16 = 1200;
constexpr UINT32 DXC_CP_UTF8 = 65001;

// Kinds of output a compile result can hold.
enum DXC_OUT_KIND : int {
    DXC_OUT_NONE = 0,
    DXC_OUT_OBJECT = 1,
    DXC_OUT_ERRORS = 2,
};

// Source text handed to a compile.
struct DxcBuffer {
    LPCVOID Ptr;
    SIZE_T Size;
    UINT Encoding;  // 0: unknown or the blob's own code page
};

struct DxcDefine {
    LPCWSTR Name;
    LPCWSTR Value;
};

// [SECTION] Interfaces

struct IDxcBlob : public IUnknown {
    virtual LPVOID STDMETHODCALLTYPE GetBufferPointer() = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetBufferSize() = 0;
};

struct IDxcBlobEncoding : public IDxcBlob {
    virtual HRESULT STDMETHODCALLTYPE GetEncoding(BOOL* pKnown, UINT32* pCodePage) = 0;
};

// Text in UTF-8, always followed by a terminating zero byte. GetBufferSize
// counts that terminator; GetStringLength does not.
struct IDxcBlobUtf8 : public IDxcBlobEncoding {
    virtual LPCSTR STDMETHODCALLTYPE GetStringPointer() = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetStringLength() = 0;
};

struct IDxcBlobWide : public IDxcBlobEncoding {
    virtual LPCWSTR STDMETHODCALLTYPE GetStringPointer() = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetStringLength() = 0;
};

struct IDxcIncludeHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE LoadSource(LPCWSTR pFilename, IDxcBlob** ppIncludeSource) = 0;
};

struct IDxcOperationResult : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* pStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResult(IDxcBlob** ppResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorBuffer(IDxcBlobEncoding** ppErrors) = 0;
};

struct IDxcResult : public IDxcOperationResult {
    virtual BOOL STDMETHODCALLTYPE HasOutput(DXC_OUT_KIND dxcOutKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutput(DXC_OUT_KIND dxcOutKind, REFIID iid, void** ppvObject,
                                                IDxcBlobWide** ppOutputName) = 0;
    virtual UINT32 STDMETHODCALLTYPE GetNumOutputs() = 0;
    virtual DXC_OUT_KIND STDMETHODCALLTYPE GetOutputByIndex(UINT32 Index) = 0;
    virtual DXC_OUT_KIND STDMETHODCALLTYPE PrimaryOutput() = 0;
};

struct IDxcUtils : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateBlobFromBlob(IDxcBlob* pBlob, UINT32 offset, UINT32 length,
                                                         IDxcBlob** ppResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBlobFromPinned(LPCVOID pData, UINT32 size, UINT32 codePage,
                                                           IDxcBlobEncoding** ppBlobEncoding) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveToBlob(LPCVOID pData, IMalloc* pIMalloc, UINT32 size,
                                                 UINT32 codePage, IDxcBlobEncoding** ppBlobEncoding) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBlob(LPCVOID pData, UINT32 size, UINT32 codePage,
                                                 IDxcBlobEncoding** ppBlobEncoding) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadFile(LPCWSTR pFileName, UINT32* pCodePage,
                                               IDxcBlobEncoding** ppBlobEncoding) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyStreamFromBlob(IDxcBlob* pBlob, IStream** ppStream) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDefaultIncludeHandler(IDxcIncludeHandler** ppResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlobAsUtf8(IDxcBlob* pBlob, IDxcBlobUtf8** ppBlobEncoding) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBlobAsWide(IDxcBlob* pBlob, IDxcBlobWide** ppBlobEncoding) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDxilContainerPart(const DxcBuffer* pShader, UINT32 DxcPart,
                                                           void** ppPartData, UINT32* pPartSizeInBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReflection(const DxcBuffer* pData, REFIID iid,
                                                       void** ppvReflection) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildArguments(LPCWSTR pSourceName, LPCWSTR pEntryPoint,
                                                     LPCWSTR pTargetProfile, LPCWSTR* pArguments,
                                                     UINT32 argCount, const DxcDefine* pDefines,
                                                     UINT32 defineCount, IDxcCompilerArgs** ppArgs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPDBContents(IDxcBlob* pPDBBlob, IDxcBlob** ppHash,
                                                     IDxcBlob** ppContainer) = 0;
};

struct IDxcCompiler3 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Compile(const DxcBuffer* pSource, LPCWSTR* pArguments, UINT32 argCount,
                                              IDxcIncludeHandler* pIncludeHandler, REFIID riid,
                                              LPVOID* ppResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE Disassemble(const DxcBuffer* pObject, REFIID riid, LPVOID* ppResult) = 0;
};

// The library's one entry point, looked up by name ("DxcCreateInstance").
using DxcCreateInstanceProc = HRESULT(STDMETHODCALLTYPE*)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

// [SECTION] Identifiers

inline constexpr CLSID CLSID_DxcCompiler = {
    0x73e22d93, 0xe6ce, 0x47f3, {0xb5, 0xbf, 0xf0, 0x66, 0x4f, 0x39, 0xc1, 0xb0}};
inline constexpr CLSID CLSID_DxcUtils = {
    0x6245d6af, 0x66e0, 0x48fd, {0x80, 0xb4, 0x4d, 0x27, 0x17, 0x96, 0x74, 0x8c}};

inline constexpr IID IID_IDxcBlob = {
    0x8ba5fb08, 0x5195, 0x40e2, {0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02}};
inline constexpr IID IID_IDxcBlobEncoding = {
    0x7241d424, 0x2646, 0x4191, {0x97, 0xc0, 0x98, 0xe9, 0x6e, 0x42, 0xfc, 0x68}};
inline constexpr IID IID_IDxcBlobUtf8 = {
    0x3da636c9, 0xba71, 0x4024, {0xa3, 0x01, 0x30, 0xcb, 0xf1, 0x25, 0x30, 0x5b}};
inline constexpr IID IID_IDxcBlobWide = {
    0xa3f84eab, 0x0faa, 0x497e, {0xa3, 0x9c, 0xee, 0x6e, 0xd6, 0x0b, 0x2d, 0x84}};
inline constexpr IID IID_IDxcIncludeHandler = {
    0x7f61fc7d, 0x950d, 0x467f, {0xb3, 0xe3, 0x3c, 0x02, 0xfb, 0x49, 0x18, 0x7c}};
inline constexpr IID IID_IDxcOperationResult = {
    0xcedb484a, 0xd4e9, 0x445a, {0xb9, 0x91, 0xca, 0x21, 0xca, 0x15, 0x7d, 0xc2}};
inline constexpr IID IID_IDxcResult = {
    0x58346cda, 0xdde7, 0x4497, {0x94, 0x61, 0x6f, 0x87, 0xaf, 0x5e, 0x06, 0x59}};
inline constexpr IID IID_IDxcUtils = {
    0x4605c4cb, 0x2019, 0x492a, {0xad, 0xa4, 0x65, 0xf2, 0x0b, 0xb7, 0xd6, 0x7f}};
inline constexpr IID IID_IDxcCompiler3 = {
    0x228b4687, 0x5a6a, 0x4730, {0x90, 0x0c, 0x97, 0x02, 0xb2, 0x20, 0x3f, 0x54}};
