// ExampleShaders.cpp: a build-time tool that compiles an example project's
// shaders into the precompiled blobs the player loads, below the given
// folder: the full-screen vertex shader as assets/shaders/vertex.cso, each
// scene as assets/shaders/scene_<index>.cso, each post effect at its own
// "precompiled" path, and the blob of each built-in transition the track
// uses. Compute effects stay source: the player compiles them itself.
//
// It compiles with the platform's shader compiler (DXIL on Windows, the
// Linux stand-in's bytecode on Linux), so the blobs are never checked in.
// With --dxbc it compiles the same texts with D3DCompile at shader model 5.0
// instead (vs_5_0, ps_5_0): DXBC on Windows, for drivers without DXIL such as
// Wine's. It builds no pack and touches no other file.
//
// Usage: quorvalin_example_shaders [--dxbc] <project.json> <output folder>
// (paths in any script: they are read from the platform's command line)
#include "core/FileBytes.h"
#include "core/PathText.h"
#include "core/Serializer.h"
#include "platform/CommandLine.h"
#include "platform/D3DCompilerApi.h"
#include "platform/FileSystem.h"
#include "runtime/ProjectFromText.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The compiler the blobs come from: the platform's DXC, or D3DCompile at
// shader model 5.0 (profiles "xs_6_0" read as "xs_5_0").
class BlobCompiler {
public:
    explicit BlobCompiler(bool dxbc) : dxbc(dxbc) {}

    bool Load() { return dxbc || dxc.Load(); }
    void Unload() {
        if (!dxbc) {
            dxc.Unload();
        }
    }

    CompileResult Compile(const std::string& source, const char* entry, const char* profile,
                          const std::wstring& sourceName) {
        if (!dxbc) {
            return dxc.Compile(source, entry, profile, sourceName, true);
        }
        CompileResult result;
        std::string target = profile;
        if (target.size() > 3 && target.compare(target.size() - 3, 3, "6_0") == 0) {
            target.replace(target.size() - 3, 3, "5_0");
        }
        const std::string name(sourceName.begin(), sourceName.end());  // the names here are ASCII
        ComRef<ID3DBlob> code;
        ComRef<ID3DBlob> errors;
        const HRESULT hr = D3DCompile(source.data(), source.size(), name.c_str(), nullptr, nullptr, entry,
                                      target.c_str(), D3DCOMPILE_ENABLE_STRICTNESS, 0, &code, &errors);
        if (errors && errors->GetBufferSize() > 0) {
            const char* text = static_cast<const char*>(errors->GetBufferPointer());
            std::string message(text, strnlen(text, errors->GetBufferSize()));
            while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
                message.pop_back();
            }
            result.diagnostics.push_back({});
            result.diagnostics.back().message = message;
        }
        if (SUCCEEDED(hr) && code && code->GetBufferSize() > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(code->GetBufferPointer());
            result.bytecode.assign(bytes, bytes + code->GetBufferSize());
            result.success = true;
        }
        return result;
    }

private:
    bool dxbc;
    DxcContext dxc;
};

bool Compile(BlobCompiler& compiler, const std::string& source, const char* entry, const char* profile,
             const std::wstring& sourceName, const fs::path& output) {
    const CompileResult result = compiler.Compile(source, entry, profile, sourceName);
    if (!result.success) {
        std::fprintf(stderr, "example shaders: %s does not compile\n", PathToUtf8(output).c_str());
        for (const ShaderDiagnostic& diagnostic : result.diagnostics) {
            std::fprintf(stderr, "  %s\n", diagnostic.message.c_str());
        }
        return false;
    }
    std::error_code ec;
    fs::create_directories(output.parent_path(), ec);
    std::string error;
    const std::string bytes(result.bytecode.begin(), result.bytecode.end());
    if (!platform::WriteFileReplacing(output, bytes, &error)) {
        std::fprintf(stderr, "example shaders: %s\n", error.c_str());
        return false;
    }
    return true;
}

// A blob path the project names, below `folder`; nothing for a path that
// would leave it.
bool BlobPath(const fs::path& folder, const std::string& stored, fs::path& path) {
    const fs::path relative = PathFromUtf8(stored).lexically_normal();
    if (stored.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == "..") {
        std::fprintf(stderr, "example shaders: blob path '%s' must stay inside the project\n", stored.c_str());
        return false;
    }
    path = folder / relative;
    return true;
}

}  // namespace

int main() {
    std::vector<std::string> argv = platform::CommandLineArguments();
    const bool dxbc = argv.size() == 4 && argv[1] == "--dxbc";
    if (argv.size() != 3 && !dxbc) {
        std::fprintf(stderr, "usage: quorvalin_example_shaders [--dxbc] <project.json> <output folder>\n");
        return 2;
    }
    if (dxbc) {
        argv.erase(argv.begin() + 1);
    }
    // The loader reads the code files and resolves blob paths against the
    // disk, where the blobs do not exist yet; the paths as stored come from
    // the file's text.
    Project project;
    Project stored;
    std::string text;
    if (!Serializer::LoadProject(argv[1], project) || !ReadFileBytes(PathFromUtf8(argv[1]), text) ||
        !LoadProjectFromJsonText(text, stored) || stored.scenes.size() != project.scenes.size()) {
        std::fprintf(stderr, "example shaders: cannot load %s\n", argv[1].c_str());
        return 1;
    }
    BlobCompiler compiler(dxbc);
    if (!compiler.Load()) {
        std::fprintf(stderr, "example shaders: the shader compiler library did not load\n");
        return 1;
    }
    const fs::path shaders = PathFromUtf8(argv[2]) / "assets" / "shaders";
    bool ok = Compile(compiler, FullscreenVertexShaderSource(), "main", "vs_6_0", L"vertex.hlsl",
                      shaders / "vertex.cso");
    for (std::size_t index = 0; index < project.scenes.size(); ++index) {
        const Scene& scene = project.scenes[index];
        std::vector<ChannelTextureDecl> channels;
        for (const ChannelBinding& binding : scene.bindings) {
            if (binding.enabled) {
                const char* type = binding.type == TextureType::TextureCube ? "TextureCube"
                                   : binding.type == TextureType::Texture3D ? "Texture3D"
                                                                            : "Texture2D";
                channels.push_back({binding.channel, type});
            }
        }
        ok = Compile(compiler, BuildPreviewSource(scene.code, channels, "main"), "PSMain", "ps_6_0", L"scene.hlsl",
                     shaders / ("scene_" + std::to_string(index) + ".cso")) &&
             ok;
        for (std::size_t p = 0; p < scene.postfx.size(); ++p) {
            const PostFxPass& pass = scene.postfx[p];
            fs::path blob;
            ok = BlobPath(PathFromUtf8(argv[2]), stored.scenes[index].postfx[p].precompiled, blob) &&
                 Compile(compiler, BuildPreviewSource(pass.code, {{0, "Texture2D"}}, "main"), "PSMain", "ps_6_0",
                         L"postfx.hlsl", blob) &&
                 ok;
        }
    }
    std::set<std::string> transitions;
    for (const TrackEntry& entry : project.track.rows) {
        const std::string path = TransitionShaderPath(entry.transStem);
        if (!path.empty() && transitions.insert(path).second) {
            ok = Compile(compiler,
                         BuildPreviewSource(TransitionShaderSource(entry.transStem),
                                            {{0, "Texture2D"}, {1, "Texture2D"}}, "main"),
                         "PSMain", "ps_6_0", L"transition.hlsl", PathFromUtf8(argv[2]) / PathFromUtf8(path)) &&
                 ok;
        }
    }
    compiler.Unload();
    return ok ? 0 : 1;
}
