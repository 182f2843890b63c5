// ProjectJson.cpp: project records <-> JSON values (the content of project.json).
//
// Reading follows the file's tolerance rules: numbers accept any JSON number
// or boolean, enumerations accept any value, required keys are taken with
// at() so that the library's own exception names the first failure.
#include "core/ProjectJson.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

using nlohmann::json;

namespace {

// [SECTION] Enumeration tables -------------------------------------------------

constexpr std::array<std::string_view, TextureType::Count> kTextureTypeNames = {
    "Texture2D",    // TextureType::Texture2D
    "TextureCube",  // TextureType::TextureCube
    "Texture3D",    // TextureType::Texture3D
};

// Each name's position is its enumeration value. Writing and reading both go through these tables,
// so reordering them changes how saved files read back.
constexpr std::array<std::string_view, ChannelBindType::Count> kChannelBindTypeNames = {
    "Scene",  // ChannelBindType::Scene
    "File",   // ChannelBindType::File
};

constexpr std::array<std::string_view, RenderAspect::Count> kRenderAspectNames = {
    "16:9", "1:1", "16:10", "4:3",
};

// "full" is value 0, so it is also what any unknown or out-of-range value becomes.
constexpr std::array<std::string_view, FullscreenRenderResolution::Count> kResolutionNames = {
    "full", "4096", "2560", "2048", "1920", "1600", "1280", "1024", "800", "640",
};

// An out-of-range value writes the first name; for example, RenderAspect 7 writes "16:9".
template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int value) {
    return value >= 0 && static_cast<size_t>(value) < N ? names[static_cast<size_t>(value)]
                                                        : names[0];
}

// Matching is exact and case-sensitive. Any non-string or unknown text reads as 0: both "21:9" and
// the number 3 read as "16:9".
template <size_t N>
int ValueOf(const std::array<std::string_view, N>& names, const json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (size_t i = 0; i < N; ++i) {
            if (names[i] == text) {
                return static_cast<int>(i);
            }
        }
    }
    return 0;
}

// [SECTION] Tolerant scalar readers ----------------------------------------------

[[noreturn]] void ThrowWrongType(const char* expected, const json& value) {
    // This uses the library's own type_error code 302, so a tolerant reader fails with the same
    // kind of exception and message shape as the library's get<>() would.
    throw json::type_error::create(
        302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

// A fractional value cut toward zero and kept to its low 32 bits; values past
// the 64-bit range saturate first so that no conversion is undefined.
std::uint32_t LowBitsOf(double value) {
    // NaN reads as 0. For example, -1.5 is cut to -1, which becomes 0xFFFFFFFFFFFFFFFF as a u64
    // and keeps 4294967295 as its low 32 bits.
    if (std::isnan(value)) {
        return 0;
    }
    const double cut = std::trunc(value);
    std::int64_t wide;
    // 9223372036854775807.0 rounds to 2^63, which no int64 can hold, hence `>=`. A value like 1e20
    // saturates to the int64 maximum, whose low bits give 4294967295.
    if (cut >= 9223372036854775807.0) {
        wide = std::numeric_limits<std::int64_t>::max();
    } else if (cut <= -9223372036854775808.0) {
        wide = std::numeric_limits<std::int64_t>::min();
    } else {
        wide = static_cast<std::int64_t>(cut);
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide));
}

std::uint32_t ReadLow32(const json& value) {
    // Integers are reduced modulo 2^32: 4294967297 reads as 1 and -1 reads as 4294967295. Booleans
    // read as 1 or 0. Strings, null, objects and arrays throw.
    switch (value.type()) {
        case json::value_t::number_integer:
            return static_cast<std::uint32_t>(value.get<std::int64_t>());
        case json::value_t::number_unsigned:
            return static_cast<std::uint32_t>(value.get<std::uint64_t>());
        case json::value_t::number_float:
            return LowBitsOf(value.get<double>());
        case json::value_t::boolean:
            return value.get<bool>() ? 1u : 0u;
        default:
            ThrowWrongType("number", value);
    }
}

// The cast back to int turns 4294967295 into -1, so negative integers survive the trip through
// ReadLow32.
int ReadInt(const json& value) { return static_cast<int>(ReadLow32(value)); }

std::uint32_t ReadUint(const json& value) { return ReadLow32(value); }

// The nearest float; magnitudes beyond the float range read as the largest
// finite float so that a loaded project can always be saved again.
float ReadFloat(const json& value) {
    double number;
    // A boolean reads as 1.0 or 0.0, matching the integer readers.
    if (value.is_boolean()) {
        number = value.get<bool>() ? 1.0 : 0.0;
    } else if (value.is_number()) {
        number = value.get<double>();
    } else {
        ThrowWrongType("number", value);
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    if (number > kMax) {
        return std::numeric_limits<float>::max();
    }
    if (number < -kMax) {
        return -std::numeric_limits<float>::max();
    }
    return static_cast<float>(number);
}

// No tolerance here: anything but a JSON boolean makes the library throw.
bool ReadBool(const json& value) { return value.get<bool>(); }

// Only a JSON string is accepted; numbers are not converted to text.
std::string ReadString(const json& value) { return value.get<std::string>(); }

template <typename Record>
std::vector<Record> ReadArray(const json& value) {
    // Each element goes through its record's from_json. A throw from any element aborts the whole
    // array.
    if (!value.is_array()) {
        ThrowWrongType("array", value);
    }
    std::vector<Record> records;
    records.reserve(value.size());
    for (const json& element : value) {
        Record record;
        from_json(element, record);
        records.push_back(std::move(record));
    }
    return records;
}

// Calls `read` with the member `key` of `object` when it is present.
template <typename Read>
void IfPresent(const json& object, const char* key, Read&& read) {
    // An absent key leaves the field at the record's default value.
    const auto it = object.find(key);
    if (it != object.end()) {
        read(*it);
    }
}

// Written as a double, so 0.1f appears as 0.10000000149011612 and reads back as the same float.
json FloatValue(float value) { return json(static_cast<double>(value)); }

template <typename Record>
json ArrayOf(const std::vector<Record>& records) {
    // Starting from json::array() makes an empty vector write [] rather than null.
    json array = json::array();
    for (const Record& record : records) {
        array.push_back(record);
    }
    return array;
}

}  // namespace

// [SECTION] Enumerations --------------------------------------------------------

std::string_view TextureTypeName(int value) { return NameOf(kTextureTypeNames, value); }
std::string_view ChannelBindTypeName(int value) { return NameOf(kChannelBindTypeNames, value); }
std::string_view RenderAspectName(int value) { return NameOf(kRenderAspectNames, value); }
std::string_view FullscreenRenderResolutionName(int value) {
    return NameOf(kResolutionNames, value);
}

int TextureTypeFromJson(const json& value) { return ValueOf(kTextureTypeNames, value); }
int ChannelBindTypeFromJson(const json& value) { return ValueOf(kChannelBindTypeNames, value); }
std::uint8_t RenderAspectFromJson(const json& value) {
    return static_cast<std::uint8_t>(ValueOf(kRenderAspectNames, value));
}
std::uint8_t FullscreenRenderResolutionFromJson(const json& value) {
    return static_cast<std::uint8_t>(ValueOf(kResolutionNames, value));
}

int InferHistoryCount(int kind, std::string_view code) {
    // Temporal effects always get one history frame, whatever their code says.
    if (kind == ComputeEffectKind::Temporal) {
        return 1;
    }
    // Only ASCII capitals are lowered; all other bytes are kept as they are.
    std::string lower(code);
    for (char& c : lower) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            c = static_cast<char>(byte - 'A' + 'a');
        }
    }
    // A plain substring search: code containing "HistoryTexture" gives 1, but "register( t1 )"
    // with spaces does not match.
    const bool readsHistory = lower.find("historytexture") != std::string::npos ||
                              lower.find("register(t1)") != std::string::npos;
    return readsHistory ? 1 : 0;
}

// [SECTION] Reading ---------------------------------------------------------------

void from_json(const json& j, TrackEntry& entry) {
    // Each reader fills a fresh local and moves it in last, so a throw leaves the target
    // unchanged. Required keys use at(), which throws out_of_range naming the key; optional keys
    // keep their defaults.
    TrackEntry e;
    e.id = ReadInt(j.at("id"));
    e.scene = ReadInt(j.at("scene"));
    IfPresent(j, "transStem", [&](const json& v) { e.transStem = ReadString(v); });
    IfPresent(j, "transPath", [&](const json& v) { e.transPath = ReadString(v); });
    e.dur = ReadFloat(j.at("dur"));
    IfPresent(j, "offset", [&](const json& v) { e.offset = ReadFloat(v); });
    e.music = ReadInt(j.at("music"));
    e.oneshot = ReadInt(j.at("oneshot"));
    IfPresent(j, "stop", [&](const json& v) { e.stop = ReadBool(v); });
    entry = std::move(e);
}

void from_json(const json& j, AudioClip& clip) {
    AudioClip c;
    c.name = ReadString(j.at("name"));
    c.path = ReadString(j.at("path"));
    c.bpm = ReadFloat(j.at("bpm"));
    c.type = ReadInt(j.at("type"));
    clip = std::move(c);
}

void from_json(const json& j, ChannelBinding& binding) {
    ChannelBinding b;
    b.channel = ReadInt(j.at("channel"));
    b.enabled = ReadBool(j.at("enabled"));
    // bindType and type are read by name through the tables and never throw; unknown text becomes
    // 0.
    b.bindType = ChannelBindTypeFromJson(j.at("bindType"));
    b.sourceIndex = ReadInt(j.at("sourceIndex"));
    b.path = ReadString(j.at("path"));
    b.type = TextureTypeFromJson(j.at("type"));
    binding = std::move(b);
}

void from_json(const json& j, PostFxPass& pass) {
    PostFxPass p;
    p.name = ReadString(j.at("name"));
    IfPresent(j, "code", [&](const json& v) { p.code = ReadString(v); });
    IfPresent(j, "codePath", [&](const json& v) { p.codePath = ReadString(v); });
    IfPresent(j, "enabled", [&](const json& v) { p.enabled = ReadBool(v); });
    IfPresent(j, "precompiled", [&](const json& v) { p.precompiled = ReadString(v); });
    pass = std::move(p);  // a fresh record: needs compiling, no GPU state, no history
}

void from_json(const json& j, ComputeEffect& effect) {
    ComputeEffect e;
    e.name = ReadString(j.at("name"));
    IfPresent(j, "type", [&](const json& v) { e.type = ReadInt(v); });
    IfPresent(j, "code", [&](const json& v) { e.code = ReadString(v); });
    IfPresent(j, "codePath", [&](const json& v) { e.codePath = ReadString(v); });
    IfPresent(j, "precompiled", [&](const json& v) { e.precompiled = ReadString(v); });
    IfPresent(j, "enabled", [&](const json& v) { e.enabled = ReadBool(v); });
    IfPresent(j, "entryPoint", [&](const json& v) { e.entryPoint = ReadString(v); });
    IfPresent(j, "threadGroupX", [&](const json& v) { e.threadGroupX = ReadUint(v); });
    IfPresent(j, "threadGroupY", [&](const json& v) { e.threadGroupY = ReadUint(v); });
    IfPresent(j, "threadGroupZ", [&](const json& v) { e.threadGroupZ = ReadUint(v); });
    IfPresent(j, "param0", [&](const json& v) { e.param0 = ReadFloat(v); });
    IfPresent(j, "param1", [&](const json& v) { e.param1 = ReadFloat(v); });
    IfPresent(j, "param2", [&](const json& v) { e.param2 = ReadFloat(v); });
    IfPresent(j, "param3", [&](const json& v) { e.param3 = ReadFloat(v); });
    // The history count is inferred only when the key is absent. The inference uses the type and
    // code read above, so those reads must come first.
    const auto count = j.find("historyCount");
    e.historyCount = count != j.end() ? ReadInt(*count) : InferHistoryCount(e.type, e.code);
    effect = std::move(e);
}

void from_json(const json& j, Scene& scene) {
    Scene s;
    s.name = ReadString(j.at("name"));
    IfPresent(j, "description", [&](const json& v) { s.description = ReadString(v); });
    IfPresent(j, "code", [&](const json& v) { s.code = ReadString(v); });
    IfPresent(j, "codePath", [&](const json& v) { s.codePath = ReadString(v); });
    // bindings is required, unlike postfx and compute, which may be missing.
    s.bindings = ReadArray<ChannelBinding>(j.at("bindings"));
    IfPresent(j, "outputType", [&](const json& v) { s.outputType = TextureTypeFromJson(v); });
    IfPresent(j, "postfx", [&](const json& v) { s.postfx = ReadArray<PostFxPass>(v); });
    IfPresent(j, "compute", [&](const json& v) { s.compute = ReadArray<ComputeEffect>(v); });
    IfPresent(j, "precompiled", [&](const json& v) { s.precompiled = ReadString(v); });
    scene = std::move(s);
}

void from_json(const json& j, Project& project) {
    Project p;
    p.scenes = ReadArray<Scene>(j.at("scenes"));
    p.audio = ReadArray<AudioClip>(j.at("audio"));
    // track must be an object holding all four of its keys.
    const json& track = j.at("track");
    p.track.name = ReadString(track.at("name"));
    p.track.bpm = ReadFloat(track.at("bpm"));
    p.track.len = ReadInt(track.at("len"));
    p.track.rows = ReadArray<TrackEntry>(track.at("rows"));
    // The top-level "bpm" fills the transport's bpm, which is separate from the track's own bpm.
    IfPresent(j, "bpm", [&](const json& v) { p.transport.bpm = ReadFloat(v); });
    IfPresent(j, "renderAspect", [&](const json& v) { p.renderAspect = RenderAspectFromJson(v); });
    IfPresent(j, "fullscreenRenderResolution",
              [&](const json& v) { p.fullscreenRenderResolution = FullscreenRenderResolutionFromJson(v); });
    IfPresent(j, "demoTitle", [&](const json& v) { p.demoTitle = ReadString(v); });
    IfPresent(j, "demoAuthor", [&](const json& v) { p.demoAuthor = ReadString(v); });
    IfPresent(j, "demoDescription", [&](const json& v) { p.demoDescription = ReadString(v); });
    project = std::move(p);
}

// [SECTION] Writing ---------------------------------------------------------------

void to_json(json& j, const TrackEntry& entry) {
    // Assigning an object first replaces whatever `j` held before.
    j = json::object();
    j["id"] = entry.id;
    j["scene"] = entry.scene;
    j["transStem"] = entry.transStem;
    // transPath is left out when empty, and a reader that finds it missing keeps the default.
    if (!entry.transPath.empty()) {
        j["transPath"] = entry.transPath;
    }
    j["dur"] = FloatValue(entry.dur);
    j["offset"] = FloatValue(entry.offset);
    j["music"] = entry.music;
    j["oneshot"] = entry.oneshot;
    j["stop"] = entry.stop;
}

void to_json(json& j, const Track& track) {
    j = json::object();
    j["name"] = track.name;
    j["bpm"] = FloatValue(track.bpm);
    j["len"] = track.len;
    j["rows"] = ArrayOf(track.rows);
}

void to_json(json& j, const AudioClip& clip) {
    j = json::object();
    j["name"] = clip.name;
    j["path"] = clip.path;
    j["bpm"] = FloatValue(clip.bpm);
    j["type"] = clip.type;
}

void to_json(json& j, const ChannelBinding& binding) {
    j = json::object();
    j["channel"] = binding.channel;
    j["enabled"] = binding.enabled;
    j["bindType"] = ChannelBindTypeName(binding.bindType);
    j["sourceIndex"] = binding.sourceIndex;
    j["path"] = binding.path;
    j["type"] = TextureTypeName(binding.type);
}

void to_json(json& j, const PostFxPass& pass) {
    j = json::object();
    j["name"] = pass.name;
    // Exactly one of code or codePath is written, and a non-empty codePath takes precedence.
    if (pass.codePath.empty()) {
        j["code"] = pass.code;
    } else {
        j["codePath"] = pass.codePath;
    }
    j["enabled"] = pass.enabled;
    if (!pass.precompiled.empty()) {
        j["precompiled"] = pass.precompiled;
    }
}

void to_json(json& j, const ComputeEffect& effect) {
    j = json::object();
    j["name"] = effect.name;
    j["type"] = effect.type;
    // Compute code is always inline (no file is ever read for an effect), so
    // "code" is written even beside a code path: dropping it would lose the code.
    j["code"] = effect.code;
    if (!effect.codePath.empty()) {
        j["codePath"] = effect.codePath;
    }
    if (!effect.precompiled.empty()) {
        j["precompiled"] = effect.precompiled;
    }
    j["enabled"] = effect.enabled;
    // entryPoint is written only when it differs from "main".
    if (effect.entryPoint != "main") {
        j["entryPoint"] = effect.entryPoint;
    }
    j["threadGroupX"] = effect.threadGroupX;
    j["threadGroupY"] = effect.threadGroupY;
    j["param0"] = FloatValue(effect.param0);
    j["param1"] = FloatValue(effect.param1);
    j["param2"] = FloatValue(effect.param2);
    j["param3"] = FloatValue(effect.param3);
    // historyCount is written only when positive. When it is absent, the reader infers it from the
    // type and code.
    if (effect.historyCount > 0) {
        j["historyCount"] = effect.historyCount;
    }
}

void to_json(json& j, const Scene& scene) {
    j = json::object();
    j["name"] = scene.name;
    if (!scene.description.empty()) {
        j["description"] = scene.description;
    }
    if (scene.codePath.empty()) {
        j["code"] = scene.code;
    } else {
        j["codePath"] = scene.codePath;
    }
    j["bindings"] = ArrayOf(scene.bindings);
    // The output type is written by name; an out-of-range value writes the first name.
    j["outputType"] = TextureTypeName(scene.outputType);
    if (!scene.postfx.empty()) {
        j["postfx"] = ArrayOf(scene.postfx);
    }
    if (!scene.compute.empty()) {
        j["compute"] = ArrayOf(scene.compute);
    }
    if (!scene.precompiled.empty()) {
        j["precompiled"] = scene.precompiled;
    }
}

void to_json(json& j, const Project& project) {
    j = json::object();
    j["scenes"] = ArrayOf(project.scenes);
    j["audio"] = ArrayOf(project.audio);
    // The track goes through the Track writer above, found by the library through the record's
    // type.
    j["track"] = project.track;
    j["bpm"] = FloatValue(project.transport.bpm);
    // Enumerations are written as their table names rather than numbers, so reading them back goes
    // through ValueOf.
    j["renderAspect"] = RenderAspectName(project.renderAspect);
    j["fullscreenRenderResolution"] = FullscreenRenderResolutionName(project.fullscreenRenderResolution);
    // The demo texts are optional and are left out when empty.
    if (!project.demoTitle.empty()) {
        j["demoTitle"] = project.demoTitle;
    }
    if (!project.demoAuthor.empty()) {
        j["demoAuthor"] = project.demoAuthor;
    }
    if (!project.demoDescription.empty()) {
        j["demoDescription"] = project.demoDescription;
    }
}
