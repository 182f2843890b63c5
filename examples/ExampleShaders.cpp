// ExampleShaders.cpp: a build-time tool that compiles an example project's
// shaders into the precompiled blobs the player loads: the full-screen vertex
// shader as assets/shaders/vertex.cso and each scene as
// assets/shaders/scene_<index>.cso, below the given folder.
//
// It compiles with the platform's shader compiler (DXIL on Windows, the
// Linux stand-in's bytecode on Linux), so the blobs are never checked in.
// It builds no pack and touches no other file.
//
// Usage: quorvalin_example_shaders <project.json> <output folder>
#include "core/PathText.h"
#include "core/Serializer.h"
#include "platform/FileSystem.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"

#include <cstdio>
#include <filesystem>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvalin_example_shaders <project.json> <output folder>\n");
        return 2;
    }
    Project project;
    if (!Serializer::LoadProject(argv[1], project)) {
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
    }
    compiler.Unload();
    return ok ? 0 : 1;
}
