// The progress timer: what a bar and a sweep reveal of the picture, and the pixels both back ends
// draw for them.

#include <vector>

#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "render_support.h"

namespace rendertest {
namespace {

using engine::ProgressTimer;
using engine::ProgressTimerType;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

constexpr engine::Color4B kBlack{0, 0, 0, 255};
constexpr engine::Color4B kRed{255, 0, 0, 255};

// Every test starts from this solid red picture, so a red pixel in a drawn frame means revealed
// and a black one means hidden. The percentage is left for the test to set.
ProgressTimer* redTimer(ProgressTimerType type) {
    Sprite* sprite = Sprite::createWithTexture(Texture::createWithImage(solidImage(100, 100, kRed)));
    ProgressTimer* timer = ProgressTimer::create(sprite);
    timer->setType(type);
    return timer;
}

/// The bounding box of the outline's points.
struct Box {
    float x0, y0, x1, y1;
};
Box boxOf(const std::vector<Vec2>& points) {
    // The box starts inside out, so the first point replaces all four limits. With no points it
    // stays inverted, which no expected box matches.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 p : points) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

struct BarCase {
    const char* name;
    Vec2 midpoint, rate;
    float percentage;
    // In fractions of the picture, with y growing upwards: 0 is the left or bottom edge, 1 the
    // right or top.
    Box expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ProgressBarShape : public enginetest::EngineTest, public ::testing::WithParamInterface<BarCase> {};
class ProgressTimerShape : public enginetest::EngineTest {};

TEST_P(ProgressBarShape, RevealsTheRectangleGrowingFromTheMidpoint) {
    const BarCase& c = GetParam();
    ProgressTimer* timer = redTimer(ProgressTimerType::Bar);
    timer->setMidpoint(c.midpoint);
    timer->setBarChangeRate(c.rate);
    timer->setPercentage(c.percentage);
    // Only the extents are compared, which leaves the order and number of the outline's points
    // open.
    const Box b = boxOf(timer->revealedOutline());
    EXPECT_NEAR(b.x0, c.expected.x0, 1e-5);
    EXPECT_NEAR(b.y0, c.expected.y0, 1e-5);
    EXPECT_NEAR(b.x1, c.expected.x1, 1e-5);
    EXPECT_NEAR(b.y1, c.expected.y1, 1e-5);
}

// On an axis with rate 1 the revealed length is the percentage, and it starts at midpoint * (1 -
// length): midpoint 1 at 25% gives 1 * 0.75, so 0.75 to 1. On an axis with rate 0 the full length
// shows wherever the midpoint is. The names become test name suffixes, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Bars, ProgressBarShape, ::testing::Values(
    BarCase{"FromTheLeftAlongX", {0, 0.5f}, {1, 0}, 25, {0, 0, 0.25f, 1}},
    BarCase{"FromTheRightAlongX", {1, 1}, {1, 0}, 25, {0.75f, 0, 1, 1}},
    BarCase{"FromTheBottomAlongY", {0.5f, 0}, {0, 1}, 60, {0, 0, 1, 0.6f}},
    BarCase{"FromTheCentreBothWays", {0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.75f, 0.75f}},
    BarCase{"FullAtAHundred", {0, 0}, {1, 1}, 100, {0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTimerShape, NothingShowsAtZeroAndThePercentageStaysWithinRange) {
    ProgressTimer* timer = redTimer(ProgressTimerType::Radial);
    // No percentage has been set yet, and the outline is empty rather than a fan of no area.
    EXPECT_TRUE(timer->revealedOutline().empty());
    timer->setPercentage(150);
    EXPECT_FLOAT_EQ(timer->percentage(), 100);
    timer->setPercentage(-5);
    EXPECT_FLOAT_EQ(timer->percentage(), 0);
}

TEST_F(ProgressTimerShape, ASweepPassesTheCornersClockwiseFromTheTop) {
    ProgressTimer* timer = redTimer(ProgressTimerType::Radial);
    timer->setPercentage(25);  // a quarter: top middle, top-right corner, right middle
    std::vector<Vec2> fan = timer->revealedOutline();
    // Centre, start of the sweep, one corner passed and its end make four. The assertion stops the
    // test before the indexing below could run past a shorter outline.
    ASSERT_EQ(fan.size(), 4u);
    EXPECT_EQ(fan[0], Vec2(0.5f, 0.5f));
    EXPECT_NEAR(fan[1].x, 0.5f, 1e-5);
    EXPECT_NEAR(fan[1].y, 1, 1e-5);
    EXPECT_EQ(fan[2], Vec2(1, 1));
    EXPECT_NEAR(fan[3].x, 1, 1e-5);
    EXPECT_NEAR(fan[3].y, 0.5f, 1e-5);

    timer->setReverseDirection(true);  // the mirror image: through the top-left corner
    // The outline has to be fetched again, since the earlier vector is a copy. The percentage is
    // still 25, and x becomes 1 - x: the corner (1, 1) turns into (0, 1).
    fan = timer->revealedOutline();
    ASSERT_EQ(fan.size(), 4u);
    EXPECT_EQ(fan[2], Vec2(0, 1));
    EXPECT_NEAR(fan[3].x, 0, 1e-5);

    timer->setReverseDirection(false);
    timer->setPercentage(100);  // all four corners, back to the top
    fan = timer->revealedOutline();
    // Centre, start, four corners and end: the start and end both lie at the top middle but are
    // counted separately.
    EXPECT_EQ(fan.size(), 7u);
}

// Drawn: a 100 x 100 red picture at the centre of a 320 x 480 frame (one pixel a point).
class ProgressTimerDrawing : public RenderBackendTest {
protected:
    engine::Image drawTimer(ProgressTimer* timer) {
        useView(320, 480);
        useRenderer(GetParam());
        engine::Scene* scene = engine::Scene::create();
        // The position places the picture's middle, so 100 points of width run from 160 - 50 to
        // 160 + 50.
        timer->setPosition({160, 240});
        scene->addChild(timer);
        return draw(scene);
    }
};

TEST_P(ProgressTimerDrawing, ABarShowsOnlyItsPartOfThePicture) {
    ProgressTimer* timer = redTimer(ProgressTimerType::Bar);
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({1, 0});
    timer->setPercentage(30);
    const engine::Image frame = drawTimer(timer);
    // The picture spans x 110..210, y 190..290; the bar its left 30 points.
    EXPECT_TRUE(regionIs(frame, 112, 192, 138, 288, kRed));
    // The bar ends at x 140. The checks stop at 138 and resume at 142, so pixels blended along the
    // edge are not judged.
    EXPECT_TRUE(regionIs(frame, 142, 192, 208, 288, kBlack));
}

TEST_P(ProgressTimerDrawing, AHalfSweepShowsTheRightHalf) {
    ProgressTimer* timer = redTimer(ProgressTimerType::Radial);
    // Half a turn clockwise from the top ends at the bottom middle, which puts the dividing line
    // at x 160.
    timer->setPercentage(50);
    const engine::Image frame = drawTimer(timer);
    EXPECT_TRUE(regionIs(frame, 162, 192, 208, 288, kRed));
    EXPECT_TRUE(regionIs(frame, 112, 192, 158, 288, kBlack));
}

TEST_P(ProgressTimerDrawing, AThreeQuarterSweepLeavesTheTopLeftQuarter) {
    ProgressTimer* timer = redTimer(ProgressTimerType::Radial);
    // Three quarters of a turn is 270 degrees and ends at the left middle, so the hidden part lies
    // above y 240 and left of x 160.
    timer->setPercentage(75);
    const engine::Image frame = drawTimer(timer);
    EXPECT_TRUE(regionIs(frame, 112, 192, 158, 238, kRed));   // bottom left
    EXPECT_TRUE(regionIs(frame, 162, 192, 208, 288, kRed));   // right half
    EXPECT_TRUE(regionIs(frame, 112, 242, 158, 288, kBlack)); // top left
}

// Each drawing test runs once per back end against the same expected pixels.
INSTANTIATE_TEST_SUITE_P(Backends, ProgressTimerDrawing, allBackends(), BackendName());

}  // namespace
}  // namespace rendertest
