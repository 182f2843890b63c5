// project.json text: the writer's exact bytes, and the reader's tolerance
// rules and error messages.
#include "core/ProjectJson.h"
#include "core/Serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using nlohmann::json;

namespace {

// Writes project through Serializer::ProjectToText and fails the test with the reported error if
// it refuses. The returned text is whatever ProjectToText left in it.
std::string TextOf(const Project& project) {
    std::string text, error;
    EXPECT_TRUE(Serializer::ProjectToText(project, text, &error)) << error;
    return text;
}

// Reads through nlohmann's conversion to Project, so any reader failure surfaces as a
// json::exception.
Project Parse(const std::string& text) { return json::parse(text).get<Project>(); }

// The message of the exception the reader throws for `text`, or "" when it reads.
std::string ReadError(const std::string& text) {
    // Only json::exception is caught; any other exception escapes and fails the calling test.
    try {
        Parse(text);
    } catch (const json::exception& e) {
        return e.what();
    }
    return "";
}

// Builds the smallest text the reader accepts: scenes, audio, and a track with name, bpm, len and
// rows. members are extra top-level keys appended after track, so WithTrack("\"bpm\": 1") ends
// with ...\"rows\": []}, \"bpm\": 1}. That top-level bpm is the transport's and is separate from
// the track's own bpm.
std::string WithTrack(const std::string& members, const std::string& rows = "[]") {
    return R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 120, "len": 8, "rows": )" +
           rows + "}" + (members.empty() ? "" : ", " + members) + "}";
}

// Produces the same minimal text with scene as the only element of scenes.
std::string WithScene(const std::string& scene) {
    return R"({"scenes": [)" + scene +
           R"(], "audio": [], "track": {"name": "T", "bpm": 120, "len": 8, "rows": []}})";
}

// Wraps effect as the only compute entry of a scene named s that has no bindings.
std::string WithEffect(const std::string& effect) {
    return WithScene(R"({"name": "s", "bindings": [], "compute": [)" + effect + "]}");
}

// Fixes the writer's layout: keys in byte order, four-space indent, CRLF line ends with none after
// the final brace, floats always with a fraction, and enumerations written as names such as "16:9"
// and "full". No demo keys are written while the demo strings are empty.
TEST(ProjectJson, DefaultProjectTextIsExact) {
    EXPECT_EQ(TextOf(Project()),
              "{\r\n"
              "    \"audio\": [],\r\n"
              "    \"bpm\": 140.0,\r\n"
              "    \"fullscreenRenderResolution\": \"full\",\r\n"
              "    \"renderAspect\": \"16:9\",\r\n"
              "    \"scenes\": [],\r\n"
              "    \"track\": {\r\n"
              "        \"bpm\": 120.0,\r\n"
              "        \"len\": 128,\r\n"
              "        \"name\": \"Untitled Track\",\r\n"
              "        \"rows\": []\r\n"
              "    }\r\n"
              "}");
}

// One of every record, every conditional key present or absent as noted.
Project FullProject() {
    // Built so each conditional key is exercised. demoDescription carries a newline, a tab, quotes
    // and the control byte 0x01 to test escaping, and transport bpm 0.1f shows the float widened
    // to double on write. The first scene has inline code, a pass with a code path, a binding and
    // a temporal effect; the second scene has only a code path.
    Project p;
    p.demoTitle = "Démo";
    p.demoAuthor = "me";
    p.demoDescription = "line\n\t\"quoted\"\x01";
    p.renderAspect = RenderAspect::Classic4x3;
    p.fullscreenRenderResolution = FullscreenRenderResolution::W1920;
    p.transport.bpm = 0.1f;
    p.track.name = "Main";
    p.track.bpm = 128.5f;
    p.track.len = 64;
    TrackEntry row;
    row.id = 4;
    row.scene = 1;
    row.transStem = "crossfade";
    row.transPath = "x/y";
    row.dur = 2.0f;
    row.offset = 0.25f;
    row.music = 0;
    row.stop = true;
    p.track.rows.push_back(row);
    p.audio.push_back(AudioClip{"song", "music/song.mp3", 0, 174.0f});

    Scene scene("Intro", "float4 main() { return 0; }");
    scene.description = "first";
    scene.outputType = TextureType::TextureCube;
    scene.precompiled = "assets/shaders/scene_0.cso";
    ChannelBinding binding;
    binding.channel = 2;
    binding.enabled = true;
    binding.bindType = ChannelBindType::File;
    binding.path = "assets/noise.png";
    binding.type = TextureType::Texture3D;
    scene.bindings.push_back(binding);
    PostFxPass pass("Bloom", "code");
    pass.codePath = "shaders/postfx/bloom.hlsl";
    pass.enabled = false;
    scene.postfx.push_back(pass);
    ComputeEffect effect;
    effect.name = "Trail";
    effect.type = ComputeEffectKind::Temporal;
    effect.code = "[numthreads(8,8,1)] void cs() {}";
    effect.entryPoint = "cs";
    effect.param0 = 1.5f;
    effect.threadGroupX = 16;
    effect.historyCount = 3;
    scene.compute.push_back(effect);
    p.scenes.push_back(scene);
    p.scenes.push_back(Scene("Second", ""));
    p.scenes.back().codePath = "shaders/scenes/second.hlsl";
    return p;
}

// The pass with codePath has no code key, and the second scene has codePath instead of code.
// Defaults such as sourceIndex -1, oneshot -1, param1 to param3 and threadGroupY are still
// written. The temporal effect's type is the number 0 while texture and bind types are names, and
// threadGroupZ, needsCompile and fullEntry do not appear.
TEST(ProjectJson, FullProjectTextListsKeysInByteOrderWithWriterRules) {
    const std::string expected = R"({
    "audio": [
        {
            "bpm": 174.0,
            "name": "song",
            "path": "music/song.mp3",
            "type": 0
        }
    ],
    "bpm": 0.10000000149011612,
    "demoAuthor": "me",
    "demoDescription": "line\n\t\"quoted\"\u0001",
    "demoTitle": "Démo",
    "fullscreenRenderResolution": "1920",
    "renderAspect": "4:3",
    "scenes": [
        {
            "bindings": [
                {
                    "bindType": "File",
                    "channel": 2,
                    "enabled": true,
                    "path": "assets/noise.png",
                    "sourceIndex": -1,
                    "type": "Texture3D"
                }
            ],
            "code": "float4 main() { return 0; }",
            "compute": [
                {
                    "code": "[numthreads(8,8,1)] void cs() {}",
                    "enabled": true,
                    "entryPoint": "cs",
                    "historyCount": 3,
                    "name": "Trail",
                    "param0": 1.5,
                    "param1": 0.0,
                    "param2": 0.0,
                    "param3": 0.0,
                    "threadGroupX": 16,
                    "threadGroupY": 8,
                    "type": 0
                }
            ],
            "description": "first",
            "name": "Intro",
            "outputType": "TextureCube",
            "postfx": [
                {
                    "codePath": "shaders/postfx/bloom.hlsl",
                    "enabled": false,
                    "name": "Bloom"
                }
            ],
            "precompiled": "assets/shaders/scene_0.cso"
        },
        {
            "bindings": [],
            "codePath": "shaders/scenes/second.hlsl",
            "name": "Second",
            "outputType": "Texture2D"
        }
    ],
    "track": {
        "bpm": 128.5,
        "len": 64,
        "name": "Main",
        "rows": [
            {
                "dur": 2.0,
                "id": 4,
                "music": 0,
                "offset": 0.25,
                "oneshot": -1,
                "scene": 1,
                "stop": true,
                "transPath": "x/y",
                "transStem": "crossfade"
            }
        ]
    }
})";
    // The literal uses bare \n, so every \n gains a preceding \r to match the writer's CRLF line
    // ends.
    std::string withCrLf;
    for (char c : expected) {
        if (c == '\n') withCrLf += '\r';
        withCrLf += c;
    }
    EXPECT_EQ(TextOf(FullProject()), withCrLf);
}

// The text is written, read and written again, and the second text equals the first, so everything
// written reads back unchanged. Fields that are never written come back at their defaults: the
// pass's code stays empty because only its path was saved, and fullEntry and needsCompile read
// true.
TEST(ProjectJson, RoundTripKeepsEveryPersistedField) {
    const Project original = FullProject();
    const std::string text = TextOf(original);
    const Project read = Parse(text);
    EXPECT_EQ(TextOf(read), text);  // a second write is identical

    EXPECT_EQ(read.demoDescription, original.demoDescription);
    EXPECT_EQ(read.transport.bpm, 0.1f);
    EXPECT_EQ(read.renderAspect, RenderAspect::Classic4x3);
    EXPECT_EQ(read.fullscreenRenderResolution, FullscreenRenderResolution::W1920);
    const TrackEntry& row = read.track.rows.at(0);
    EXPECT_EQ(row.transPath, "x/y");
    EXPECT_EQ(row.offset, 0.25f);
    EXPECT_TRUE(row.stop);
    EXPECT_TRUE(row.fullEntry);
    const Scene& scene = read.scenes.at(0);
    EXPECT_EQ(scene.outputType, TextureType::TextureCube);
    EXPECT_EQ(scene.bindings.at(0).type, TextureType::Texture3D);
    EXPECT_EQ(scene.bindings.at(0).bindType, ChannelBindType::File);
    EXPECT_FALSE(scene.postfx.at(0).enabled);
    EXPECT_TRUE(scene.postfx.at(0).code.empty());  // only the code path was written
    const ComputeEffect& effect = scene.compute.at(0);
    EXPECT_EQ(effect.entryPoint, "cs");
    EXPECT_EQ(effect.historyCount, 3);
    EXPECT_EQ(effect.threadGroupX, 16u);
    EXPECT_EQ(effect.param0, 1.5f);
    EXPECT_TRUE(effect.needsCompile);
    EXPECT_EQ(read.scenes.at(1).codePath, "shaders/scenes/second.hlsl");
}

// With only the required keys, the absent top-level bpm, renderAspect, fullscreenRenderResolution
// and demo strings take the model's defaults, and lastRow keeps -1.
TEST(ProjectJson, MinimalFileReadsDefaults) {
    const Project p = Parse(WithTrack(""));
    EXPECT_TRUE(p.scenes.empty());
    EXPECT_TRUE(p.audio.empty());
    EXPECT_EQ(p.transport.bpm, 140.0f);
    EXPECT_EQ(p.renderAspect, RenderAspect::Wide16x9);
    EXPECT_EQ(p.fullscreenRenderResolution, FullscreenRenderResolution::Full);
    EXPECT_TRUE(p.demoTitle.empty() && p.demoAuthor.empty() && p.demoDescription.empty());
    EXPECT_EQ(p.track.lastRow, -1);
}

// Numbers convert leniently. 100.9 and -7.9 are cut to 100 and -7, and 4294967297 = 2^32 + 1 keeps
// its low 32 bits as 1. For an int, 1e300 gives -1; true reads as 1; for a float, -1e300 clamps to
// -FLT_MAX. An unknown enumeration string, or a number where a name is expected, falls back to
// value zero.
TEST(ProjectJson, ReaderToleranceRules) {
    const struct {
        const char* what;
        std::string text;
        std::function<void(const Project&)> check;
    } cases[] = {
        {"unknown aspect string reads 16:9", WithTrack(R"("renderAspect": "2:1")"),
         [](const Project& p) { EXPECT_EQ(p.renderAspect, 0); }},
        {"aspect given as a number reads 16:9", WithTrack(R"("renderAspect": 3)"),
         [](const Project& p) { EXPECT_EQ(p.renderAspect, 0); }},
        {"known aspect and resolution", WithTrack(R"("renderAspect": "1:1", "fullscreenRenderResolution": "640")"),
         [](const Project& p) {
             EXPECT_EQ(p.renderAspect, RenderAspect::Square1x1);
             EXPECT_EQ(p.fullscreenRenderResolution, FullscreenRenderResolution::W640);
         }},
        {"unknown output type reads Texture2D",
         WithScene(R"({"name": "s", "bindings": [], "outputType": "Cube"})"),
         [](const Project& p) { EXPECT_EQ(p.scenes[0].outputType, TextureType::Texture2D); }},
        {"fractional len is cut toward zero",
         R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 1, "len": 100.9, "rows": []}})",
         [](const Project& p) { EXPECT_EQ(p.track.len, 100); }},
        {"negative fraction is cut toward zero",
         R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 1, "len": -7.9, "rows": []}})",
         [](const Project& p) { EXPECT_EQ(p.track.len, -7); }},
        {"integers keep their low 32 bits",
         R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 1, "len": 4294967297, "rows": []}})",
         [](const Project& p) { EXPECT_EQ(p.track.len, 1); }},
        {"huge float does not overflow an int",
         R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 1, "len": 1e300, "rows": []}})",
         [](const Project& p) { EXPECT_EQ(p.track.len, -1); }},
        {"booleans read as numbers",
         R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": true, "len": true, "rows": []}})",
         [](const Project& p) {
             EXPECT_EQ(p.track.len, 1);
             EXPECT_EQ(p.track.bpm, 1.0f);
         }},
        {"float beyond float range reads as the largest float",
         WithTrack(R"("bpm": -1e300)"),
         [](const Project& p) { EXPECT_EQ(p.transport.bpm, -std::numeric_limits<float>::max()); }},
        {"row without offset, stop, transStem; transCode ignored",
         WithTrack("", R"([{"id": 3, "scene": 0, "dur": 2, "music": -1, "oneshot": -1, "transCode": "x"}])"),
         [](const Project& p) {
             // Optional row keys take the model's defaults when absent, and an unknown key such as
             // transCode is ignored rather than rejected.
             const TrackEntry& r = p.track.rows.at(0);
             EXPECT_EQ(r.offset, 0.0f);
             EXPECT_FALSE(r.stop);
             EXPECT_TRUE(r.transStem.empty());
             EXPECT_TRUE(r.transPath.empty());
         }},
        {"pass without enabled reads enabled",
         WithScene(R"({"name": "s", "bindings": [], "postfx": [{"name": "p"}]})"),
         [](const Project& p) { EXPECT_TRUE(p.scenes[0].postfx.at(0).enabled); }},
        {"later duplicate key counts", WithTrack(R"("demoTitle": "a", "demoTitle": "b")"),
         [](const Project& p) { EXPECT_EQ(p.demoTitle, "b"); }},
        {"temporal effect without historyCount reads 1", WithEffect(R"({"name": "e", "type": 0})"),
         [](const Project& p) { EXPECT_EQ(p.scenes[0].compute.at(0).historyCount, 1); }},
        {"custom effect naming HistoryTexture in mixed case reads 1",
         WithEffect(R"({"name": "e", "code": "Texture2D HISTORYtexture;"})"),
         [](const Project& p) { EXPECT_EQ(p.scenes[0].compute.at(0).historyCount, 1); }},
        {"register(T1) in capitals reads 1",
         WithEffect(R"({"name": "e", "code": "Texture2D h : REGISTER(T1);"})"),
         [](const Project& p) { EXPECT_EQ(p.scenes[0].compute.at(0).historyCount, 1); }},
        {"register( t1 ) with spaces reads 0",
         WithEffect(R"({"name": "e", "code": "Texture2D h : register( t1 );"})"),
         [](const Project& p) { EXPECT_EQ(p.scenes[0].compute.at(0).historyCount, 0); }},
        {"explicit historyCount wins over inference",
         WithEffect(R"({"name": "e", "type": 0, "historyCount": 0})"),
         [](const Project& p) { EXPECT_EQ(p.scenes[0].compute.at(0).historyCount, 0); }},
        {"effect defaults", WithEffect(R"({"name": "e"})"),
         [](const Project& p) {
             const ComputeEffect& e = p.scenes[0].compute.at(0);
             EXPECT_EQ(e.type, 3);
             EXPECT_EQ(e.entryPoint, "main");
             EXPECT_EQ(e.threadGroupX, 8u);
             EXPECT_EQ(e.threadGroupZ, 1u);
         }},
    };
    // The cases above also pin how historyCount is inferred when its key is absent. A temporal
    // effect (type 0) reads 1, as does custom code naming HistoryTexture in any case or
    // register(t1) in any case with no inner spaces. register( t1 ) with spaces reads 0, and an
    // explicit historyCount is used as given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        // ASSERT_NO_THROW stops the loop at the first case that throws, and SCOPED_TRACE names
        // that case.
        ASSERT_NO_THROW(project = Parse(c.text));
        c.check(project);
    }
}

// Each message is matched as a substring of the nlohmann exception text. Required keys such as
// track, len, dur and a binding's enabled raise key-not-found errors. Where no lenient conversion
// applies, types are checked strictly: stop given as 1 fails even though booleans read as numbers,
// and null, a string for a number, or an object for scenes also fail. Ill-formed UTF-8 and
// comments are rejected by the parser itself.
TEST(ProjectJson, ReaderErrorMessages) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {R"({"scenes": [], "audio": []})", "key 'track' not found"},
        {R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 1, "rows": []}})",
         "key 'len' not found"},
        {WithTrack("", R"([{"id": 3, "scene": 0, "music": -1, "oneshot": -1}])"), "key 'dur' not found"},
        {WithTrack("", R"([{"id": 3, "scene": 0, "dur": 1, "music": -1, "oneshot": -1, "stop": 1}])"),
         "type must be boolean, but is number"},
        {WithScene(R"({"name": "s", "bindings": [{"channel": 0, "bindType": "Scene",
                    "sourceIndex": -1, "path": "", "type": "Texture2D"}]})"),
         "key 'enabled' not found"},
        {R"([1, 2])", "cannot use at() with array"},
        {R"({"scenes": [[]], "audio": [], "track": {}})", "cannot use at() with array"},
        {R"({"scenes": {}, "audio": [], "track": {}})", "type must be array, but is object"},
        {WithScene(R"({"name": 5, "bindings": []})"), "type must be string, but is number"},
        {WithScene(R"({"name": "s", "bindings": [], "postfx": null})"), "type must be array, but is null"},
        {R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": 1, "len": "8", "rows": []}})",
         "type must be number, but is string"},
        {R"({"scenes": [], "audio": [], "track": {"name": "T", "bpm": null, "len": 8, "rows": []}})",
         "type must be number, but is null"},
        {"{\"scenes\": [], \"audio\": [], \"track\": {\"name\": \"\xff\"}}",
         "invalid string: ill-formed UTF-8 byte"},
        {R"({"scenes": [] /* comment */})", "parse error"},
    };
    for (const auto& c : cases) {
        // ReadError runs a second time only to show the actual message when the substring is
        // missing.
        EXPECT_NE(ReadError(c.text).find(c.message), std::string::npos)
            << c.text << "\n gave: " << ReadError(c.text);
    }
}

// For this temporal effect with historyCount 0, threadGroupZ 4 and the default entry point, the
// writer omits all three keys. Reading back therefore gives historyCount 1 by temporal inference
// and threadGroupZ 1 by default, while an explicit threadGroupZ key is still read.
TEST(ProjectJson, WriterRulesForConditionalKeys) {
    ComputeEffect temporal;
    temporal.name = "t";
    temporal.type = ComputeEffectKind::Temporal;
    temporal.historyCount = 0;
    temporal.threadGroupZ = 4;
    const json written = temporal;
    EXPECT_FALSE(written.contains("historyCount"));
    EXPECT_FALSE(written.contains("threadGroupZ"));
    EXPECT_FALSE(written.contains("entryPoint"));
    const ComputeEffect back = written.get<ComputeEffect>();
    EXPECT_EQ(back.historyCount, 1);
    EXPECT_EQ(back.threadGroupZ, 1u);
    EXPECT_EQ(json::parse(R"({"name": "z", "threadGroupZ": 4})").get<ComputeEffect>().threadGroupZ, 4u);

    // A scene without codePath writes code even when it is empty; once codePath is set, it
    // replaces code in the text.
    Scene scene("s", "");
    EXPECT_TRUE(json(scene).contains("code"));  // empty code is still written
    scene.codePath = "a.hlsl";
    EXPECT_FALSE(json(scene).contains("code"));
    EXPECT_EQ(json(scene)["codePath"], "a.hlsl");
}

// Unlike scenes and passes, a compute effect keeps its code alongside codePath, so both survive a
// round trip.
TEST(ProjectJson, ComputeEffectWithCodePathKeepsItsCode) {
    ComputeEffect effect;
    effect.name = "e";
    effect.code = "void main() {}";
    effect.codePath = "shaders/compute/e.hlsl";
    const ComputeEffect back = json(effect).get<ComputeEffect>();
    EXPECT_EQ(back.code, "void main() {}");
    EXPECT_EQ(back.codePath, "shaders/compute/e.hlsl");
}

// Out-of-range values map to the name of value zero rather than failing: RenderAspect 7 gives
// 16:9, TextureType -1 gives Texture2D, and resolution 10 gives full, while 5 still names 1600.
TEST(ProjectJson, EnumerationWritersFallBackToValueZero) {
    EXPECT_EQ(RenderAspectName(7), "16:9");
    EXPECT_EQ(TextureTypeName(-1), "Texture2D");
    EXPECT_EQ(ChannelBindTypeName(2), "Scene");
    EXPECT_EQ(FullscreenRenderResolutionName(10), "full");
    EXPECT_EQ(FullscreenRenderResolutionName(5), "1600");
}

// A non-finite float makes ProjectToText fail without touching text. The error names the value by
// its JSON pointer, here /scenes/0/compute/0/param2 for the first effect's third parameter.
TEST(ProjectJson, NonFiniteNumberRefusesTheText) {
    Project project;
    project.scenes.push_back(Scene("s", ""));
    ComputeEffect effect;
    effect.param2 = std::numeric_limits<float>::infinity();
    project.scenes[0].compute.push_back(effect);
    std::string text = "untouched", error;
    EXPECT_FALSE(Serializer::ProjectToText(project, text, &error));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(error,
              "the number at /scenes/0/compute/0/param2 is not finite (infinite or NaN) and cannot be saved");

    // A NaN is refused in the same way, with the error naming /track/bpm.
    Project nan;
    nan.track.bpm = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Serializer::ProjectToText(nan, text, &error));
    EXPECT_NE(error.find("/track/bpm"), std::string::npos);
}

// Strings must be valid UTF-8 to be written. A lead byte 0xC3 at the very end gives the
// incomplete-string message, and 0xFF inside the string gives the invalid-byte message with its
// index.
TEST(ProjectJson, InvalidUtf8RefusesTheText) {
    Project project;
    project.demoTitle = "bad \xc3";
    std::string text, error;
    EXPECT_FALSE(Serializer::ProjectToText(project, text, &error));
    EXPECT_NE(error.find("incomplete UTF-8 string; last byte: 0x"), std::string::npos) << error;
    project.demoTitle = "bad \xff tail";
    EXPECT_FALSE(Serializer::ProjectToText(project, text, &error));
    EXPECT_NE(error.find("invalid UTF-8 byte at index "), std::string::npos) << error;
}

}  // namespace
