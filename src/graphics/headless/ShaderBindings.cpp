// ShaderBindings.cpp: reads which descriptor bindings a stand-in shader's
// SPIR-V refers to from its code, and matches them against root parameters.
#include "ShaderBindings.h"

#include "shader/StandinBytecode.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace headless {

namespace {

// SPIR-V opcodes, decorations and storage classes this reader needs.
enum : std::uint32_t {
    kOpTypeImage = 25,
    kOpTypeSampler = 26,
    kOpTypeSampledImage = 27,
    kOpTypeArray = 28,
    kOpTypeRuntimeArray = 29,
    kOpTypeStruct = 30,
    kOpTypePointer = 32,
    kOpFunction = 54,
    kOpVariable = 59,
    kOpDecorate = 71,
};
enum : std::uint32_t { kDecorationBufferBlock = 3, kDecorationBinding = 33, kDecorationSet = 34 };
enum : std::uint32_t { kUniformConstant = 0, kUniform = 2, kStorageBuffer = 12 };

// One OpVariable: the id of its pointer type and its storage class. The map holding it is keyed by
// the variable's own id.
struct Variable {
    std::uint32_t pointerType;
    std::uint32_t storage;
};

}  // namespace

std::optional<std::vector<ShaderBinding>> ReadShaderBindings(const std::vector<std::uint8_t>& bytes) {
    standin::BytecodeInfo info;
    // Twenty bytes is the five-word SPIR-V header, so anything shorter holds no instructions.
    if (!standin::ParseBytecode(bytes.data(), bytes.size(), &info) || info.spirvSize < 20) {
        return std::nullopt;
    }
    const std::size_t count = info.spirvSize / 4;
    std::vector<std::uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = standin::detail::ReadU32(info.spirv + 4 * i);
    }

    std::unordered_map<std::uint32_t, std::uint32_t> pointee;       // pointer type -> pointed-to type
    std::unordered_map<std::uint32_t, std::uint32_t> element;       // array type -> element type
    std::unordered_map<std::uint32_t, std::uint32_t> imageSampled;  // image type -> its Sampled operand
    std::unordered_map<std::uint32_t, std::uint32_t> sampledImage;  // sampled-image type -> image type
    std::unordered_set<std::uint32_t> samplers, structs, bufferBlocks;
    std::unordered_map<std::uint32_t, std::uint32_t> binding, set;
    std::unordered_map<std::uint32_t, Variable> variables;
    std::unordered_set<std::uint32_t> referenced;  // ids named by instructions inside functions
    bool inFunctions = false;

    // Instructions start after the header at word 5. The first word of each holds its word count
    // in the high 16 bits and its opcode in the low 16.
    for (std::size_t at = 5; at < count;) {
        const std::uint32_t length = words[at] >> 16;
        const std::uint32_t opcode = words[at] & 0xFFFF;
        // A count of zero would never advance `at`, and an overrun would read past the module.
        if (length == 0 || at + length > count) {
            return std::nullopt;  // a damaged module: its bindings are unknown
        }
        const std::uint32_t* op = &words[at];
        // Types, variables and decorations are only collected before the first OpFunction. From
        // there on, every operand word of every instruction goes into `referenced`, result ids and
        // literals alike.
        if (opcode == kOpFunction) {
            inFunctions = true;
        }
        if (inFunctions) {
            for (std::uint32_t i = 1; i < length; ++i) {
                referenced.insert(op[i]);
            }
        } else if (opcode == kOpTypeImage && length >= 9) {
            // Operand 7 of OpTypeImage is Sampled, where 2 marks an image used without a sampler.
            imageSampled[op[1]] = op[7];
        } else if (opcode == kOpTypeSampler && length >= 2) {
            samplers.insert(op[1]);
        } else if (opcode == kOpTypeSampledImage && length >= 3) {
            sampledImage[op[1]] = op[2];
        } else if ((opcode == kOpTypeArray || opcode == kOpTypeRuntimeArray) && length >= 3) {
            element[op[1]] = op[2];
        } else if (opcode == kOpTypeStruct && length >= 2) {
            structs.insert(op[1]);
        } else if (opcode == kOpTypePointer && length >= 4) {
            // Operand 2 is the pointer's storage class, which is taken from the variable instead,
            // so only the pointed-to type is kept.
            pointee[op[1]] = op[3];
        } else if (opcode == kOpVariable && length >= 4) {
            // OpVariable puts the result type before the result id, so op[2] is the key.
            variables[op[2]] = Variable{op[1], op[3]};
        } else if (opcode == kOpDecorate && length >= 3) {
            if (op[2] == kDecorationBinding && length >= 4) {
                binding[op[1]] = op[3];
            } else if (op[2] == kDecorationSet && length >= 4) {
                set[op[1]] = op[3];
            } else if (op[2] == kDecorationBufferBlock) {
                bufferBlocks.insert(op[1]);
            }
        }
        at += length;
    }

    std::vector<ShaderBinding> found;
    // Only UniformConstant, Uniform and StorageBuffer variables can be resource bindings; all
    // others are skipped.
    for (const auto& [id, variable] : variables) {
        if (variable.storage != kUniformConstant && variable.storage != kUniform &&
            variable.storage != kStorageBuffer) {
            continue;
        }
        if (referenced.count(id) == 0) {
            continue;  // declared but never used: the compiler for Windows drops it too
        }
        // Follows the pointer to the declared type, then unwraps arrays of any depth to their
        // element, so an array of arrays of samplers counts as a Sampler binding.
        std::uint32_t type = pointee.count(variable.pointerType) != 0 ? pointee[variable.pointerType] : 0;
        while (element.count(type) != 0) {
            type = element[type];
        }
        std::optional<BindingKind> kind;
        if (imageSampled.count(type) != 0) {
            // Sampled 2 is a storage image and so UnorderedAccess. Any other value, such as 1, or
            // 0 for known only at run time, is a ShaderResource.
            kind = imageSampled[type] == 2 ? BindingKind::UnorderedAccess : BindingKind::ShaderResource;
        } else if (sampledImage.count(type) != 0) {
            kind = BindingKind::ShaderResource;
        } else if (samplers.count(type) != 0) {
            kind = BindingKind::Sampler;
        } else if (structs.count(type) != 0) {
            // A struct is a Buffer when it lives in StorageBuffer or carries BufferBlock.
            // Otherwise, as with a plain Uniform block, it is a ConstantBuffer.
            const bool storage = variable.storage == kStorageBuffer || bufferBlocks.count(type) != 0;
            kind = storage ? BindingKind::Buffer : BindingKind::ConstantBuffer;
        }
        if (!kind) {
            continue;
        }
        // A variable without Set or Binding decorations counts as space 0 and register 0.
        const UINT space = set.count(id) != 0 ? set[id] : 0;
        const UINT reg = binding.count(id) != 0 ? binding[id] : 0;
        found.push_back(ShaderBinding{*kind, space, reg});
    }
    // Map iteration order is unspecified, so sorting by space, register and kind gives a
    // repeatable result; duplicates are kept.
    std::sort(found.begin(), found.end(), [](const ShaderBinding& a, const ShaderBinding& b) {
        return std::tie(a.space, a.reg, a.kind) < std::tie(b.space, b.reg, b.kind);
    });
    return found;
}

namespace {

// Buffer matches both SRV and UAV ranges because structured and byte-address buffers may be bound
// either way; every other kind fits exactly one range type.
bool KindFits(BindingKind kind, D3D12_DESCRIPTOR_RANGE_TYPE range) {
    switch (kind) {
        case BindingKind::ConstantBuffer:
            return range == D3D12_DESCRIPTOR_RANGE_TYPE_CBV;
        case BindingKind::ShaderResource:
            return range == D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
        case BindingKind::UnorderedAccess:
            return range == D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
        case BindingKind::Sampler:
            return range == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
        case BindingKind::Buffer:
            return range == D3D12_DESCRIPTOR_RANGE_TYPE_SRV || range == D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
    }
    return false;
}

}  // namespace

bool ParameterBinds(const RootParameterInfo& parameter, const ShaderBinding& binding) {
    switch (parameter.type) {
        case D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS:
            // Root constants reach the shader as a constant buffer, so only a ConstantBuffer at
            // exactly their space and register matches.
            return binding.kind == BindingKind::ConstantBuffer && binding.space == parameter.constants.RegisterSpace &&
                   binding.reg == parameter.constants.ShaderRegister;
        case D3D12_ROOT_PARAMETER_TYPE_CBV:
        case D3D12_ROOT_PARAMETER_TYPE_SRV:
        case D3D12_ROOT_PARAMETER_TYPE_UAV: {
            // The root descriptor type is turned into the matching range type so KindFits can
            // decide, and a Buffer binding therefore fits an SRV or UAV root descriptor.
            const D3D12_DESCRIPTOR_RANGE_TYPE range =
                parameter.type == D3D12_ROOT_PARAMETER_TYPE_CBV   ? D3D12_DESCRIPTOR_RANGE_TYPE_CBV
                : parameter.type == D3D12_ROOT_PARAMETER_TYPE_SRV ? D3D12_DESCRIPTOR_RANGE_TYPE_SRV
                                                                  : D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
            return KindFits(binding.kind, range) && binding.space == parameter.descriptor.RegisterSpace &&
                   binding.reg == parameter.descriptor.ShaderRegister;
        }
        case D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE:
            for (const D3D12_DESCRIPTOR_RANGE& range : parameter.ranges) {
                // UINT_MAX descriptors is an unbounded range, so the end becomes 2^32 and every
                // register from the base up matches. The sum is 64-bit so a high base cannot wrap.
                // Base 4 with 3 descriptors covers registers 4, 5 and 6.
                const UINT64 end = range.NumDescriptors == UINT_MAX
                                       ? UINT64{UINT_MAX} + 1
                                       : UINT64(range.BaseShaderRegister) + range.NumDescriptors;
                if (KindFits(binding.kind, range.RangeType) && binding.space == range.RegisterSpace &&
                    binding.reg >= range.BaseShaderRegister && binding.reg < end) {
                    return true;
                }
            }
            return false;
    }
    return false;
}

}  // namespace headless
