// The multi-state progress timer: the picture follows the percentage range by range, and the
// ready-made vertical bar.

#include <string>

#include "Layout.h"
#include "ToolkitTest.h"
#include "ZebProgressTimerMulti.h"
#include "engine/assets/Texture.h"

namespace {

using toolkittest::ToolkitTest;

// Two pictures of the pack stand for the red and the green state.
constexpr const char* kRed = "setting.png";
constexpr const char* kGreen = "menu.png";

class ProgressTimerMulti : public ToolkitTest {
protected:
    /// The file the timer's picture comes from.
    static std::string shown(ZebProgressTimerMulti* timer) {
        return timer->sprite() && timer->sprite()->texture() ? timer->sprite()->texture()->fileName() : "";
    }
};

TEST_F(ProgressTimerMulti, StartsWithNoStateAndOnlyThePercentageChanges) {
    ZebProgressTimerMulti* timer = ZebProgressTimerMulti::create();
    EXPECT_EQ(timer->currentState(), -1);
    EXPECT_FLOAT_EQ(timer->currentMinimum(), -1);
    EXPECT_FLOAT_EQ(timer->currentMaximum(), -1);
    timer->setPercentage(40);
    EXPECT_EQ(timer->currentState(), -1);
    EXPECT_EQ(timer->sprite(), nullptr);
    EXPECT_FLOAT_EQ(timer->percentage(), 40);
}

TEST_F(ProgressTimerMulti, TheFirstStateIsCurrentAndShowsASpriteOfItsOwn) {
    ZebProgressTimerMulti* timer = ZebProgressTimerMulti::create();
    timer->addState(0, 50, kRed, 0x1280);  // only the low 8 bits count: 0x80
    timer->addState(50, 100, kGreen);
    EXPECT_EQ(timer->currentState(), 0);
    EXPECT_FLOAT_EQ(timer->currentMaximum(), 50);
    EXPECT_EQ(shown(timer), kRed);
    ASSERT_EQ(timer->states().size(), 2u);
    EXPECT_NE(timer->sprite(), timer->states().at(0).sprite.get());
    EXPECT_EQ(timer->states().at(0).sprite->opacity(), 0x80);
    EXPECT_EQ(timer->states().at(1).sprite->opacity(), 255);
}

struct Step {
    float percentage;
    const char* picture;
    int state;
};

// Red covers 0..50 and green 50..100: each step starts from the state the step before left.
TEST_F(ProgressTimerMulti, ThePictureFollowsThePercentageAndTheBoundaryKeepsTheCurrentState) {
    ZebProgressTimerMulti* timer = ZebProgressTimerMulti::create();
    timer->addState(0, 50, kRed);
    timer->addState(50, 100, kGreen);
    const Step steps[] = {
        {75, kGreen, 1},
        {50, kGreen, 1},   // inside green's range: no search
        {25, kRed, 0},
        {50, kRed, 0},     // inside red's range: stays red
        {120, kRed, 0},    // outside every range: the picture stays
        {100, kGreen, 1},
    };
    for (const Step& s : steps) {
        timer->setPercentage(s.percentage);
        EXPECT_EQ(shown(timer), s.picture) << "at " << s.percentage;
        EXPECT_EQ(timer->currentState(), s.state) << "at " << s.percentage;
    }
}

TEST_F(ProgressTimerMulti, WhenRangesOverlapTheLastMatchingStateWins) {
    ZebProgressTimerMulti* timer = ZebProgressTimerMulti::create();
    timer->addState(0, 10, kRed);
    timer->addState(20, 80, kGreen);
    timer->addState(40, 60, kRed);
    timer->setPercentage(50);
    EXPECT_EQ(timer->currentState(), 2);
    EXPECT_FLOAT_EQ(timer->currentMinimum(), 40);
}

TEST_F(ProgressTimerMulti, AMissingPictureAddsNoState) {
    ZebProgressTimerMulti* timer = ZebProgressTimerMulti::create();
    timer->addState(0, 100, "no-such-picture.png");
    EXPECT_TRUE(timer->states().empty());
    EXPECT_EQ(timer->currentState(), -1);
    EXPECT_GE(logCount("no-such-picture.png"), 1);
}

TEST_F(ProgressTimerMulti, TheReadyMadeBarStandsUpAndFillsFromTheBottom) {
    engine::RefPtr<ZebProgressTimerMulti> bar = ZebProgressBar::addProgressBar(kGreen, 0, 100, 30, {100, 200});
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->type(), engine::ProgressTimerType::Bar);
    EXPECT_FLOAT_EQ(bar->rotation(), 90);
    EXPECT_EQ(bar->barChangeRate(), engine::Vec2(1, 0));
    EXPECT_EQ(bar->midpoint(), engine::Vec2(1, 1));
    EXPECT_FLOAT_EQ(bar->percentage(), 30);
    EXPECT_FLOAT_EQ(bar->scaleX(), Layout::baseScale());
    EXPECT_EQ(bar->position(), engine::Vec2(100, 200));
    // The revealed part is the picture's right 30 %, which the quarter turn puts at the bottom.
    scene->addChild(bar.get());
    const engine::Rect box = bar->boundingBox();
    const engine::Vec2 lowest = bar->convertToWorldSpace({bar->contentSize().width, bar->contentSize().height / 2});
    EXPECT_NEAR(lowest.y, box.origin.y, 1e-3);

    EXPECT_FALSE(ZebProgressBar::addProgressBar("no-such-picture.png", 0, 100, 30, {0, 0}));
}

}  // namespace
