// ShaderBindings.h: the resource bindings a shader really uses, read from
// the SPIR-V of the Linux compiler's bytecode container, so that pipeline
// creation can check the root signature covers them and a draw or dispatch
// can require exactly the root arguments the pipeline reads. DXBC and DXIL
// bytecode are not read: their bindings count as unknown.
#pragma once

#include "graphics/headless/HeadlessRuntime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace headless {

enum class BindingKind : std::uint8_t { ConstantBuffer, ShaderResource, UnorderedAccess, Sampler, Buffer };

// One resource variable a shader's code refers to. HLSL registers map to
// SPIR-V bindings by number (tN, bN, sN and uN all become binding N) and
// register spaces to descriptor sets. `Buffer` is a structured or byte-address
// buffer, read-only or not, which either an SRV or a UAV range may bind.
struct ShaderBinding {
    BindingKind kind;
    UINT space;
    UINT reg;
};

// The bindings the shader in `bytes` uses; nothing when the bytes are not
// the stand-in's container or its SPIR-V cannot be read.
std::optional<std::vector<ShaderBinding>> ReadShaderBindings(const std::vector<std::uint8_t>& bytes);

// Whether root parameter `parameter` binds `binding`.
bool ParameterBinds(const RootParameterInfo& parameter, const ShaderBinding& binding);

}  // namespace headless
