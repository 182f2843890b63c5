// ShaderSourceParts.h: the two pieces of the shader library's source
// assembly that generated build shaders share with every other shader: the
// channel texture declaration record and the shader constant block text.
//
// Kept here, with the same names and meaning, until the build pipeline links
// the shader library; then this file gives way to that library's header.
#pragma once

#include <string>

// One texture input of a shader: channel 0 to 7 and the texture type name
// ("Texture2D", "TextureCube" or "Texture3D"), copied into declarations as
// given.
struct ChannelTextureDecl {
    int channel = 0;
    std::string type;
};

// The constant block at register b0 that opens every generated pixel shader
// (172 characters, starting with a line feed).
std::string ShaderConstantsPreamble();
