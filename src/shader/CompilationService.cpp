// CompilationService.cpp: the compilation service over its own DxcContext.
#include "shader/CompilationService.h"

#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"

namespace Quorvalin {

DxcCompilationService::DxcCompilationService() : context_(std::make_unique<DxcContext>()) {
    initialized_ = context_->Load();
}

DxcCompilationService::~DxcCompilationService() {
    // Unloaded even when the load failed half-way: a library that loaded but
    // could not create its objects would otherwise stay loaded for good.
    context_->Unload();
    initialized_ = false;
}

CompileResult DxcCompilationService::CompileFragment(const std::string& code, const std::string& entry,
                                                     const std::string& profile, const std::wstring& sourceName,
                                                     bool optimize,
                                                     const std::vector<ChannelTextureDecl>& channels) {
    if (!initialized_) {
        return {};
    }
    return context_->Compile(BuildFragmentSource(code, channels), entry, profile, sourceName, optimize);
}

CompileResult DxcCompilationService::CompilePreview(const std::string& code,
                                                    const std::vector<ChannelTextureDecl>& channels,
                                                    bool /*unusedFlag*/, const std::string& entry,
                                                    const std::wstring& sourceName, bool optimize) {
    if (!initialized_) {
        return {};
    }
    return context_->Compile(BuildPreviewSource(code, channels, entry), "PSMain", "ps_6_0", sourceName, optimize);
}

}  // namespace Quorvalin
