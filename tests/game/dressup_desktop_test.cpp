// The dress-up scene played in the desktop window on a private X server with a mouse, as a player
// without a touch screen plays it: through the title and the selection, a pick of every category,
// then the cap twisted and pinched with Ctrl and the mouse, and dragged with the mouse alone.

#include <cmath>
#include <vector>

#include "dressup_support.h"
#include "window_play.h"

namespace {

class DressUpWindowTest : public windowplay::WindowPlay<dressuptest::DressUpTest> {
protected:
    Splashkin_DressUpPhase* scene() const { return screen<Splashkin_DressUpPhase>(); }

    /// The steps of picking button k of a category once the buttons are awake.
    std::vector<Step> pickSteps(int code, int k) {
        return {
            {0.1, [this] { return scene() && categoryButtonsEnabled(scene()); },
             [this, code] { click(centreOf(categoryItem(scene(), code))); }},
            {0.1,
             [this, k] {
                 Dressup_Class* chooser = newestChooser(scene());
                 return chooser && chooser->isVisible() && chooser->choiceMenus[size_t(k - 1)]->isEnabled();
             },
             [this, k] { click(centreOf(newestChooser(scene())->choiceItems[size_t(k - 1)])); }},
        };
    }
};

TEST_F(DressUpWindowTest, AMouseDressesTheBoyAndTwistsPinchesAndDragsTheCap) {
    const float m = 0.44270833f;  // the base scale of the 320 x 480 window
    engine::Vec2 capAt;
    float rotationBefore = 0;
    std::vector<Step> steps = {
        {2.5, [this] { return screen<MainScreen>() != nullptr; },
         [this] { click(screen<MainScreen>()->playButton->position()); }},
        {0.1, [this] { return screen<Level_Selection_Screen>() && screen<Level_Selection_Screen>()->dressUpMenu->isEnabled(); },
         [this] { click(centreOf(screen<Level_Selection_Screen>()->dressUpItem)); }},
    };
    struct Pick {
        int code, button;
    };
    for (const Pick& p : {Pick{kDressCategory, 5}, Pick{kHairCategory, 3}, Pick{kGogglesCategory, 2},
                          Pick{kCapCategory, 4}, Pick{kShoesCategory, 9}}) {
        for (Step& s : pickSteps(p.code, p.button)) steps.push_back(std::move(s));
    }
    // The twist: Ctrl over the cap's middle sets the pivot; a press beside it and a half turn
    // round it in small steps.
    const float r = 20;
    steps.push_back({0.1, [this] { return scene() && categoryButtonsEnabled(scene()) && scene()->completionPlayed; },
                     [&, this] {
                         capAt = scene()->capSprite->position();
                         rotationBefore = scene()->capSprite->rotation();
                         mouseMove(capAt);
                         ctrl(true);
                         mouseButton(capAt + engine::Vec2{r, 0}, true);
                     }});
    for (int i = 1; i <= 9; ++i) {
        const float a = float(i) * 10 * 3.14159265f / 180;
        steps.push_back({0.02, nullptr, [&, this, a] { mouseMove(capAt + engine::Vec2{r * std::cos(a), r * std::sin(a)}); }});
    }
    steps.push_back({0.02, nullptr, [&, this] {
                         mouseButton(capAt + engine::Vec2{0, r}, false);
                         ctrl(false);
                     }});
    // The pinch: the same pivot, out to three times the distance, along the turned cap.
    steps.push_back({0.1, nullptr, [&, this] {
                         EXPECT_NEAR(scene()->capSprite->rotation(), rotationBefore - 90, 4);
                         mouseMove(capAt);
                         ctrl(true);
                         mouseButton(capAt + engine::Vec2{0, r}, true);
                     }});
    steps.push_back({0.05, nullptr, [&, this] { mouseMove(capAt + engine::Vec2{0, 2 * r}); }});
    steps.push_back({0.05, nullptr, [&, this] { mouseMove(capAt + engine::Vec2{0, 3 * r}); }});
    steps.push_back({0.05, nullptr, [&, this] {
                         mouseButton(capAt + engine::Vec2{0, 3 * r}, false);
                         ctrl(false);
                     }});
    // And a plain drag moves it.
    steps.push_back({0.1, nullptr, [&, this] {
                         EXPECT_NEAR(scene()->capSprite->scale(), 1.7f * m, 1e-3);
                         mouseButton(capAt, true);
                     }});
    steps.push_back({0.05, nullptr, [&, this] { mouseMove(capAt + engine::Vec2{-30, -20}); }});
    steps.push_back({0.05, nullptr, [&, this] { mouseButton(capAt + engine::Vec2{-30, -20}, false); }});
    steps.push_back({0.1, nullptr, [&, this] {
                         Splashkin_DressUpPhase* s = scene();
                         gametest::expectNear(s->capSprite->position(), capAt + engine::Vec2{-30, -20}, 1.5f);
                         EXPECT_EQ(s->dressSprite->pictureName(), "Boy_Dress5.png");
                         EXPECT_EQ(s->hairSprite->pictureName(), "Boy_Hair3.png");
                         EXPECT_EQ(s->googlesSprite->pictureName(), "Googles2.png");
                         EXPECT_EQ(s->capSprite->pictureName(), "Boy_Cap6.png");
                         EXPECT_EQ(s->shoesSprite->pictureName(), "Boy_Shoes9.png");
                         // What the window shows is the dressed boy, not a blank frame.
                         auto frame = platform_->captureFrame();
                         ASSERT_TRUE(frame.has_value());
                         EXPECT_TRUE(frame->savePNG(testing::TempDir() + "dressup_window.png"));
                     }});
    play(steps);
}

}  // namespace
