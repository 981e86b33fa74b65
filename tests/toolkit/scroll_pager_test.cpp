// The one-line scroll pager: drags within the band, flings, snapping back from either end, the
// touch and scrolling switches and the lock icons.

#include <string>

#include "ToolkitTest.h"
#include "ZebButtonImage.h"
#include "ZebScrollview.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"

namespace {

using engine::Vec2;
using toolkittest::ToolkitTest;

// On the 320 x 480 window a 110-point button is (110 + 10) * 320 / 768 = 50 points wide and
// 110 * 480 / 1024 = 51.5625 high for the pager, so the drag band of a row on y = 240 is
// 240 +- 25.78 and the wide release band 240 +- 51.56.
constexpr float kRowY = 240;
constexpr float kColumnX = 160;
constexpr int kPadding = 10;

class ScrollPager : public ToolkitTest {
protected:
    /// n buttons; a tap on button i adds i to `fired`.
    ZebScroll* add(int n, SlideDirection direction, Vec2 origin = {kColumnX, kRowY}) {
        auto* buttons = engine::Array::create();
        for (int i = 0; i < n; ++i) {
            ZebButtonImage* b = ZebButtonImage::imageAdd("menu.png", "setting.png");
            b->setCallback([this, i](engine::Ref*) { fired += std::to_string(i); });
            buttons->addObject(b);
        }
        ZebScroll* pager = ZebScroll::create(buttons, kPadding, origin, direction);
        scene->addChild(pager);
        frames(1);
        return pager;
    }
    float menuX(ZebScroll* p) const { return p->menu()->position().x; }
    float menuY(ZebScroll* p) const { return p->menu()->position().y; }
    /// A finger down at `from`, moved through each point, lifted at the last one.
    void stroke(Vec2 from, std::initializer_list<Vec2> path) {
        stroke(from, path, path.size() ? *(path.end() - 1) : from);
    }
    /// The same, lifted at `release` (the lift may land away from the last move).
    void stroke(Vec2 from, std::initializer_list<Vec2> path, Vec2 release) {
        engine::Touch* t = down(nextFinger_++, from);
        for (Vec2 p : path) move(t, p);
        t->moveTo(engine::Director::instance().convertToUI(release));
        up(t);
    }
    /// A button's centre in window points.
    Vec2 centreOf(ZebScroll* p, int i) const {
        engine::Node* item = p->menu()->children()[static_cast<size_t>(i)];
        return p->menu()->convertToWorldSpace(item->position());
    }

    std::string fired;

private:
    int nextFinger_ = 1;
};

TEST_F(ScrollPager, ARowStartsWithItsFirstButtonAtTheLeftEdgeAndAColumnAtTheTop) {
    ZebScroll* row = add(10, SlideHorizontal);
    // Half length (10 * 50 + 10 * 10) / 2 = 300.
    EXPECT_FLOAT_EQ(menuX(row), 300);
    EXPECT_FLOAT_EQ(menuY(row), kRowY);
    EXPECT_EQ(row->endPosition(), Vec2(20, kRowY));
    EXPECT_EQ(row->fetchCount(), 10);

    ZebScroll* column = add(10, SlideVertical);
    // Half length (10 * 51.5625 + 100) / 2 = 307.8125; start 480 - that.
    EXPECT_FLOAT_EQ(menuX(column), kColumnX);
    EXPECT_FLOAT_EQ(menuY(column), 480 - 307.8125f);
    EXPECT_EQ(column->endPosition(), Vec2(kColumnX, 307.8125f));
}

TEST_F(ScrollPager, EachButtonCarriesAHiddenLockIconAtItsCentre) {
    ZebScroll* row = add(3, SlideHorizontal);
    for (int i = 0; i < 3; ++i) {
        ZebButtonImage* lock = row->lockAt(i);
        ASSERT_NE(lock, nullptr);
        EXPECT_FALSE(lock->isVisible());
        EXPECT_EQ(lock->zOrder(), 10);
        EXPECT_EQ(lock->parent(), row->menu()->children()[static_cast<size_t>(i)]);
        EXPECT_EQ(lock->position(), Vec2(55, 55));
    }
}

TEST_F(ScrollPager, ADragInsideTheBandMovesTheRowByTheFingersWay) {
    ZebScroll* row = add(10, SlideHorizontal);
    stroke({200, kRowY}, {{180, kRowY + 20}, {150, kRowY}});
    EXPECT_FLOAT_EQ(menuX(row), 250);
    EXPECT_FLOAT_EQ(menuY(row), kRowY);
}

TEST_F(ScrollPager, ADragThatBeginsOutsideTheBandNeverMovesTheRow) {
    ZebScroll* row = add(10, SlideHorizontal);
    stroke({200, kRowY + 30}, {{190, kRowY}, {120, kRowY}});
    EXPECT_FLOAT_EQ(menuX(row), 300);
}

TEST_F(ScrollPager, LeavingTheBandStopsTheRowAndComingBackJumpsItTheWholeWay) {
    ZebScroll* row = add(10, SlideHorizontal);
    engine::Touch* t = down(1, {200, kRowY});
    move(t, {190, kRowY});
    EXPECT_FLOAT_EQ(menuX(row), 290);
    move(t, {150, kRowY + 40});
    EXPECT_FLOAT_EQ(menuX(row), 290);
    move(t, {120, kRowY});
    EXPECT_FLOAT_EQ(menuX(row), 220);
}

struct Fling {
    const char* name;
    float lastStep;      // the finger's last move to the left, in points
    float releaseY;      // where the finger lifts
    float expectedX;     // where the row rests afterwards
};
void PrintTo(const Fling& f, std::ostream* os) { *os << f.name; }

class ScrollFling : public ScrollPager, public ::testing::WithParamInterface<Fling> {};

// The row is dragged from 300 to 250, then by the last step: a step beyond 10 points carries it
// on by three times the step, but only when the finger lifts within a button's height of the line.
TEST_P(ScrollFling, OnlyAQuickLastStepReleasedNearTheRowCarriesItOn) {
    const Fling& f = GetParam();
    ZebScroll* row = add(10, SlideHorizontal);
    const float x = 150 - f.lastStep;
    stroke({200, kRowY}, {{150, kRowY}, {x, kRowY}}, {x, f.releaseY});
    frames(30);
    EXPECT_NEAR(menuX(row), f.expectedX, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Releases, ScrollFling, ::testing::Values(
    Fling{"ExactlyTenPointsDoesNotFling", 10, kRowY, 240},
    Fling{"TenAndAHalfFlingsByThreeTimes", 10.5f, kRowY, 239.5f - 31.5f},
    Fling{"ToTheRightFlingsBack", -12, kRowY, 262 + 36},
    Fling{"ReleasedInTheWideBandStillFlings", 20, kRowY + 45, 230 - 60},
    Fling{"ReleasedFarFromTheRowDoesNotFling", 20, kRowY + 60, 230}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollPager, ARowPulledPastEitherEndSnapsBackWhereverTheFingerLifts) {
    ZebScroll* row = add(10, SlideHorizontal);
    // Past the start (to the right), lifted far above the row.
    stroke({100, kRowY}, {{160, kRowY}, {160, 470}});
    EXPECT_FLOAT_EQ(menuX(row), 360);
    frames(10);
    EXPECT_FLOAT_EQ(menuX(row), 300);
    // Past the end (to the left of 20).
    stroke({300, kRowY}, {{200, kRowY}, {100, kRowY}, {10, kRowY}});
    EXPECT_FLOAT_EQ(menuX(row), 10);
    frames(10);
    EXPECT_FLOAT_EQ(menuX(row), 20);
}

TEST_F(ScrollPager, AColumnPulledPastEitherEndSnapsBack) {
    ZebScroll* column = add(10, SlideVertical);
    const float start = menuY(column);
    stroke({kColumnX, 200}, {{kColumnX, 150}});
    EXPECT_FLOAT_EQ(menuY(column), start - 50);
    frames(10);
    EXPECT_FLOAT_EQ(menuY(column), start);
    stroke({kColumnX, 100}, {{kColumnX, 300}, {kColumnX, 450}});
    frames(10);
    EXPECT_FLOAT_EQ(menuY(column), 307.8125f);
}

TEST_F(ScrollPager, AShortRowMovesBetweenItsEndsOnEveryRelease) {
    // 3 buttons: half length 90, so the row spans 180 of the 320 points.
    ZebScroll* row = add(3, SlideHorizontal);
    EXPECT_FLOAT_EQ(menuX(row), 90);
    const float ends[] = {230, 90, 230};
    for (float end : ends) {
        stroke({10, 10}, {});
        frames(10);
        EXPECT_FLOAT_EQ(menuX(row), end);
    }
}

TEST_F(ScrollPager, WithTouchOffTheRowNeitherDragsNorFiresButStillSnapsBack) {
    ZebScroll* row = add(10, SlideHorizontal);
    row->menu()->setPosition({340, kRowY});
    row->touchOff(true);
    const Vec2 button = centreOf(row, 0);
    stroke(button, {{button.x - 40, kRowY}});
    EXPECT_FLOAT_EQ(menuX(row), 340);
    frames(10);
    EXPECT_FLOAT_EQ(menuX(row), 300);
    stroke(centreOf(row, 0), {});
    EXPECT_EQ(fired, "");

    row->touchOff(false);
    stroke(centreOf(row, 0), {});
    EXPECT_EQ(fired, "0");
}

TEST_F(ScrollPager, WithScrollingOffTheLineStaysButTheButtonsFire) {
    ZebScroll* row = add(10, SlideHorizontal);
    row->menu()->setPosition({340, kRowY});
    row->offScrolling(true);
    stroke({200, kRowY}, {{100, kRowY}});
    frames(10);
    EXPECT_FLOAT_EQ(menuX(row), 340);
    stroke(centreOf(row, 1), {});
    EXPECT_EQ(fired, "1");
}

TEST_F(ScrollPager, ATapFiresItsButtonWhileASwipeMovesTheRowInstead) {
    ZebScroll* row = add(10, SlideHorizontal);
    const Vec2 first = centreOf(row, 0);
    stroke(first, {});
    EXPECT_EQ(fired, "0");
    stroke(first, {{first.x - 30, first.y}});
    EXPECT_EQ(fired, "0");
    EXPECT_FLOAT_EQ(menuX(row), 270);
}

TEST_F(ScrollPager, InAColumnAVerticalSlideOnOneButtonStillFiresIt) {
    ZebScroll* column = add(4, SlideVertical);
    const Vec2 b = centreOf(column, 1);
    stroke(b, {{b.x, b.y + 20}, {b.x, b.y}});
    EXPECT_EQ(fired, "1");
}

TEST_F(ScrollPager, LocksCountFromOneToAddAndFromZeroToRemove) {
    ZebScroll* row = add(5, SlideHorizontal);
    row->addLock(2, 4);
    std::string shown;
    for (int i = 0; i < 5; ++i) shown += row->lockAt(i)->isVisible() ? '1' : '0';
    EXPECT_EQ(shown, "01110");
    row->removeLock(2);
    shown.clear();
    for (int i = 0; i < 5; ++i) shown += row->lockAt(i)->isVisible() ? '1' : '0';
    EXPECT_EQ(shown, "01010");
    row->removeLocks();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(row->lockAt(i)->isVisible());
}

struct BadLock {
    const char* name;
    int from, to;        // addLock's range; from < 0 means removeLock(to)
    int messages;
};
void PrintTo(const BadLock& b, std::ostream* os) { *os << b.name; }

class ScrollBadLock : public ScrollPager, public ::testing::WithParamInterface<BadLock> {};

TEST_P(ScrollBadLock, IsLoggedOncePerBrokenBoundAndChangesNoIcon) {
    const BadLock& b = GetParam();
    ZebScroll* row = add(5, SlideHorizontal);
    row->addLock(1, 5);
    if (b.from < 0) {
        row->removeLock(b.to);
    } else {
        row->removeLocks();
        row->addLock(b.from, b.to);
    }
    EXPECT_EQ(logCount(ZebScroll::kBadLockRange), b.messages);
    const bool expectShown = b.from < 0;  // a refused removeLock leaves all five shown
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row->lockAt(i)->isVisible(), expectShown) << i;
}

INSTANTIATE_TEST_SUITE_P(Ranges, ScrollBadLock, ::testing::Values(
    BadLock{"FromZero", 0, 3, 1},
    BadLock{"ToBeyondTheCount", 2, 6, 1},
    BadLock{"BothBounds", 0, 9, 2},
    BadLock{"RemoveAtTheCount", -1, 5, 1},
    BadLock{"RemoveBelowZero", -1, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollPager, HoldsAnyNumberOfButtons) {
    ZebScroll* row = add(250, SlideHorizontal);
    EXPECT_EQ(row->fetchCount(), 250);
    row->addLock(250, 250);
    EXPECT_TRUE(row->lockAt(249)->isVisible());
    EXPECT_EQ(logCount(ZebScroll::kBadLockRange), 0);
}

TEST_F(ScrollPager, LeavesTheTouchDispatcherWhenItLeavesTheScene) {
    ZebScroll* row = add(3, SlideHorizontal);
    auto& dispatcher = engine::Director::instance().touchDispatcher();
    EXPECT_TRUE(dispatcher.isRegistered(static_cast<engine::TargetedTouchDelegate*>(row)));
    row->retain();
    row->removeFromParentAndCleanup();
    EXPECT_FALSE(dispatcher.isRegistered(static_cast<engine::TargetedTouchDelegate*>(row)));
    row->release();
}

}  // namespace
