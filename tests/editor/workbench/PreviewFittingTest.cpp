// Preview window arithmetic: aspect heights, the aspect combo's order, the
// fitting of the image and the size of the preview target it asks for.
#include "editor/workbench/PreviewFitting.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewFitting, AspectHeightForWidthRoundsAndNeverDropsToZero) {
    // For width 1920: 16:9 gives 1080, 16:10 gives 1200, 4:3 gives 1440 and 1:1 gives 1920. Width
    // 1 at 16:9 (0.5625) stays 1, width 0 gives 0, and the unknown aspect 42 gives the 16:9
    // height.
    const struct {
        std::uint32_t width;
        int aspect;
        int height;
    } cases[] = {
        {1920, 0, 1080}, {1920, 1, 1200}, {1920, 2, 1440}, {1920, 3, 1920}, {640, 0, 360},
        {4096, 0, 2304}, {1, 0, 1},       {0, 0, 0},       {0, 2, 0},       {1920, 42, 1080},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AspectHeightForWidth(c.width, c.aspect), c.height) << c.width << " at " << c.aspect;
    }
}

TEST(PreviewFitting, AspectComboListsTheProjectOrder) {
    // Combo item i stores IDE aspect ideAspect[i], and the reverse mapping returns i.
    const int ideAspect[] = {0, 3, 1, 2};
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(IdeAspectFromProjectOrder(item), ideAspect[item]);
        EXPECT_EQ(ProjectOrderFromIdeAspect(ideAspect[item]), item);
    }
    // An item beyond the list falls back to aspect 0.
    EXPECT_EQ(IdeAspectFromProjectOrder(9), 0);
    // Only 0 to 9 are valid entries; anything else becomes 0.
    for (const int index : {-1, 0, 10, 99}) {
        EXPECT_EQ(ValidFullscreenResolutionIndex(index), 0);
    }
    EXPECT_EQ(ValidFullscreenResolutionIndex(9), 9);
    EXPECT_EQ(FullscreenResolutionWidth(4), 1920u);
}

TEST(PreviewFitting, FittedImageAndTargetSize) {
    // In a 1000x800 region, 16:9 is width-bound (1000 × 562.5) and 1:1 is height-bound (800 ×
    // 800). Docked, the target is half the fitted or the entry's size, truncated (562.5 / 2 =
    // 281.25 gives 281); full screen uses the entry's full size. Tiny regions keep at least 1 × 1.
    const struct {
        PreviewSize region;
        int aspect;
        int resolution;
        bool docked;
        PreviewSize fitted;
        TargetSize target;
    } cases[] = {
        {{1000, 800}, 0, 0, true, {1000, 562.5f}, {500, 281}},
        {{1000, 800}, 3, 0, true, {800, 800}, {400, 400}},
        {{1000, 800}, 0, 4, true, {1000, 562.5f}, {960, 540}},     // the 1920 entry, docked
        {{1000, 800}, 0, 4, false, {1000, 562.5f}, {1920, 1080}},  // and full screen
        {{1000, 800}, 2, 4, false, {1000, 750}, {1920, 1440}},
        {{5, 800}, 3, 0, true, {5, 5}, {2, 2}},
        {{3, 800}, 3, 0, true, {3, 3}, {1, 1}},
        {{0, 0}, 0, 0, true, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.region.width << "x" << c.region.height << " aspect " << c.aspect
                                          << " entry " << c.resolution);
        const PreviewSize fitted = FitPreview(c.region, AspectRatioValue(c.aspect));
        EXPECT_FLOAT_EQ(fitted.width, c.fitted.width);
        EXPECT_FLOAT_EQ(fitted.height, c.fitted.height);
        const TargetSize target = PreviewTargetSize(fitted, c.resolution, c.aspect, c.docked);
        EXPECT_EQ(target.width, c.target.width);
        EXPECT_EQ(target.height, c.target.height);
    }
}

}  // namespace
