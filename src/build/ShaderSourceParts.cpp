// ShaderSourceParts.cpp: the shader constant block text.
#include "build/ShaderSourceParts.h"

std::string ShaderConstantsPreamble() {
    // The order is the order of the eight root constants the renderers write.
    return "\n"
           "cbuffer Constants : register(b0) {\n"
           "    float iTime;\n"
           "    float2 iResolution;\n"
           "    float iBeat;\n"
           "    float iBar;\n"
           "    float fBeat;\n"
           "    float fBarBeat;\n"
           "    float fBarBeat16;\n"
           "};\n";
}
