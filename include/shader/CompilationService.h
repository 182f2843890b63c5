// CompilationService.h: how the IDE's editors and workbench compile user
// shader code.
//
// ICompilationService wraps user code in the generated text of ShaderSource.h
// and compiles it; DxcCompilationService does so over a DxcContext of its own.
// The IDE object owns one service and deletes it through the interface. The
// player and the build tool have none.
#pragma once

#include "shader/ShaderTypes.h"

#include <memory>
#include <string>
#include <vector>

class DxcContext;

namespace Quorvalin {

class ICompilationService {
public:
    virtual ~ICompilationService() = default;

    // Compiles the fragment form of `code` (declarations, then the code, lines
    // counted in "user_fragment.hlsl") for the caller's entry and profile.
    virtual CompileResult CompileFragment(const std::string& code, const std::string& entry,
                                          const std::string& profile, const std::wstring& sourceName,
                                          bool optimize, const std::vector<ChannelTextureDecl>& channels) = 0;

    // Compiles the preview form of `code` for entry "PSMain" and "ps_6_0";
    // `entry` names the user function PSMain calls. `unusedFlag` has no effect.
    virtual CompileResult CompilePreview(const std::string& code, const std::vector<ChannelTextureDecl>& channels,
                                         bool unusedFlag, const std::string& entry, const std::wstring& sourceName,
                                         bool optimize) = 0;
};

// Thread safety: one thread (the IDE's main thread). Its context is its own,
// so it never shares compiler objects with any other context.
class DxcCompilationService final : public ICompilationService {
public:
    // Loads a context of its own. A failed load does not fail construction:
    // the service then returns an empty result (no bytecode, no diagnostics,
    // success false) from every compile, and stays so until it is recreated.
    DxcCompilationService();
    ~DxcCompilationService() override;
    DxcCompilationService(const DxcCompilationService&) = delete;
    DxcCompilationService& operator=(const DxcCompilationService&) = delete;

    CompileResult CompileFragment(const std::string& code, const std::string& entry, const std::string& profile,
                                  const std::wstring& sourceName, bool optimize,
                                  const std::vector<ChannelTextureDecl>& channels) override;
    CompileResult CompilePreview(const std::string& code, const std::vector<ChannelTextureDecl>& channels,
                                 bool unusedFlag, const std::string& entry, const std::wstring& sourceName,
                                 bool optimize) override;

private:
    std::unique_ptr<DxcContext> context_;
    bool initialized_ = false;
};

}  // namespace Quorvalin
