// HlslCompiler.cpp: glslang driving and message rewriting for the compiler
// stand-in.
//
// [SECTION] Reading glslang's log
// [SECTION] Stages
// [SECTION] Compiling
#include "HlslCompiler.h"

#include "core/DecimalText.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <array>
#include <limits>
#include <memory>
#include <mutex>

namespace standin {

namespace {

using Quorvalin::IsDecimalDigit;
using Quorvalin::ReadDecimalInt;

// [SECTION] Reading glslang's log

struct LogPrefix {
    std::string_view text;
    Severity severity;
};

constexpr std::array<LogPrefix, 5> kLogPrefixes = {{
    {"ERROR: ", Severity::Error},
    {"WARNING: ", Severity::Warning},
    {"NOTE: ", Severity::Note},
    {"INTERNAL ERROR: ", Severity::Error},
    {"UNIMPLEMENTED: ", Severity::Error},
}};

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "file:line: text" (glslang's position form; the file may hold colons of its
// own, as in a drive letter, so the first ":<digits>:" is taken).
void ReadPosition(std::string_view rest, Message& message) {
    for (std::size_t colon = rest.find(':'); colon != std::string_view::npos; colon = rest.find(':', colon + 1)) {
        std::size_t end = colon + 1;
        while (end < rest.size() && IsDecimalDigit(rest[end])) {
            ++end;
        }
        if (colon == 0 || end == colon + 1 || end >= rest.size() || rest[end] != ':') {
            continue;
        }
        const std::optional<int> line = ReadDecimalInt(rest.substr(colon + 1, end - colon - 1));
        if (!line) {
            continue;
        }
        message.file = std::string(rest.substr(0, colon));
        message.line = *line;
        std::string_view text = rest.substr(end + 1);
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
        message.text = std::string(text);
        return;
    }
    message.text = std::string(rest);
}

// "file(line): error at column N, HLSL parsing failed." — the one place
// glslang reports a column, for the point where parsing stopped.
struct ParseFailure {
    std::string file;
    int line = 0;
    int column = 0;
};

std::optional<ParseFailure> ReadParseFailure(std::string_view text) {
    constexpr std::string_view kMarker = "): error at column ";
    constexpr std::string_view kTail = ", HLSL parsing failed.";
    const std::size_t marker = text.find(kMarker);
    if (marker == std::string_view::npos || !EndsWith(text, kTail)) {
        return std::nullopt;
    }
    const std::size_t open = text.rfind('(', marker);
    if (open == std::string_view::npos || open == 0) {
        return std::nullopt;
    }
    const std::size_t columnStart = marker + kMarker.size();
    const std::optional<int> line = ReadDecimalInt(text.substr(open + 1, marker - open - 1));
    const std::optional<int> column = ReadDecimalInt(text.substr(columnStart, text.size() - kTail.size() - columnStart));
    if (!line || !column) {
        return std::nullopt;
    }
    return ParseFailure{std::string(text.substr(0, open)), *line, *column};
}

// [SECTION] Stages

// The glslang stage of each shader stage.
struct StageLanguage {
    ShaderStage stage;
    EShLanguage language;
};

constexpr std::array<StageLanguage, 6> kStages = {{
    {ShaderStage::Vertex, EShLangVertex},
    {ShaderStage::Pixel, EShLangFragment},
    {ShaderStage::Compute, EShLangCompute},
    {ShaderStage::Geometry, EShLangGeometry},
    {ShaderStage::Hull, EShLangTessControl},
    {ShaderStage::Domain, EShLangTessEvaluation},
}};

EShLanguage LanguageOf(ShaderStage stage) {
    for (const StageLanguage& info : kStages) {
        if (info.stage == stage) {
            return info.language;
        }
    }
    return EShLangFragment;
}

// [SECTION] Compiling

void InitializeGlslangOnce() {
    // glslang's process-wide tables live as long as the library (it is never
    // unloaded, see CMakeLists.txt), so they are set up once and kept.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

class LoaderIncluder final : public glslang::TShader::Includer {
public:
    explicit LoaderIncluder(const IncludeLoader& loader) : loader_(loader) {}

    IncludeResult* includeSystem(const char* headerName, const char*, size_t) override { return Load(headerName); }
    IncludeResult* includeLocal(const char* headerName, const char*, size_t) override { return Load(headerName); }

    void releaseInclude(IncludeResult* result) override {
        if (result) {
            delete static_cast<std::string*>(result->userData);
            delete result;
        }
    }

private:
    IncludeResult* Load(const char* headerName) {
        if (!loader_ || !headerName) {
            return nullptr;
        }
        std::optional<std::string> text = loader_(headerName);
        if (!text) {
            return nullptr;
        }
        auto* owned = new std::string(std::move(*text));
        return new IncludeResult(headerName, owned->data(), owned->size(), owned);
    }

    const IncludeLoader& loader_;
};

void AddError(CompileOutput& output, std::string text) {
    Message message;
    message.severity = Severity::Error;
    message.text = std::move(text);
    output.messages.push_back(std::move(message));
}

// SPIR-V generation notes ("warning: ...", "TBD functionality: ...").
void AddSpirvLog(CompileOutput& output, const std::string& log) {
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) {
            end = log.size();
        }
        std::string_view line = TrimEnd(std::string_view(log).substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        Message message;
        message.severity = Severity::Warning;
        if (line.substr(0, 7) == "error: ") {
            message.severity = Severity::Error;
            line.remove_prefix(7);
        } else if (line.substr(0, 9) == "warning: ") {
            line.remove_prefix(9);
        }
        message.text = std::string(line);
        output.messages.push_back(std::move(message));
    }
}

bool HasError(const std::vector<Message>& messages) {
    for (const Message& message : messages) {
        if (message.severity == Severity::Error) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Message> ReadGlslangLog(std::string_view log) {
    std::vector<Message> messages;
    std::vector<ParseFailure> failures;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string_view::npos) {
            end = log.size();
        }
        const std::string_view line = TrimEnd(log.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (std::optional<ParseFailure> failure = ReadParseFailure(line)) {
            failures.push_back(std::move(*failure));
            continue;
        }
        Message message;
        bool prefixed = false;
        for (const LogPrefix& prefix : kLogPrefixes) {
            if (line.substr(0, prefix.text.size()) == prefix.text) {
                message.severity = prefix.severity;
                ReadPosition(line.substr(prefix.text.size()), message);
                prefixed = true;
                break;
            }
        }
        if (!prefixed) {
            message.text = std::string(line);
        } else if (message.file.empty() && EndsWith(message.text, "No code generated.")) {
            continue;  // "N compilation errors.  No code generated."
        }
        messages.push_back(std::move(message));
    }

    // The parse-failure column belongs to the messages reported for that line;
    // on its own it is an error of its own.
    for (const ParseFailure& failure : failures) {
        bool used = false;
        for (Message& message : messages) {
            if (message.severity != Severity::Text && message.file == failure.file && message.line == failure.line &&
                message.column == 0) {
                message.column = failure.column;
                used = true;
            }
        }
        if (!used) {
            messages.push_back({Severity::Error, failure.file, failure.line, failure.column, "HLSL parsing failed."});
        }
    }
    return messages;
}

CompileOutput CompileHlsl(const CompileRequest& request) {
    InitializeGlslangOnce();
    CompileOutput output;
    if (request.source.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        AddError(output, "source text too large");  // glslang counts text lengths in int
        return output;
    }

    const EShLanguage language = LanguageOf(request.stage);
    const auto messageFlags =
        static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgEnhanced);

    glslang::TShader shader(language);
    const char* text = request.source.data();
    const int length = static_cast<int>(request.source.size());
    const char* name = request.sourceName.c_str();
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(request.entry.c_str());
    shader.setSourceEntryPoint(request.entry.c_str());
    // glslang reads HLSL only for the Vulkan client.
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);

    LoaderIncluder includer(request.includes);
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messageFlags, includer);
    output.messages = ReadGlslangLog(shader.getInfoLog());
    if (!parsed || HasError(output.messages)) {
        return output;
    }
    if (shader.getIntermediate()->getNumEntryPoints() < 1) {
        // glslang would only warn and emit an empty entry point of that name.
        AddError(output, "missing entry point definition '" + request.entry + "'");
        return output;
    }

    glslang::TProgram program;
    program.addShader(&shader);
    const bool linked = program.link(messageFlags);
    std::vector<Message> linkMessages = ReadGlslangLog(program.getInfoLog());
    output.messages.insert(output.messages.end(), linkMessages.begin(), linkMessages.end());
    if (!linked || HasError(output.messages)) {
        return output;
    }

    glslang::SpvOptions options;
    options.disableOptimizer = !request.optimize;
    options.generateDebugInfo = request.debugInfo;
    spv::SpvBuildLogger logger;
    std::vector<unsigned int> spirv;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    AddSpirvLog(output, logger.getAllMessages());
    if (spirv.empty() || HasError(output.messages)) {
        if (!HasError(output.messages)) {
            AddError(output, "SPIR-V generation produced no code");
        }
        return output;
    }

    output.bytecode = MakeBytecode(request.stage, std::vector<std::uint32_t>(spirv.begin(), spirv.end()));
    output.success = true;
    return output;
}

void WarmUpCompiler() {
    // What a scene, the preview's vertex shader and a compute effect use.
    constexpr std::string_view kVertex =
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    float2 uv = float2((id << 1) & 2, id & 2);\n"
        "    return float4(uv * float2(2, -2) + float2(-1, 1), 0, 1);\n"
        "}\n";
    constexpr std::string_view kPixel =
        "cbuffer Constants : register(b0) { float4 iResolution; float iTime; float fBeat; };\n"
        "Texture2D iChannel0 : register(t0);\n"
        "SamplerState iSampler0 : register(s0);\n"
        "float4 main(float4 position : SV_Position) : SV_Target {\n"
        "    float2 uv = position.xy / iResolution.xy;\n"
        "    float3 color = iChannel0.Sample(iSampler0, uv).rgb;\n"
        "    for (int i = 0; i < 4; i++) { color = lerp(color, sin(color * 3.0 + iTime), 0.5 * fBeat); }\n"
        "    return float4(pow(saturate(color), 0.4545), 1.0);\n"
        "}\n";
    constexpr std::string_view kCompute =
        "Texture2D<float4> Input : register(t0);\n"
        "RWTexture2D<float4> Output : register(u0);\n"
        "[numthreads(8, 8, 1)]\n"
        "void main(uint3 id : SV_DispatchThreadID) { Output[id.xy] = Input.Load(int3(id.xy, 0)) * 0.5; }\n";
    const struct {
        std::string_view source;
        ShaderStage stage;
        bool optimize;
    } shaders[] = {
        {kVertex, ShaderStage::Vertex, false},
        {kPixel, ShaderStage::Pixel, false},
        {kPixel, ShaderStage::Pixel, true},
        {kCompute, ShaderStage::Compute, false},
    };
    for (const auto& shader : shaders) {
        CompileRequest request;
        request.source = shader.source;
        request.sourceName = "warm_up.hlsl";
        request.entry = "main";
        request.stage = shader.stage;
        request.optimize = shader.optimize;
        static_cast<void>(CompileHlsl(request));
    }
}

}  // namespace standin
