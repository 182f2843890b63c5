// ChannelBindings.cpp: the textures and channels panel's rules: free
// channels, new bindings and the labels of the binding table.
#include "editor/workbench/ChannelBindings.h"

#include <array>

namespace Quorvalin {

int FirstFreeChannel(const Scene& scene) {
    std::array<bool, 8> used{};
    for (const ChannelBinding& binding : scene.bindings) {
        if (binding.channel >= 0 && binding.channel < 8) {
            used[static_cast<std::size_t>(binding.channel)] = true;
        }
    }
    for (int channel = 0; channel < 8; ++channel) {
        if (!used[static_cast<std::size_t>(channel)]) {
            return channel;
        }
    }
    return static_cast<int>(scene.bindings.size() % 8);
}

ChannelBinding NewFileBinding(const Scene& scene) {
    ChannelBinding binding;
    binding.channel = FirstFreeChannel(scene);
    binding.enabled = true;
    binding.bindType = ChannelBindType::File;
    binding.sourceIndex = -1;
    binding.type = TextureType::Texture2D;
    return binding;
}

ChannelBinding NewSceneBinding(const Scene& scene, int selected, int sceneCount) {
    ChannelBinding binding;
    binding.channel = FirstFreeChannel(scene);
    binding.enabled = true;
    binding.bindType = ChannelBindType::Scene;
    binding.sourceIndex = -1;
    for (int i = 0; i < sceneCount; ++i) {
        if (i != selected) {
            binding.sourceIndex = i;
            break;
        }
    }
    binding.type = TextureType::Texture2D;
    return binding;
}

std::string BindingSourceLabel(const ChannelBinding& binding, const std::vector<Scene>& scenes) {
    if (binding.bindType == ChannelBindType::File) {
        // Either separator ends a folder, as on Windows.
        const std::size_t slash = binding.path.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? binding.path : binding.path.substr(slash + 1);
        return name.empty() ? "File: (None)" : name;
    }
    if (binding.sourceIndex < 0 || binding.sourceIndex >= static_cast<int>(scenes.size())) {
        return "Scene: (None)";
    }
    return "Scene " + std::to_string(binding.sourceIndex) + ": " +
           scenes[static_cast<std::size_t>(binding.sourceIndex)].name;
}

const char* TextureTypeLabel(int textureType) {
    switch (textureType) {
        case TextureType::TextureCube: return "Cube";
        case TextureType::Texture3D: return "3D";
        default: return "2D";
    }
}

}  // namespace Quorvalin
