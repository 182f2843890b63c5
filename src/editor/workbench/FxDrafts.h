// FxDrafts.h: the rules of the Post FX panels without the IDE object: the
// two empty effect templates, the defaults of an added compute effect, the
// history depth limits and the warning about deep histories, the parameter
// labels chosen by an effect's name, and the kind names of the post stack.
#pragma once

#include "core/Project.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Quorvalin {

inline constexpr int kMaxHistoryFrames = 8;

// `text` with every byte passed through tolower as an unsigned char (ASCII only).
std::string ToLowerCopy(const std::string& text);

PostFxPass EmptyPostFxEffect();
// A compute effect as the panels add it: Custom, enabled, parameters 0,
// 8 x 8 x 1 groups, no history, entry "main".
ComputeEffect NewComputeEffect(std::string name, std::string code);
ComputeEffect EmptyComputeEffect();

// `requested` clamped to [0, kMaxHistoryFrames].
int ClampHistoryCount(int requested);

// Enabled effects with more than two history frames, and the deepest one;
// nothing while fewer than two of them are enabled.
struct HistoryWarning {
    int count = 0;
    int deepest = 0;
};
std::optional<HistoryWarning> DeepHistoryWarning(const std::vector<ComputeEffect>& effects);
std::string HistoryWarningText(const HistoryWarning& warning);

// The slider labels of param0..param3 and the upper end of each range.
struct ParameterLabels {
    std::array<const char*, 4> names;
    std::array<float, 4> maxima;
};
ParameterLabels ParameterLabelsFor(const std::string& effectName);

// "Temporal", "Denoise", "PostProcess", or "Custom" for any other value.
const char* ComputeKindName(int type);

// The post stack's lines: "(Disabled) " before a disabled effect's name, and
// a compute effect's kind in brackets first.
std::string PostStackLine(const PostFxPass& pass);
std::string PostStackLine(const ComputeEffect& effect);

}  // namespace Quorvalin
