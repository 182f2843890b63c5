// ExampleShaders.cpp: a build-time tool that compiles an example project's
// shaders into the precompiled blobs the player loads, below the given
// folder: the full-screen vertex shader as assets/shaders/vertex.cso, each
// scene as assets/shaders/scene_<index>.cso, each post effect at its own
// "precompiled" path, and the blob of each built-in transition the track
// uses. Compute effects stay source: the player compiles them itself.
//
// It compiles with the platform's shader compiler (DXIL on Windows, the
// Linux stand-in's bytecode on Linux), so the blobs are never checked in.
// It builds no pack and touches no other file.
//
// Usage: quorvalin_example_shaders <project.json> <output folder>
#include "core/FileBytes.h"
#include "core/PathText.h"
#include "core/Serializer.h"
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

bool Compile(DxcContext& compiler, const std::string& source, const char* entry, const char* profile,
             const std::wstring& sourceName, const fs::path& output) {
    const CompileResult result = compiler.Compile(source, entry, profile, sourceName, true);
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

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvalin_example_shaders <project.json> <output folder>\n");
        return 2;
    }
    // The loader reads the code files and resolves blob paths against the
    // disk, where the blobs do not exist yet; the paths as stored come from
    // the file's text.
    Project project;
    Project stored;
    std::string text;
    if (!Serializer::LoadProject(argv[1], project) || !ReadFileBytes(PathFromUtf8(argv[1]), text) ||
        !LoadProjectFromJsonText(text, stored) || stored.scenes.size() != project.scenes.size()) {
        std::fprintf(stderr, "example shaders: cannot load %s\n", argv[1]);
        return 1;
    }
    DxcContext compiler;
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
