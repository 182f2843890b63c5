// The Linux compiler stand-in: glslang's messages rewritten into the
// compilers' forms, the bytecode container, D3DCompile, what its DXC side
// refuses, and compiles that stop the compiler.
#include "ChildCompile.h"
#include "HlslCompiler.h"

#include "ShaderTestSupport.h"
#include "core/PathText.h"
#include "platform/D3DCompilerApi.h"
#include "shader/DxcContext.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using standin::Message;
using standin::Severity;

namespace {

// Each case pairs a raw glslang log with the exact messages expected, so one table covers how
// lines merge, which lines are dropped, and how prefixes map to severities.
TEST(StandinMessages, ReadsGlslangLogLines) {
    const struct {
        const char* what;
        const char* log;
        std::vector<Message> expected;
    } cases[] = {
        {"error with its parse-failure column",
         "ERROR: user_preview.hlsl:3: 'uvv' : unknown variable \n"
         "user_preview.hlsl(3): error at column 22, HLSL parsing failed.\n"
         "ERROR: 2 compilation errors.  No code generated.\n\n",
         {{Severity::Error, "user_preview.hlsl", 3, 22, "'uvv' : unknown variable"}}},
        {"warning without a column",
         "WARNING: user_fragment.hlsl:1: 'foo' : unrecognized attribute\n",
         {{Severity::Warning, "user_fragment.hlsl", 1, 0, "'foo' : unrecognized attribute"}}},
        {"parse failure alone becomes an error",
         "a.hlsl(4): error at column 7, HLSL parsing failed.\n",
         {{Severity::Error, "a.hlsl", 4, 7, "HLSL parsing failed."}}},
        {"column only for its own line",
         "ERROR: a.hlsl:2: 'x' : first\nERROR: a.hlsl:5: 'y' : second\na.hlsl(5): error at column 3, HLSL parsing failed.\n",
         {{Severity::Error, "a.hlsl", 2, 0, "'x' : first"}, {Severity::Error, "a.hlsl", 5, 3, "'y' : second"}}},
        {"file name with a drive letter",
         "ERROR: C:\\shaders\\a.hlsl:12: '#error' : stop\n",
         {{Severity::Error, "C:\\shaders\\a.hlsl", 12, 0, "'#error' : stop"}}},
        {"no position, and other prefixes",
         "ERROR: Linking fragment stage: Missing entry point\nNOTE: a.hlsl:1: n\nINTERNAL ERROR: bad\nplain text\r\n",
         {{Severity::Error, "", 0, 0, "Linking fragment stage: Missing entry point"},
          {Severity::Note, "a.hlsl", 1, 0, "n"},
          {Severity::Error, "", 0, 0, "bad"},
          {Severity::Text, "", 0, 0, "plain text"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(standin::ReadGlslangLog(c.log), c.expected) << c.what;
    }
}

TEST(StandinMessages, WritesBothCompilersForms) {
    const std::vector<Message> messages = {
        {Severity::Error, "user_preview.hlsl", 3, 22, "'uvv' : unknown variable"},
        {Severity::Warning, "a.hlsl", 1, 0, "w"},
        {Severity::Error, "", 0, 0, "missing entry point definition 'main'"},
        {Severity::Text, "", 0, 0, "as is"},
    };
    // The DXC form is file:line:col before the severity. A message with no file drops the position
    // entirely, and Text lines pass through unchanged. Column 0 is still printed as 0.
    EXPECT_EQ(standin::FormatDxcMessages(messages),
              "user_preview.hlsl:3:22: error: 'uvv' : unknown variable\n"
              "a.hlsl:1:0: warning: w\n"
              "error: missing entry point definition 'main'\n"
              "as is\n");
    // The FXC form differs only in the position, written file(line,col):. The position-less and
    // Text lines match the DXC form.
    EXPECT_EQ(standin::FormatFxcMessages(messages),
              "user_preview.hlsl(3,22): error: 'uvv' : unknown variable\n"
              "a.hlsl(1,0): warning: w\n"
              "error: missing entry point definition 'main'\n"
              "as is\n");
}

TEST(StandinBytecode, AcceptsOnlyWellFormedContainers) {
    // Five 32-bit words, so the module is 20 bytes. The container header takes 16 bytes before it,
    // since the broken cases below put the module's start at offset 16.
    const std::vector<std::uint32_t> spirv = {standin::kSpirvMagic, 0x00010000, 0, 1, 0};
    const std::vector<std::uint8_t> good = standin::MakeBytecode(standin::ShaderStage::Compute, spirv);
    standin::BytecodeInfo info;
    ASSERT_TRUE(standin::ParseBytecode(good.data(), good.size(), &info));
    EXPECT_EQ(info.stage, standin::ShaderStage::Compute);
    EXPECT_EQ(info.spirvSize, spirv.size() * 4);
    // Byte-compares the module the parser points into with the words passed to MakeBytecode.
    EXPECT_EQ(std::memcmp(info.spirv, spirv.data(), info.spirvSize), 0);  // little-endian host

    const struct {
        const char* what;
        // Header fields sit at byte 0 (magic), 4 (version), 8 (stage) and 12 (size), with the
        // module from byte 16. The cases below change one of them or cut the container short.
        std::size_t offset;  // byte to change, or the new size when `truncate`
        std::uint8_t value;
        bool truncate;
    } broken[] = {
        {"empty", 0, 0, true},
        {"header only", 16, 0, true},
        {"cut inside the module", good.size() - 1, 0, true},
        {"wrong magic", 0, 'X', false},
        {"unknown version", 4, 2, false},
        {"stage 0", 8, 0, false},
        {"stage 7", 8, 7, false},
        {"size too large", 12, 24, false},
        {"size not a word multiple", 12, 19, false},
        {"not SPIR-V", 16, 0, false},
    };
    // With a 20-byte module, a size of 24 claims more bytes than follow the header, and 19 is not
    // a multiple of 4. Both are refused, as are stage values 0 and 7.
    for (const auto& b : broken) {
        std::vector<std::uint8_t> bytes = good;
        if (b.truncate) {
            bytes.resize(b.offset);
        } else {
            bytes[b.offset] = b.value;
        }
        standin::BytecodeInfo untouched;
        EXPECT_FALSE(standin::ParseBytecode(bytes.data(), bytes.size(), &untouched)) << b.what;
        // A refused container must leave the out-structure's module pointer null, so callers
        // cannot read a half-filled result.
        EXPECT_EQ(untouched.spirv, nullptr) << b.what;
    }
    // Null data with a null out-pointer must return false rather than dereference either.
    EXPECT_FALSE(standin::ParseBytecode(nullptr, 0, nullptr));
}

// [SECTION] D3DCompile

struct D3DCompileOutput {
    // Starts as E_FAIL so a result that is never assigned still reads as a failure.
    HRESULT hr = E_FAIL;
    std::vector<std::uint8_t> code;
    std::string errors;
    // Set when the error blob's last byte is a terminator, as D3DCompile callers expect.
    bool errorsTerminated = false;
};

D3DCompileOutput CompileWithD3D(const std::string& source, const char* entry, const char* target,
                                const D3D_SHADER_MACRO* defines = nullptr) {
    D3DCompileOutput out;
    // ComRef releases both blobs when the function returns, so their bytes are copied into the
    // plain output first.
    ComRef<ID3DBlob> code;
    ComRef<ID3DBlob> errors;
    // The source name passed here is the file name that must prefix each error position checked
    // below.
    out.hr = D3DCompile(source.data(), source.size(), "compute_runtime.hlsl", defines, nullptr, entry, target,
                        D3DCOMPILE_ENABLE_STRICTNESS, 0, code.GetAddressOf(), errors.GetAddressOf());
    if (code) {
        const auto* bytes = static_cast<const std::uint8_t*>(code->GetBufferPointer());
        out.code.assign(bytes, bytes + code->GetBufferSize());
    }
    if (errors && errors->GetBufferSize() > 0) {
        const auto* text = static_cast<const char*>(errors->GetBufferPointer());
        out.errorsTerminated = text[errors->GetBufferSize() - 1] == '\0';
        // Copying up to the first terminator keeps the trailing zero out of the string.
        out.errors.assign(text, std::strlen(text));
    }
    return out;
}

// A compute kernel whose entry is main. The tests compile it with the right entry, a wrong entry,
// another target, defines, and with the library missing.
const std::string kComputeEffect =
    "RWTexture2D<float4> Output : register(u0);\n"
    "Texture2D<float4> Input : register(t0);\n"
    "[numthreads(8, 8, 1)]\n"
    "void main(uint3 id : SV_DispatchThreadID) {\n"
    "    Output[id.xy] = Input.Load(int3(id.xy, 0)).bgra;\n"
    "}\n";

TEST(StandinD3DCompile, CompilesComputeShadersForShaderModel5) {
    const D3DCompileOutput out = CompileWithD3D(kComputeEffect, "main", "cs_5_0");
    EXPECT_EQ(out.hr, S_OK) << out.errors;
    standin::BytecodeInfo info;
    ASSERT_TRUE(standin::ParseBytecode(out.code.data(), out.code.size(), &info));
    EXPECT_EQ(info.stage, standin::ShaderStage::Compute);
    // A clean compile must give no error text at all, not even warnings.
    EXPECT_TRUE(out.errors.empty());
}

TEST(StandinD3DCompile, ReportsErrorsAndRefusals) {
    const D3DCompileOutput error = CompileWithD3D("[numthreads(1,1,1)]\nvoid main() {\n    undefinedCall();\n}\n",
                                                  "main", "cs_5_0");
    EXPECT_EQ(error.hr, E_FAIL);
    EXPECT_TRUE(error.code.empty());
    EXPECT_TRUE(error.errorsTerminated);
    EXPECT_EQ(error.errors.rfind("compute_runtime.hlsl(3,", 0), 0u) << error.errors;
    EXPECT_NE(error.errors.find("): error: "), std::string::npos) << error.errors;

    // The kernel defines main, not CSMain, so the refusal must mention the entry point.
    const D3DCompileOutput missingEntry = CompileWithD3D(kComputeEffect, "CSMain", "cs_5_0");
    EXPECT_EQ(missingEntry.hr, E_FAIL);
    EXPECT_NE(missingEntry.errors.find("entry point"), std::string::npos) << missingEntry.errors;

    EXPECT_EQ(CompileWithD3D(kComputeEffect, "main", "cs_6_0").hr, E_FAIL);  // shader model 6 is DXC's
    const D3D_SHADER_MACRO defines[] = {{"A", "1"}, {nullptr, nullptr}};
    // Any define array, even one macro, yields E_NOTIMPL rather than E_FAIL, setting refused input
    // apart from a bad text.
    EXPECT_EQ(CompileWithD3D(kComputeEffect, "main", "cs_5_0", defines).hr, E_NOTIMPL);
    // Passing no code-blob pointer is refused as an invalid argument before any compile.
    EXPECT_EQ(D3DCompile("x", 1, nullptr, nullptr, nullptr, "main", "cs_5_0", 0, 0, nullptr, nullptr), E_INVALIDARG);
}

// Programs reach the stand-in's D3DCompile by loading the library when they
// compile: without it, or without its export, the compile fails with no
// code and no messages; the library's folder answers again afterwards.
TEST(StandinD3DCompile, WithoutTheLibraryOrItsExportACompileFails) {
    // The empty temp folder holds no library. The second folder holds one that loads but lacks the
    // DxcCreateInstance export.
    testing_support::TempFolder empty;
    for (const std::filesystem::path& folder : {empty.path(), std::filesystem::path(QUORVALIN_FAKE_NO_ENTRY_DIR)}) {
        SCOPED_TRACE(folder.string());
        // The guard restores the default folder when each iteration ends, which the compile after
        // the loop depends on.
        shader_test::ScopedLibraryFolder libraries(folder);
        const D3DCompileOutput out = CompileWithD3D(kComputeEffect, "main", "cs_5_0");
        EXPECT_EQ(out.hr, E_FAIL);
        EXPECT_TRUE(out.code.empty());
        EXPECT_TRUE(out.errors.empty());
    }
    // Outside the override the same compile succeeds again, showing the failures above came from
    // the folder.
    EXPECT_EQ(CompileWithD3D(kComputeEffect, "main", "cs_5_0").hr, S_OK);
}

// [SECTION] DXC side

TEST(StandinDxc, IncludesComeThroughTheDefaultHandler) {
    testing_support::TempFolder dir;
    // A folder name with non-ASCII bytes, split into two literals because a hex escape would
    // otherwise absorb the following "a".
    const std::filesystem::path header = dir / "h\xc3\xa9" "ader/common.hlsli";
    testing_support::WriteFile(header, "float4 Tint() { return float4(1, 0.5, 0.25, 1); }\n");
    DxcContext context;
    // Compile needs a loaded context; every compile here runs between Load and Unload.
    ASSERT_TRUE(context.Load());
    // The header's absolute path goes into the source as UTF-8, so the default include handler
    // must resolve a non-ASCII path.
    const std::string source = "#include \"" + PathToUtf8(header) + "\"\nfloat4 main() : SV_TARGET { return Tint(); }\n";
    const CompileResult found = context.Compile(source, "main", "ps_6_0", L"t.hlsl", false);
    EXPECT_TRUE(found.success) << shader_test::DiagnosticText(found);
    // The same include form pointing at a file that was never written must fail with at least one
    // diagnostic.
    const std::string missing = "#include \"" + PathToUtf8(dir / "none.hlsli") + "\"\nfloat4 main() : SV_TARGET { return 0; }\n";
    const CompileResult notFound = context.Compile(missing, "main", "ps_6_0", L"t.hlsl", false);
    EXPECT_FALSE(notFound.success);
    EXPECT_FALSE(notFound.diagnostics.empty());
    context.Unload();
}

// [SECTION] Compiles that stop the compiler

// Texts on which glslang itself crashes: each compile fails with an error,
// through both entry points, and this process goes on to compile again.
TEST(StandinChildCompile, ACompilerCrashIsACompileError) {
    const char* const texts[] = {
        "float4 main(float4) : SV_Target { return 1; }",
        "float4 main(float4){",
        "float4 main() : SV_Target { int2x2 m = int2x2(1, 2, 3, 4); m = m + m; return m[0].xyxy; }",
        "float4 main() : SV_Target { int2x2 m = int2x2(1, 2, 3, 4); m = m << 1; return m[0].xyxy; }",
        "float4 main() : SV_Target { int2x2 m = int2x2(1, 2, 3, 4); m = m >> 1; return m[0].xyxy; }",
    };
    DxcContext context;
    ASSERT_TRUE(context.Load());
    for (const char* text : texts) {
        // A crash inside the compiler must come back as an ordinary failed result with no code and
        // with a diagnostic, not end the test process.
        const CompileResult dxc = context.Compile(text, "main", "ps_6_0", L"t.hlsl", true);
        EXPECT_FALSE(dxc.success) << text;
        EXPECT_TRUE(dxc.bytecode.empty()) << text;
        EXPECT_FALSE(dxc.diagnostics.empty()) << text;

        // The same text through D3DCompile at shader model 5 covers the other entry point into the
        // compiler.
        const D3DCompileOutput fxc = CompileWithD3D(text, "main", "ps_5_0");
        EXPECT_EQ(fxc.hr, E_FAIL) << text;
        EXPECT_TRUE(fxc.code.empty()) << text;
        EXPECT_NE(fxc.errors.find("error: "), std::string::npos) << text;
    }
    // A trivially valid shader compiled after all the crashes shows the context still works.
    const CompileResult after = context.Compile("float4 main() : SV_Target { return 1; }", "main", "ps_6_0",
                                                L"t.hlsl", true);
    EXPECT_TRUE(after.success) << shader_test::DiagnosticText(after);
    context.Unload();
}

TEST(StandinChildCompile, AStalledOrMissingWorkerIsACompileError) {
    standin::CompileRequest request;
    request.source = "float4 main() : SV_Target { return 1; }";
    request.entry = "main";
    // The stalled worker reads one request byte and then waits forever. Only the 200 ms limit can
    // end this compile, and it must give one position-less kCompilerStopped error.
    const standin::CompileOutput stalled =
        standin::CompileHlslInChild(request, QUORVALIN_STALLED_WORKER, std::chrono::milliseconds(200));
    EXPECT_FALSE(stalled.success);
    EXPECT_TRUE(stalled.bytecode.empty());
    ASSERT_EQ(stalled.messages.size(), 1u);
    EXPECT_EQ(stalled.messages[0], (Message{Severity::Error, "", 0, 0, std::string(standin::kCompilerStopped)}));

    // A worker path that does not exist must fail with one message naming that path, which sets it
    // apart from the stalled case's kCompilerStopped text.
    const standin::CompileOutput missing =
        standin::CompileHlslInChild(request, "/nonexistent/dxcompiler_worker", std::chrono::milliseconds(5000));
    EXPECT_FALSE(missing.success);
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_NE(missing.messages[0].text.find("/nonexistent/dxcompiler_worker"), std::string::npos);

    // The worker beside this program, for comparison, answers.
    EXPECT_TRUE(standin::CompileHlslInChild(request).success);
}

// Compiles from several threads at once, crashing ones among them, each get
// their own answer.
TEST(StandinChildCompile, ThreadsCompileAtOnce) {
    constexpr int kThreads = 6;
    // Sized up front so no thread's write can reallocate it. Thread t writes only slots 2t and
    // 2t+1, so the writes need no lock.
    std::vector<standin::CompileOutput> outputs(kThreads * 2);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Thread t compiles its valid text only; the loop index is captured by value so each
        // thread keeps its own.
        threads.emplace_back([t, &outputs] {
            const std::string good = "float4 main() : SV_Target { return " + std::to_string(t) + "; }";
            standin::CompileRequest request;
            request.entry = "main";
            // Even threads compile their valid text first, and odd threads compile a text known to
            // crash the compiler. The string_view into good stays valid because good outlives both
            // compiles.
            request.source = t % 2 == 0 ? std::string_view(good) : std::string_view("float4 main(float4){");
            outputs[static_cast<std::size_t>(t) * 2] = standin::CompileHlslInChild(request);
            // The second compile in every thread is the valid text, so it must succeed even right
            // after a crash in the same thread.
            request.source = good;
            outputs[static_cast<std::size_t>(t) * 2 + 1] = standin::CompileHlslInChild(request);
        });
    }
    // Joined before any slot is read, so each result is complete when checked.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        // Slot 2t succeeds exactly for even t, since the odd threads sent the crashing text.
        EXPECT_EQ(outputs[static_cast<std::size_t>(t) * 2].success, t % 2 == 0) << t;
        EXPECT_TRUE(outputs[static_cast<std::size_t>(t) * 2 + 1].success) << t;
    }
    // The same text compiled from different threads gives the same code.
    EXPECT_EQ(outputs[0].bytecode, outputs[1].bytecode);
}

}  // namespace
