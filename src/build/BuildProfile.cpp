// BuildProfile.cpp: deriving the build profile from a request.
#include "build/BuildProfile.h"

#include "build/MicroPlayerContract.h"

BuildProfile DeriveBuildProfile(const BuildOptions& options) {
    BuildProfile profile;
    profile.budgeted = IsBudgeted(options.sizeTarget);
    // A budget forces the micro player for every target.
    profile.micro = options.target == BuildTarget::MicroDemo || profile.budgeted;
    profile.screensaverWrapper =
        options.target == BuildTarget::SelfContainedScreensaver && !profile.micro;
    profile.x86 = profile.micro;
    profile.budgetProfile = profile.micro;
    profile.staticRuntime = !profile.micro;
    profile.microDeveloper = profile.micro && options.microDeveloperBuild;
    if (profile.screensaverWrapper) {
        profile.runtimeTarget = kScreenSaverTarget;
        profile.runtimeExtension = ".scr";
    } else {
        profile.runtimeTarget = profile.micro ? micro_player::kTargetName : kFullPlayerTarget;
        profile.runtimeExtension = ".exe";
    }
    return profile;
}

// All four conditions must hold. A Release micro build, or one where either tool was not found,
// leaves both flags false and so stays on the Visual Studio folder and generator.
void ApplyToolDiscovery(BuildProfile& profile, BuildMode mode, bool ninjaFound, bool crinklerFound) {
    profile.useCrinkler =
        mode == BuildMode::ReleaseCrinkled && profile.micro && ninjaFound && crinklerFound;
    profile.useNinja = profile.useCrinkler;
}

// Checked from the most specific case down. useNinja wins even when microDeveloper is set, so a
// Crinkled developer build uses the Ninja folder, not the _dev one.
const char* CMakeBuildFolderName(const BuildProfile& profile) {
    if (profile.useNinja) {
        return "build_selfcontained_ninja_crinkled_micro_x86";
    }
    if (profile.micro && profile.microDeveloper) {
        return "build_selfcontained_vs2022_release_micro_dev_x86";
    }
    if (profile.micro) {
        return "build_selfcontained_vs2022_release_micro_x86";
    }
    return "build_selfcontained_vs2022_release";
}
