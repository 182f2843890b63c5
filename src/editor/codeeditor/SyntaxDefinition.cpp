// SyntaxDefinition.cpp: the built-in HLSL language description as tables.
#include "editor/codeeditor/SyntaxDefinition.h"

#include <array>

namespace {

// Keywords and built-in types. The vector and matrix spellings of the scalar
// types (float4, half3x3, ...) are added by BuildHlslDefinition.
constexpr std::string_view kHlslKeywords[] = {
    "AppendStructuredBuffer", "asm", "asm_fragment", "BlendState", "bool", "break", "Buffer",
    "ByteAddressBuffer", "case", "cbuffer", "centroid", "class", "column_major", "compile",
    "compile_fragment", "CompileShader", "const", "continue", "ComputeShader",
    "ConsumeStructuredBuffer", "default", "DepthStencilState", "DepthStencilView", "discard",
    "do", "double", "DomainShader", "dword", "else", "export", "extern", "false", "float", "for",
    "fxgroup", "GeometryShader", "groupshared", "half", "HullShader", "if", "in", "inline",
    "inout", "InputPatch", "int", "interface", "line", "lineadj", "linear", "LineStream",
    "matrix", "min16float", "min10float", "min16int", "min12int", "min16uint", "namespace",
    "nointerpolation", "noperspective", "NULL", "out", "OutputPatch", "packoffset", "pass",
    "pixelfragment", "PixelShader", "point", "PointStream", "precise", "RasterizerState",
    "RenderTargetView", "return", "register", "row_major", "RWBuffer", "RWByteAddressBuffer",
    "RWStructuredBuffer", "RWTexture1D", "RWTexture1DArray", "RWTexture2D", "RWTexture2DArray",
    "RWTexture3D", "sample", "sampler", "SamplerState", "SamplerComparisonState", "shared",
    "snorm", "stateblock", "stateblock_state", "static", "string", "struct", "switch",
    "StructuredBuffer", "tbuffer", "technique", "technique10", "technique11", "texture",
    "Texture1D", "Texture1DArray", "Texture2D", "Texture2DArray", "Texture2DMS",
    "Texture2DMSArray", "Texture3D", "TextureCube", "TextureCubeArray", "true", "typedef",
    "triangle", "triangleadj", "TriangleStream", "uint", "uniform", "unorm", "unsigned",
    "vector", "vertexfragment", "VertexShader", "void", "volatile", "while",
};

// Scalar types with vector forms 1 to 4, and those with matrix forms 1x1 to 4x4.
constexpr std::string_view kHlslVectorTypes[] = {"bool", "double", "float", "int", "uint",
                                                 "dword", "half"};
// Only float and half get matrix spellings: 16 forms each, so these two names add 32 keywords such
// as half2x4.
constexpr std::string_view kHlslMatrixTypes[] = {"float", "half"};

// Intrinsic functions, shown with the hover text "Built-in function".
constexpr std::string_view kHlslIntrinsics[] = {
    "abort", "abs", "acos", "all", "AllMemoryBarrier", "AllMemoryBarrierWithGroupSync", "any",
    "asdouble", "asfloat", "asin", "asint", "asuint", "atan", "atan2", "ceil",
    "CheckAccessFullyMapped", "clamp", "clip", "cos", "cosh", "countbits", "cross",
    "D3DCOLORtoUBYTE4", "ddx", "ddx_coarse", "ddx_fine", "ddy", "ddy_coarse", "ddy_fine",
    "degrees", "determinant", "DeviceMemoryBarrier", "DeviceMemoryBarrierWithGroupSync",
    "distance", "dot", "dst", "errorf", "EvaluateAttributeAtCentroid",
    "EvaluateAttributeAtSample", "EvaluateAttributeSnapped", "exp", "exp2", "f16tof32",
    "f32tof16", "faceforward", "firstbithigh", "firstbitlow", "floor", "fma", "fmod", "frac",
    "frexp", "fwidth", "GetRenderTargetSampleCount", "GetRenderTargetSamplePosition",
    "GroupMemoryBarrier", "GroupMemoryBarrierWithGroupSync", "InterlockedAdd", "InterlockedAnd",
    "InterlockedCompareExchange", "InterlockedCompareStore", "InterlockedExchange",
    "InterlockedMax", "InterlockedMin", "InterlockedOr", "InterlockedXor", "isfinite", "isinf",
    "isnan", "ldexp", "length", "lerp", "lit", "log", "log10", "log2", "mad", "max", "min",
    "modf", "msad4", "mul", "noise", "normalize", "pow", "printf",
    "Process2DQuadTessFactorsAvg", "Process2DQuadTessFactorsMax", "Process2DQuadTessFactorsMin",
    "ProcessIsolineTessFactors", "ProcessQuadTessFactorsAvg", "ProcessQuadTessFactorsMax",
    "ProcessQuadTessFactorsMin", "ProcessTriTessFactorsAvg", "ProcessTriTessFactorsMax",
    "ProcessTriTessFactorsMin", "radians", "rcp", "reflect", "refract", "reversebits", "round",
    "rsqrt", "saturate", "sign", "sin", "sincos", "sinh", "smoothstep", "sqrt", "step", "tan",
    "tanh", "tex1D", "tex1Dbias", "tex1Dgrad", "tex1Dlod", "tex1Dproj", "tex2D", "tex2Dbias",
    "tex2Dgrad", "tex2Dlod", "tex2Dproj", "tex3D", "tex3Dbias", "tex3Dgrad", "tex3Dlod",
    "tex3Dproj", "texCUBE", "texCUBEbias", "texCUBEgrad", "texCUBElod", "texCUBEproj",
    "transpose", "trunc",
};

// The token patterns, in the order they are tried. The texts are ECMAScript
// regular expressions; CodeEditor runs them through matchers that give the
// same tokens in linear time (TokenScanner.h).
struct PatternRow {
    // The text must equal a row of kRulePatterns in TokenScanner.cpp character for character,
    // because TokenRuleForPattern compares the strings exactly and returns nullopt for any other
    // spelling.
    std::string_view pattern;
    EditorColorSlot slot;
};
// The rows and their order mirror kRulePatterns in TokenScanner.cpp. The Decimal row also accepts
// a plain integer such as 42, and on 0x1F it takes only the leading 0; the Hex row reads 0x1F
// whole.
constexpr PatternRow kHlslTokenPatterns[] = {
    {R"re([ \t]*#[ \t]*[a-zA-Z_]+)re", EditorColorSlot::Preprocessor},
    {R"re(L?\"(\\.|[^\"])*\")re", EditorColorSlot::String},
    {R"re(\'\\?[^\']\')re", EditorColorSlot::CharLiteral},
    {R"re([+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][+-]?[0-9]+)?[fF]?)re", EditorColorSlot::Number},
    {R"re([+-]?[0-9]+[Uu]?[lL]?[lL]?)re", EditorColorSlot::Number},
    {R"re(0[0-7]+[Uu]?[lL]?[lL]?)re", EditorColorSlot::Number},
    {R"re(0[xX][0-9a-fA-F]+[uU]?[lL]?[lL]?)re", EditorColorSlot::Number},
    {R"re([a-zA-Z_][a-zA-Z0-9_]*)re", EditorColorSlot::Identifier},
    {R"re([\[\]\{\}\!\%\^\&\*\(\)\-\+\=\~\|\<\>\?\/\;\,\.])re", EditorColorSlot::Punctuation},
};

// Fills a fresh definition from the tables above. HlslSyntaxDefinition calls it once and keeps the
// result.
SyntaxDefinition BuildHlslDefinition() {
    SyntaxDefinition definition;
    definition.name = "HLSL";
    // The block comment markers are stored as text, so the editor can also read other languages
    // that use different markers.
    definition.commentStart = "/*";
    definition.commentEnd = "*/";
    definition.singleLineComment = "//";
    definition.preprocessorCharacter = '#';
    definition.autoIndent = true;
    // Words are looked up exactly as written, so Float4 is not a keyword while float4 is.
    definition.caseSensitive = true;

    // The set ignores a second insertion of the same word, so an entry repeated in any of the
    // lists cannot produce a duplicate.
    for (std::string_view keyword : kHlslKeywords) {
        definition.keywords.emplace(keyword);
    }
    for (std::string_view type : kHlslVectorTypes) {
        // A char counter appends one digit, so for example float with '3' gives float3. Seven
        // types times four digits give 28 spellings, and bool1 through half4 are all included.
        for (char n = '1'; n <= '4'; ++n) {
            definition.keywords.emplace(std::string(type) + n);
        }
    }
    for (std::string_view type : kHlslMatrixTypes) {
        // Each rows and columns pair builds one name, for example half with '2', 'x' and '4' gives
        // half2x4. The inner loop varies the column count fastest.
        for (char rows = '1'; rows <= '4'; ++rows) {
            for (char columns = '1'; columns <= '4'; ++columns) {
                definition.keywords.emplace(std::string(type) + rows + 'x' + columns);
            }
        }
    }
    // Intrinsics go into identifiers, not keywords, so they take the known-identifier colour and
    // carry hover text.
    for (std::string_view name : kHlslIntrinsics) {
        // The default EditorPosition (0, 0) marks each entry as built in rather than declared
        // somewhere in the text.
        definition.identifiers.emplace(std::string(name),
                                       SyntaxIdentifier{EditorPosition{}, "Built-in function"});
    }
    // Each pattern keeps its table position, so tokenPatterns is tried in the same order as
    // kHlslTokenPatterns.
    for (const PatternRow& row : kHlslTokenPatterns) {
        // The string_view text is copied into a std::string, so the definition owns its patterns.
        definition.tokenPatterns.push_back({std::string(row.pattern), row.slot});
    }
    return definition;
}

}  // namespace

const SyntaxDefinition& HlslSyntaxDefinition() {
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe. Every later call returns the same object, which lives until the program exits.
    static const SyntaxDefinition definition = BuildHlslDefinition();
    return definition;
}
