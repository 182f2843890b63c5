// ProjectJson.h: conversion between the project records and JSON values,
// the text form of project.json.
//
// Readers take required keys with a throwing access and optional keys only
// after testing for them, so the first missing or mistyped key ends the read
// with the JSON library's exception. Writers build ordered objects, so the
// text lists every object's keys in ascending byte order.
#pragma once

#include "core/Project.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// [SECTION] Enumeration file strings -----------------------------------------
// Name of a value; a value outside the table gives the name of value 0.
std::string_view TextureTypeName(int value);
std::string_view ChannelBindTypeName(int value);
std::string_view RenderAspectName(int value);
std::string_view FullscreenRenderResolutionName(int value);

// Value of a JSON value; anything that is not one of the table's strings reads
// as value 0.
int TextureTypeFromJson(const nlohmann::json& value);
int ChannelBindTypeFromJson(const nlohmann::json& value);
std::uint8_t RenderAspectFromJson(const nlohmann::json& value);
std::uint8_t FullscreenRenderResolutionFromJson(const nlohmann::json& value);

// [SECTION] Records --------------------------------------------------------------
// from_json replaces the record with a default one filled from `j`;
// it throws nlohmann::json::exception on the first failure.
void from_json(const nlohmann::json& j, Project& project);
void from_json(const nlohmann::json& j, Scene& scene);
void from_json(const nlohmann::json& j, ChannelBinding& binding);
void from_json(const nlohmann::json& j, PostFxPass& pass);
void from_json(const nlohmann::json& j, ComputeEffect& effect);
void from_json(const nlohmann::json& j, TrackEntry& entry);
void from_json(const nlohmann::json& j, AudioClip& clip);

void to_json(nlohmann::json& j, const Project& project);
void to_json(nlohmann::json& j, const Track& track);
void to_json(nlohmann::json& j, const Scene& scene);
void to_json(nlohmann::json& j, const ChannelBinding& binding);
void to_json(nlohmann::json& j, const PostFxPass& pass);
void to_json(nlohmann::json& j, const ComputeEffect& effect);
void to_json(nlohmann::json& j, const TrackEntry& entry);
void to_json(nlohmann::json& j, const AudioClip& clip);

// History frames an effect read without "historyCount" uses: 1 for a temporal
// effect, else 1 when its code (ASCII case ignored) mentions "historytexture"
// or "register(t1)", else 0.
int InferHistoryCount(int kind, std::string_view code);
