// The groups of the parameter block as text, for the settings dump and the summary of an override pass.
// Each text is without indentation and ends with a line end, unless stated.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "tuning/parameters.h"

namespace arx {

std::string settingsText(const FaceMotionParams& group);
std::string settingsText(const HaarParams& group);
std::string settingsText(const FrameWaveletParams& group);
std::string settingsText(const PostWaveletParams& group);
std::string settingsText(const ChromaNoiseParams& group);
std::string settingsText(const FrameChromaNoiseParams& group);
std::string settingsText(const MultiScaleSharpenParams& group);
std::string settingsText(const SmartFusionParams& group);
std::string settingsText(const DitherParams& group);
std::string settingsText(const SkinMedianParams& group);

// `indent` is the number of blanks before each line but the first.
std::string settingsText(const BlendParams& group, size_t indent);
std::string blurTapsText(const arx_vexa_tuning_t& tuning, size_t indent);

std::string hueScalesText(const arx_vexa_tuning_t& tuning);

inline constexpr char kStagePostProcY[] = "ENF PostProcY";
inline constexpr char kStagePreProcY[] = "ENF PreProcY";

// A noise-and-edge stage but for its blend gains, without a line end; and those gains.
std::string stageText(const arx_vexa_enf_params_t& stage, std::string_view name);
std::string stageBlendGainsText(const arx_vexa_enf_params_t& stage);

// All groups that a stage reads.
std::string settingsText(const arx_vexa_tuning_t& tuning);

// Writes that text, unless `stream` is null.
void print_tunings(const arx_vexa_tuning_t& tuning, std::FILE* stream);

}  // namespace arx
