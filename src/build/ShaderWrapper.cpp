// ShaderWrapper.cpp: entry assurance, channel scan and wrapping of micro
// build shader modules.
//
// [SECTION] Entry definitions
// [SECTION] Entry assurance
// [SECTION] Channels and wrapping
#include "build/ShaderWrapper.h"

#include "build/HlslChars.h"

#include <algorithm>
#include <array>

using hlsl_chars::IsIdentifierChar;
using hlsl_chars::IsSpace;

namespace {

// Return types that count as an entry definition, in search order.
constexpr std::array<std::string_view, 3> kEntryReturnTypes = {"float4", "half4", "fixed4"};

// Conventional entry names a module may use instead of main, in search order.
constexpr std::array<std::string_view, 10> kKnownEntryNames = {
    "mainImage", "sceneMain", "postFxMain", "transitionMain", "scene",
    "postfx",    "transition", "fxMain",    "effectMain",     "render",
};

constexpr std::string_view kEntryParameters = "(float2 fragCoord, float2 iResolution, float iTime)";
// No more channels than this are ever declared.
constexpr int kChannelLimit = 8;

// Offset of the first "<type> <name>(" or, failing that, "<type> <name> ("
// for one return type; npos when neither occurs. The name starts at the
// returned offset + type.size() + 1.
std::size_t FindDefinition(std::string_view text, std::string_view type, std::string_view name) {
    std::string pattern;
    pattern.reserve(type.size() + name.size() + 3);
    pattern.append(type).append(" ").append(name);
    const std::size_t head = pattern.size();
    pattern.append("(");
    std::size_t at = text.find(pattern);
    if (at == std::string_view::npos) {
        pattern.resize(head);
        pattern.append(" (");
        at = text.find(pattern);
    }
    return at;
}

}  // namespace

// [SECTION] Entry definitions

bool HasEntryDefinition(std::string_view text, std::string_view name) {
    return std::any_of(kEntryReturnTypes.begin(), kEntryReturnTypes.end(), [&](std::string_view type) {
        return FindDefinition(text, type, name) != std::string_view::npos;
    });
}

bool RenameEntryDefinition(std::string_view entry, std::string& text, std::string_view candidate) {
    for (std::string_view type : kEntryReturnTypes) {
        const std::size_t at = FindDefinition(text, type, candidate);
        if (at != std::string_view::npos) {
            text.replace(at + type.size() + 1, candidate.size(), entry);
            return true;
        }
    }
    return false;
}

void AppendEntryForwarder(std::string_view entry, std::string& text, std::string_view target) {
    text.append("\nfloat4 ")
        .append(entry)
        .append(kEntryParameters)
        .append("{ return ")
        .append(target)
        .append("(fragCoord, iResolution, iTime); }\n");
}

// [SECTION] Entry assurance

namespace {

// The first "float4" followed (after optional white space) by a name and
// then, after optional white space, '(' whose name is not `entry`. "float4"
// is matched as plain text, so the name may start right after it (float4x4
// reads as the name "x4"). Empty when there is none.
std::string_view FirstFloat4Function(std::string_view text, std::string_view entry) {
    constexpr std::string_view kFloat4 = "float4";
    // A later "float4" may lie inside the name read for an earlier one
    // ("float4float4..."); its name then ends where that one ended. Reusing
    // the end keeps the scan linear.
    std::size_t runEnd = 0;
    for (std::size_t hit = text.find(kFloat4); hit != std::string_view::npos;
         hit = text.find(kFloat4, hit + kFloat4.size())) {
        std::size_t at = hit + kFloat4.size();
        while (at < text.size() && IsSpace(text[at])) ++at;
        const std::size_t nameStart = at;
        if (at < runEnd) {
            at = runEnd;
        } else {
            while (at < text.size() && IsIdentifierChar(text[at])) ++at;
            runEnd = at;
        }
        const std::string_view name = text.substr(nameStart, at - nameStart);
        if (name.empty()) {
            continue;
        }
        while (at < text.size() && IsSpace(text[at])) ++at;
        if (at < text.size() && text[at] == '(' && name != entry) {
            return name;
        }
    }
    return {};
}

}  // namespace

std::string EnsureEntryFunction(std::string_view source, std::string_view entry) {
    std::string text(source);
    if (HasEntryDefinition(text, entry)) {
        return text;
    }
    if (RenameEntryDefinition(entry, text, "main")) {
        return text;
    }
    for (std::string_view known : kKnownEntryNames) {
        if (HasEntryDefinition(text, known)) {
            AppendEntryForwarder(entry, text, known);
            return text;
        }
    }
    // Scan the caller's text, which `text` still equals: the name must not
    // point into the string the forwarder is appended to.
    if (const std::string_view target = FirstFloat4Function(source, entry); !target.empty()) {
        AppendEntryForwarder(entry, text, target);
        return text;
    }
    // Nothing to call: the module draws solid magenta, which is easy to spot.
    text.append("\nfloat4 ")
        .append(entry)
        .append(kEntryParameters)
        .append("{ return float4(1.0, 0.0, 1.0, 1.0); }\n");
    return text;
}

// [SECTION] Channels and wrapping

int ScanChannelUsage(std::string_view text, const std::vector<ChannelTextureDecl>& decls, int limit) {
    int highest = -1;
    for (int c = 0; c < limit; ++c) {
        const std::string number = std::to_string(c);
        if (text.find("iChannel" + number) != std::string_view::npos ||
            text.find("iSampler" + number) != std::string_view::npos) {
            highest = c;
        }
    }
    for (const ChannelTextureDecl& decl : decls) {
        if (decl.channel >= 0 && decl.channel < limit) {
            highest = std::max(highest, decl.channel);
        }
    }
    return highest + 1;
}

std::string WrapShaderSource(std::string_view code, const std::vector<ChannelTextureDecl>& decls,
                             int count, std::string_view entry) {
    count = std::clamp(count, 0, kChannelLimit);
    std::string out = ShaderConstantsPreamble();
    out.reserve(out.size() + code.size() + 512);
    for (int c = 0; c < count; ++c) {
        const auto decl = std::find_if(decls.begin(), decls.end(),
                                       [c](const ChannelTextureDecl& d) { return d.channel == c; });
        const std::string number = std::to_string(c);
        out.append(decl != decls.end() ? decl->type : std::string("Texture2D"))
            .append(" iChannel")
            .append(number)
            .append(" : register(t")
            .append(number)
            .append(");\n");
    }
    out.append("\n");
    for (int c = 0; c < count; ++c) {
        const std::string number = std::to_string(c);
        out.append("SamplerState iSampler").append(number).append(" : register(s").append(number).append(");\n");
    }
    out.append("\n\nstruct PSInput {\n    float4 pos : SV_POSITION;\n    float2 fragCoord : TEXCOORD0;\n};\n\n");
    out.append(code);
    out.append("\n\nfloat4 PSMain(PSInput input) : SV_TARGET {\n");
    out.append("    float2 fragCoord = input.fragCoord;\n");
    out.append("    return ").append(entry).append("(fragCoord, iResolution, iTime);\n");
    out.append("\n}\n");
    return out;
}

std::string BuildWrappedShader(std::string_view code, const std::vector<ChannelTextureDecl>& decls,
                               std::string_view entry) {
    return WrapShaderSource(code, decls, ScanChannelUsage(code, decls, kChannelLimit), entry);
}

std::string PlaceholderShaderSource() {
    return "float4 main(float2 fragCoord, float2 iResolution, float iTime)"
           "{ return float4(1.0, 0.0, 1.0, 1.0); }";
}
