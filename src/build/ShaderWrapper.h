// ShaderWrapper.h: the text transformations that turn a module of the micro
// build into a complete pixel shader.
//
// Entry assurance makes a module define a function with the module's own
// entry name and the signature float4 (float2 fragCoord, float2 iResolution,
// float iTime); wrapping surrounds module text with the constants, channel
// declarations, input structure and a PSMain that calls that entry. Used
// while the micro module table is built and by the micro shader step. All of
// it is plain text work: nothing here parses HLSL or reports an error; text
// that does not compile shows up when the wrapped shader is compiled.
#pragma once

#include "shader/ShaderSource.h"

#include <string>
#include <string_view>
#include <vector>

// Whether `text` defines `name`: "<type> <name>(" or "<type> <name> (" for
// the types float4, half4 and fixed4, found anywhere in the text. Other
// spacing (tabs, two spaces, line breaks) is not recognised.
bool HasEntryDefinition(std::string_view text, std::string_view name);

// Renames the first definition of `candidate` (searched as above, float4
// first) to `entry`. Only the definition's name changes; calls keep the old
// name. Returns false and leaves `text` alone when there is none.
bool RenameEntryDefinition(std::string_view entry, std::string& text, std::string_view candidate);

// Appends a one-line function `entry` with the entry signature that returns
// `target(fragCoord, iResolution, iTime)`, framed by line feeds.
void AppendEntryForwarder(std::string_view entry, std::string& text, std::string_view target);

// Returns `source` made to define `entry`: unchanged when it already does;
// else its main renamed; else a forwarder to the first known entry name it
// defines, or to the first float4 function it declares; else with a function
// that returns solid magenta.
std::string EnsureEntryFunction(std::string_view source, std::string_view entry);

// Number of channels to declare for `text`: the highest channel below
// `limit` that the text mentions ("iChannel<c>" or "iSampler<c>") or that a
// declaration names, plus one; 0 when none.
int ScanChannelUsage(std::string_view text, const std::vector<ChannelTextureDecl>& decls, int limit);

// The complete pixel shader: constant block, `count` texture and sampler
// declarations (at most 8; a channel's type comes from the first declaration
// for it, else "Texture2D"), the PSInput structure, `code`, and a PSMain that
// returns `entry`(fragCoord, iResolution, iTime).
std::string WrapShaderSource(std::string_view code, const std::vector<ChannelTextureDecl>& decls,
                             int count, std::string_view entry);

// WrapShaderSource with the channel count from ScanChannelUsage (limit 8).
std::string BuildWrappedShader(std::string_view code, const std::vector<ChannelTextureDecl>& decls,
                               std::string_view entry);

// A function `main` that returns solid magenta; compiled in place of a
// module that cannot be compiled at all.
std::string PlaceholderShaderSource();
