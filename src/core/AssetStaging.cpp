// AssetStaging.cpp: CollectProjectAssets and the inside-folder test.
//
// Staging runs in two passes. The first looks at every referenced path
// (exists? absolute? inside the folder?) and reserves the names of files
// already inside the folder; the second rewrites the paths in order and
// copies outside files in. The reservation keeps an outside file from being
// copied over a file the project already uses under the same name.
#include "core/AssetStaging.h"

#include "core/AsciiText.h"
#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct AssetKind {
    std::string_view folder;  // below "assets"
    std::string_view prefix;  // stored path of a staged file, before its name
};

constexpr AssetKind kAudio{"audio", "assets/audio/"};
constexpr AssetKind kTextures{"textures", "assets/textures/"};
constexpr AssetKind kShaders{"shaders", "assets/shaders/"};
constexpr std::array<const AssetKind*, 3> kKinds = {&kAudio, &kTextures, &kShaders};

// Keep is a missing or relative path, and only its slashes change. Inside is an absolute path
// within the folder, stored relative to it. Outside is an absolute path elsewhere, copied into its
// kind's assets folder.
enum class Placement { Keep, Inside, Outside };

struct Reference {
    // Points at the string inside the Project, so the second pass rewrites it in place; the
    // project's containers must not grow or shrink between Collect and that pass.
    std::string* path = nullptr;
    const AssetKind* kind = nullptr;
    Placement placement = Placement::Keep;
    fs::path source;        // the file, when it exists
    std::string sourceKey;  // its absolute path text: one key per source file
    std::string relative;   // Inside: its path relative to the folder
};

std::string Slashed(const fs::path& path) { return ToForwardSlashes(PathToUtf8(path)); }

// 32-bit FNV-1a: a short, stable tag for a source path.
std::uint32_t Fnv1a(std::string_view text) {
    // Each byte is taken as unsigned, so the result does not depend on whether char is signed.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return hash;
}

bool TextInside(std::string_view file, std::string_view folder) {
    // A case-sensitive byte prefix with a boundary check. With folder "/p/game", both
    // "/p/game/a.png" and "/p/game" are inside; "/p/game2/a.png" is not, because the byte after
    // the prefix is '2', not '/'.
    return file.starts_with(folder) &&
           (file.size() == folder.size() || folder.ends_with('/') || file[folder.size()] == '/');
}

class Stager {
public:
    Stager(fs::path folder, std::string* error)
        : folder_(std::move(folder)), assets_(folder_ / "assets"), error_(error) {}

    bool Run(Project& project) {
        // All folders are created before any path is touched, so a creation failure leaves the
        // project unchanged.
        for (const AssetKind* kind : kKinds) {
            std::error_code ec;
            fs::create_directories(assets_ / kind->folder, ec);
            if (ec) {
                return Fail("create_directories", assets_ / kind->folder, ec);
            }
        }
        std::vector<Reference> references = Collect(project);
        // In the first pass every reference is classified and every Inside name claimed before any
        // outside file is named, so an outside file is not given the name of a referenced inside
        // file, whatever their order.
        for (Reference& reference : references) {
            if (!Classify(reference)) {
                return false;
            }
            if (reference.placement == Placement::Inside) {
                // The key is lower-cased, so "A.png" and "a.png" are one claim; a later Inside
                // file with the same key replaces the earlier claim's source.
                claims_[AsciiLower(reference.relative)] = reference.sourceKey;
            }
        }
        // The second pass runs in Collect order; a failure returns at once, leaving earlier
        // references already rewritten.
        for (Reference& reference : references) {
            switch (reference.placement) {
            case Placement::Keep:
                *reference.path = ToForwardSlashes(*reference.path);
                break;
            case Placement::Inside:
                *reference.path = reference.relative;
                break;
            case Placement::Outside:
                if (!StageOutside(reference)) {
                    return false;
                }
                break;
            }
        }
        return true;
    }

private:
    static std::vector<Reference> Collect(Project& project) {
        // The order is audio clips, then for each scene its file bindings, its shader and its
        // post-effect shaders; empty paths are skipped. Earlier outside files get the plain names
        // first.
        std::vector<Reference> references;
        auto add = [&](std::string& path, const AssetKind& kind) {
            if (!path.empty()) {
                Reference reference;
                reference.path = &path;
                reference.kind = &kind;
                references.push_back(std::move(reference));
            }
        };
        for (AudioClip& clip : project.audio) {
            add(clip.path, kAudio);
        }
        for (Scene& scene : project.scenes) {
            for (ChannelBinding& binding : scene.bindings) {
                if (binding.bindType == ChannelBindType::File) {
                    add(binding.path, kTextures);
                }
            }
            add(scene.precompiled, kShaders);
            for (PostFxPass& pass : scene.postfx) {
                add(pass.precompiled, kShaders);
            }
        }
        return references;
    }

    bool Classify(Reference& reference) {
        // An error from exists ends staging; a missing or relative path stays Keep without further
        // checks.
        const fs::path path = PathFromUtf8(*reference.path);
        std::error_code ec;
        const bool exists = fs::exists(path, ec);
        if (ec) {
            return Fail("exists", path, ec);
        }
        if (!exists || !path.is_absolute()) {
            return true;
        }
        const fs::path absolute = fs::absolute(path, ec);
        if (ec) {
            return Fail("absolute", path, ec);
        }
        const fs::path folder = fs::absolute(folder_, ec);
        if (ec) {
            return Fail("absolute", folder_, ec);
        }
        reference.source = path;
        reference.sourceKey = Slashed(absolute);
        // The cheap text test on absolute paths comes first; only files that pass it are resolved
        // through weakly_canonical to get their relative path.
        if (!TextInside(reference.sourceKey, Slashed(folder))) {
            reference.placement = Placement::Outside;
            return true;
        }
        const fs::path canonicalFile = fs::weakly_canonical(path, ec);
        if (ec) {
            return Fail("weakly_canonical", path, ec);
        }
        const fs::path canonicalFolder = fs::weakly_canonical(folder_, ec);
        if (ec) {
            return Fail("weakly_canonical", folder_, ec);
        }
        reference.placement = Placement::Inside;
        reference.relative = Slashed(canonicalFile.lexically_relative(canonicalFolder));
        return true;
    }

    bool StageOutside(Reference& reference) {
        // The kind prefix is part of the key, so a file used as both audio and texture is copied
        // into both folders, while a second use in the same kind reuses the first copy.
        const std::string stagedKey = std::string(reference.kind->prefix) + reference.sourceKey;
        if (const auto staged = staged_.find(stagedKey); staged != staged_.end()) {
            *reference.path = staged->second;  // the same file again: already copied
            return true;
        }
        const std::string fileName = PathToUtf8(reference.source.filename());
        std::string stored = std::string(reference.kind->prefix) + fileName;
        // Only a claim by a different source forces a new name. Example:
        // "assets/textures/noise.png", when another file holds it, becomes "noise-" plus eight hex
        // digits of the source key's hash; while that name is taken as well, "-2", "-3" and so on
        // follow the tag.
        if (ClaimedByOther(stored, reference.sourceKey)) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "-%08x", static_cast<unsigned>(Fnv1a(reference.sourceKey)));
            const std::string stem = std::string(reference.kind->prefix) +
                                     PathToUtf8(reference.source.stem()) + tag;
            const std::string extension = PathToUtf8(reference.source.extension());
            stored = stem + extension;
            for (int n = 2; ClaimedByOther(stored, reference.sourceKey); ++n) {
                stored = stem + "-" + std::to_string(n) + extension;
            }
        }
        // The claim and the staged entry are recorded before copying, so later references see this
        // name even if the copy then fails.
        claims_[AsciiLower(stored)] = reference.sourceKey;
        staged_[stagedKey] = stored;

        const fs::path target = folder_ / PathFromUtf8(stored);
        std::error_code ec;
        const fs::path absoluteTarget = fs::absolute(target, ec);
        if (ec) {
            return Fail("absolute", target, ec);
        }
        // An outside path spelled with ".." can name the very file it would be copied to;
        // comparing the normalized forms skips copying a file onto itself.
        if (absoluteTarget.lexically_normal() != reference.source.lexically_normal()) {
            if (!platform::CopyFileReplacing(reference.source, target, ec)) {
                return Fail("copy_file", reference.source, ec);
            }
        }
        *reference.path = stored;
        return true;
    }

    // Names compare without ASCII case: on Windows two such names are one file.
    bool ClaimedByOther(const std::string& stored, const std::string& sourceKey) const {
        // False both for a free name and for one this same source already holds.
        const auto claim = claims_.find(AsciiLower(stored));
        return claim != claims_.end() && claim->second != sourceKey;
    }

    bool Fail(const char* operation, const fs::path& path, const std::error_code& ec) {
        // With a null `error` the failure shows only as the false result. Example message: "exists
        // failed for '/data/x.png': " followed by the system's text.
        if (error_) {
            *error_ = std::string(operation) + " failed for '" + PathToUtf8(path) + "': " + ec.message();
        }
        return false;
    }

    fs::path folder_;
    fs::path assets_;
    std::string* error_;
    std::map<std::string, std::string> claims_;  // lower-cased stored path -> source key
    std::map<std::string, std::string> staged_;  // kind prefix + source key -> stored path
};

}  // namespace

bool CollectProjectAssets(Project& project, const std::string& folder, std::string* error) {
    // A new Stager for each call, so claims and copies from an earlier call never affect this one.
    return Stager(PathFromUtf8(folder), error).Run(project);
}

bool IsPathInsideFolder(const fs::path& file, const fs::path& folder) {
    std::error_code fileError;
    std::error_code folderError;
    const fs::path absoluteFile = fs::absolute(file, fileError);
    const fs::path absoluteFolder = fs::absolute(folder, folderError);
    // The paths are only made absolute, not canonical, so ".." is not collapsed and links are not
    // followed: "/p/game/../x" counts as inside "/p/game". Either conversion error gives false.
    return !fileError && !folderError && TextInside(Slashed(absoluteFile), Slashed(absoluteFolder));
}
