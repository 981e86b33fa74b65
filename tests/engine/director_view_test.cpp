// The view: fitting the design resolution to the frame, converting points, and queued input.

#include <cmath>
#include <functional>
#include <set>
#include <thread>

#include "EngineTest.h"
#include "engine/input/Accelerometer.h"
#include "engine/director/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Letterbox.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/View.h"
#include "engine/nodes/Scene.h"

using namespace engine;

namespace {

// One row of the no-border table: a frame in pixels, the one scale both axes share, and where the
// design area's top-left corner lands in the frame. A negative offset is the part cropped away on
// that side. For 768 x 1024 the ratios are 2.4 and 2.133, so the scale is 2.4, the design area
// becomes 1152 pixels high, and (1024 - 1152) / 2 gives -64.
struct FrameCase {
    Size frame;
    float scale;
    Vec2 offset;
};

// No-border: scale = max(w / 320, h / 480), offset = (frame - design * scale) / 2.
const FrameCase kNoBorder[] = {
    {{320, 480}, 1.0f, {0, 0}},
    {{640, 960}, 2.0f, {0, 0}},
    {{768, 1024}, 2.4f, {0, -64}},
    {{1080, 1920}, 4.0f, {-100, 0}},
    {{480, 320}, 1.5f, {0, -200}},
};

// Each axis is checked on its own, so a failure shows which one is off. The tolerance absorbs
// float rounding in the divisions, and the label tells the several calls in one test apart.
void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace

class ViewNoBorder : public enginetest::EngineTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ViewNoBorder, ScaleOffsetAndConversions) {
    const FrameCase& c = GetParam();
    View view(c.frame);
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
    EXPECT_FLOAT_EQ(view.scaleX(), c.scale);
    EXPECT_FLOAT_EQ(view.scaleY(), c.scale);
    expectNear(view.viewportOffset(), c.offset, "offset");

    // The frame's centre is the window's centre; the design area's top-left corner in the view
    // is the offset (the view's y grows downwards from the same margin).
    expectNear(view.convertToGL({c.frame.width / 2, c.frame.height / 2}), {160, 240}, "centre");
    // The window's y grows upwards, so y = 480 is its top edge. On the 1080 x 1920 frame this
    // gives x = 0 * 4 - 100 = -100 and y = (480 - 480) * 4 = 0.
    expectNear(view.convertToUI({0, 480}), c.offset, "top left");
    // The crop is the same on both sides: at scale 4 the right edge is at 320 * 4 - 100 = 1180,
    // which is 100 pixels beyond the 1080-pixel frame.
    expectNear(view.convertToUI({320, 0}),
               {c.offset.x + 320 * c.scale, c.offset.y + 480 * c.scale}, "bottom right");
    // The view's top-left pixel, worked by hand.
    expectNear(view.convertToGL({0, 0}), {-c.offset.x / c.scale, 480 + c.offset.y / c.scale},
               "view origin");

    // The same numbers serve once as pixels and once as window points. The frame's far corner,
    // read as a window point, lies outside the 320 x 480 window on all but the smallest frame, so
    // neither conversion may clamp to the edges.
    for (Vec2 p : {Vec2{0, 0}, Vec2{12.5f, 400}, Vec2{c.frame.width, c.frame.height}, Vec2{300, 7}}) {
        expectNear(view.convertToUI(view.convertToGL(p)), p, "view -> GL -> view");
        expectNear(view.convertToGL(view.convertToUI(p)), p, "GL -> view -> GL");
    }

    // The director answers through its view, and its window stays 320 x 480.
    Director::instance().setOpenGLView(&view);
    EXPECT_EQ(Director::instance().winSize(), (Size{320, 480}));
    expectNear(Director::instance().convertToGL({0, 0}), view.convertToGL({0, 0}), "director");
    // Unlike convertToUI, this transform does not flip y: the window's origin, its bottom-left
    // corner, maps straight to the offset. The numbers agree with the top-left check above because
    // the margins are equal on opposite sides.
    const AffineTransform toFrame = view.windowToFrameTransform();
    expectNear(toFrame.apply({0, 0}), c.offset, "window origin in the frame");
    Director::instance().setOpenGLView(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frames, ViewNoBorder, ::testing::ValuesIn(kNoBorder),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and wants each one to be unique, so the sizes are cast to whole
                             // numbers. Two rows with the same frame size would clash.
                             return std::to_string(static_cast<int>(info.param.frame.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.frame.height));
                         });

TEST(ViewPolicies, ShowAllAndExactFit) {
    View view(Size{768, 1024});
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ShowAll);
    EXPECT_NEAR(view.scaleX(), 1024.0f / 480, 1e-5);
    EXPECT_NEAR(view.viewportOffset().x, (768 - 320 * 1024.0f / 480) / 2, 1e-3);
    EXPECT_NEAR(view.viewportOffset().y, 0, 1e-3);
    // Exact fit scales each axis by its own ratio, 2.4 across and 2.133 down, so there are no
    // margins and the frame's bottom-right pixel is the window's bottom-right corner, (320, 0).
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ExactFit);
    EXPECT_NEAR(view.scaleX(), 2.4f, 1e-5);
    EXPECT_NEAR(view.scaleY(), 1024.0f / 480, 1e-5);
    expectNear(view.convertToGL({768, 1024}), {320, 0}, "exact fit corner");
    // The frame may change later (a rotated or re-created surface): the scale follows.
    view.setFrameSize({640, 960});
    // The policy and design size set earlier stay in force: 640 / 320 and 960 / 480 are both 2,
    // without another call to setDesignResolutionSize.
    EXPECT_FLOAT_EQ(view.scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view.scaleY(), 2.0f);
}

// Show-all: scale = min(w / 320, h / 480), the whole window shows and the frame's margins lie
// outside it; the visible rectangle is the frame in window points.
struct ShowAllCase {
    // The frame is in pixels, the visible rectangle in window points. Its origin goes negative
    // where the frame shows more than the window does.
    Size frame;
    float scale;
    Rect visible;
};
// Worked for 1080 x 2400: the ratios are 3.375 and 5, so the scale is 3.375 and the frame is 2400
// / 3.375 = 711.1111 points high. That is 231.1111 more than 480, and half of it lies below the
// window, hence -115.5556.
const ShowAllCase kShowAll[] = {
    {{320, 480}, 1.0f, {0, 0, 320, 480}},
    {{640, 960}, 2.0f, {0, 0, 320, 480}},
    {{1080, 1620}, 3.375f, {0, 0, 320, 480}},
    {{768, 1024}, 1024.0f / 480, {-20, 0, 360, 480}},
    {{1536, 2048}, 2048.0f / 480, {-20, 0, 360, 480}},
    {{1080, 2400}, 3.375f, {0, -115.5556f, 320, 711.1111f}},
    {{1440, 3040}, 4.5f, {0, -97.7778f, 320, 675.5556f}},
};

class ViewShowAll : public enginetest::EngineTest, public ::testing::WithParamInterface<ShowAllCase> {};

TEST_P(ViewShowAll, TheWholeWindowShowsInsideTheFrame) {
    const ShowAllCase& c = GetParam();
    View view(c.frame);
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ShowAll);
    EXPECT_FLOAT_EQ(view.scaleX(), c.scale);
    EXPECT_FLOAT_EQ(view.scaleY(), c.scale);
    const Rect visible = view.visibleRect();
    expectNear(visible.origin, c.visible.origin, "visible origin");
    expectNear({visible.size.width, visible.size.height}, {c.visible.size.width, c.visible.size.height}, "visible size");
    // The frame's corners are the visible rectangle's; the window's lie on or inside the frame.
    expectNear(view.convertToGL({0, c.frame.height}), visible.origin, "frame's bottom left");
    // Pixel y = 0 is the top of the frame, so the pixel (width, 0) has to match the largest x and
    // y of the visible rectangle.
    expectNear(view.convertToGL({c.frame.width, 0}), {visible.maxX(), visible.maxY()}, "frame's top right");
    // Two opposite corners are enough, because the conversion scales and shifts each axis
    // separately. The slack of 1e-3 lets a corner that sits exactly on the frame's edge round
    // slightly past it.
    for (Vec2 corner : {Vec2{0, 0}, Vec2{320, 480}}) {
        const Vec2 pixel = view.convertToUI(corner);
        EXPECT_GE(pixel.x, -1e-3);
        EXPECT_LE(pixel.x, c.frame.width + 1e-3);
        EXPECT_GE(pixel.y, -1e-3);
        EXPECT_LE(pixel.y, c.frame.height + 1e-3);
    }
    // On a 2:3 frame show-all is the no-border fit, point for point.
    if (c.visible == Rect{0, 0, 320, 480}) {
        // Where the frame is 2:3 both ratios are equal, so taking the smaller or the larger gives
        // the same scale. The transforms are compared exactly, which means both policies must
        // reach the same floats.
        View noBorder(c.frame);
        noBorder.setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
        EXPECT_EQ(noBorder.windowToFrameTransform(), view.windowToFrameTransform());
    }
    Director::instance().setOpenGLView(&view);
    expectNear(Director::instance().visibleRect().origin, visible.origin, "director");
    Director::instance().setOpenGLView(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frames, ViewShowAll, ::testing::ValuesIn(kShowAll), [](const auto& info) {
    return std::to_string(static_cast<int>(info.param.frame.width)) + "x" +
           std::to_string(static_cast<int>(info.param.frame.height));
});

// The opposite of show-all: at scale 2.4 the frame covers 1024 / 2.4 = 426.6667 of the window's
// 480 points. The missing 53.3333 are split evenly, so the visible part starts at y = 26.6667.
TEST(ViewPolicies, NoBorderShowsLessThanTheWindow) {
    View view(Size{768, 1024});
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
    const Rect visible = view.visibleRect();
    EXPECT_NEAR(visible.minY(), 26.6667f, 1e-3);
    EXPECT_NEAR(visible.size.height, 426.6667f, 1e-3);
    EXPECT_NEAR(visible.size.width, 320, 1e-3);
}

TEST(Letterbox, FitAndCoverCentreTheContent) {
    struct Case {
        const char* what;
        Size content, box;
        bool cover;
        float scale;
        Rect area;
    };
    // Fit takes the smaller ratio and cover the larger. For the maximised window 1080 / 3040 wins,
    // the content is 511.5789 wide and (1920 - 511.5789) / 2 = 704.2105 is left on each side. For
    // the first cover row 2400 / 480 = 5 wins, the content is 1600 wide and (1080 - 1600) / 2 =
    // -260.
    const Case cases[] = {
        {"same shape", {640, 960}, {320, 480}, false, 0.5f, {0, 0, 320, 480}},
        {"bars left and right", {640, 960}, {800, 960}, false, 1.0f, {80, 0, 640, 960}},
        {"bars above and below", {640, 960}, {640, 1200}, false, 1.0f, {0, 120, 640, 960}},
        {"a maximised window", {1440, 3040}, {1920, 1080}, false, 1080.0f / 3040, {704.2105f, 0, 511.5789f, 1080}},
        {"cover crops the sides", {320, 480}, {1080, 2400}, true, 5.0f, {-260, 0, 1600, 2400}},
        {"cover crops top and bottom", {320, 480}, {768, 1024}, true, 2.4f, {0, -64, 768, 1152}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Letterbox box = c.cover ? Letterbox::cover(c.content, c.box) : Letterbox::fit(c.content, c.box);
        EXPECT_NEAR(box.scale, c.scale, 1e-5);
        const Rect area = box.contentRect(c.content);
        expectNear(area.origin, c.area.origin, "area origin");
        expectNear({area.size.width, area.size.height}, {c.area.size.width, c.area.size.height}, "area size");
        // The box's corners in content coordinates, and a point there and back.
        const Rect inContent = box.boxInContent(c.box);
        expectNear(box.toBox(inContent.origin), {0, 0}, "box origin");
        expectNear(box.toBox({inContent.maxX(), inContent.maxY()}), {c.box.width, c.box.height}, "box corner");
        // The point is off centre on both axes, so a flipped axis or a wrong offset would not
        // cancel out unnoticed.
        const Vec2 p{c.content.width * 0.3f, c.content.height * 0.8f};
        expectNear(box.toContent(box.toBox(p)), p, "round trip");
    }
    // Nothing to fit, or nowhere to fit it: scale 1 at the corner rather than a division by zero.
    for (const Letterbox& box : {Letterbox::fit({0, 480}, {320, 480}), Letterbox::fit({320, 480}, {0, 0}),
                                 Letterbox::cover({320, 480}, {NAN, 480})}) {
        // A NaN compares false with everything, so the guard has to reject it as well as zero. The
        // comparison is exact because these are fixed fallback values, not computed ones.
        EXPECT_EQ(box.scale, 1.0f);
        EXPECT_EQ(box.offset, Vec2(0, 0));
    }
}

TEST(ViewPolicies, WithoutADesignResolutionOnePointIsOnePixel) {
    View view(Size{200, 100});
    EXPECT_EQ(view.designResolutionSize(), (Size{200, 100}));
    // The design size falls back to the frame size, so the scale is 1 and the y flip is all that
    // remains: pixel y 0 becomes 100.
    expectNear(view.convertToGL({10, 0}), {10, 100}, "flip only");
}

namespace {

class Recorder : public Ref, public StandardTouchDelegate, public KeypadDelegate,
                 public AccelerometerDelegate {
public:
    // Positions are copied at the time of the call, since the same Touch object is reused and
    // updated for later phases. The pointer is kept for identity checks and is not read through
    // afterwards.
    struct Seen {
        char phase;
        int id;
        Touch* touch;
        Vec2 location, previous;
    };
    // The touch is noted before the hook runs, so a hook that changes the scene cannot lose the
    // record of the touch that caused it.
    void touchesBegan(const std::set<Touch*>& t) override {
        note('b', t);
        if (onBegan) onBegan();
    }
    void touchesMoved(const std::set<Touch*>& t) override { note('m', t); }
    void touchesEnded(const std::set<Touch*>& t) override { note('e', t); }
    void touchesCancelled(const std::set<Touch*>& t) override { note('c', t); }
    void keyBackClicked() override { ++backs; }
    void didAccelerate(const Acceleration& a) override { accels.push_back(a); }

    std::vector<Seen> seen;
    std::function<void()> onBegan;
    int backs = 0;
    std::vector<Acceleration> accels;

private:
    // A set of pointers is walked in address order, so the fingers of one event may be noted in
    // any order of id.
    void note(char phase, const std::set<Touch*>& touches) {
        for (Touch* t : touches) seen.push_back({phase, t->id(), t, t->location(), t->previousLocation()});
    }
};

class ViewInput : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        view_.setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
        Director& d = Director::instance();
        d.setOpenGLView(&view_);
        // The registrations must come before the release below: the reference that new gives is
        // the only one until the dispatchers take theirs.
        rec_ = new Recorder();
        d.touchDispatcher().addStandardDelegate(rec_, rec_, 0);
        d.keypadDispatcher().addDelegate(rec_, rec_);
        d.accelerometer().addDelegate(rec_, rec_);
        rec_->release();  // the dispatchers hold it until the reset
    }
    void TearDown() override {
        EngineTest::TearDown();  // the reset lets go of the fingers still down on the view
        Director::instance().setOpenGLView(nullptr);
    }
    // Sends one finger in frame pixels, y downwards, as arrays of length one. The arrays are gone
    // when this returns but the event is delivered at a later frame, so the view has to copy what
    // it queues. A letter other than the four sends nothing.
    void touch(char phase, int id, float x, float y) {
        const int ids[] = {id};
        const float xs[] = {x}, ys[] = {y};
        switch (phase) {
            case 'b': view_.handleTouchesBegin(1, ids, xs, ys); break;
            case 'm': view_.handleTouchesMove(1, ids, xs, ys); break;
            case 'e': view_.handleTouchesEnd(1, ids, xs, ys); break;
            case 'c': view_.handleTouchesCancel(1, ids, xs, ys); break;
        }
    }

    View view_{Size{640, 960}};  // scale 2, no offset
    Recorder* rec_ = nullptr;
};

}  // namespace

TEST_F(ViewInput, EventsWaitForTheNextFrame) {
    touch('b', 1, 100, 100);
    view_.handleBackKey();
    view_.handleAcceleration(0.5, -2.0, 0.25, 12.0);
    EXPECT_EQ(view_.queuedEventCount(), 3u);
    EXPECT_TRUE(rec_->seen.empty());
    EXPECT_EQ(rec_->backs, 0);
    frames(1);
    ASSERT_EQ(rec_->seen.size(), 1u);
    // Pixel (100, 100) at scale 2 is x = 50 and, measured from the bottom, y = 480 - 50 = 430.
    expectNear(rec_->seen[0].location, {50, 430}, "converted location");
    EXPECT_EQ(rec_->backs, 1);
    ASSERT_EQ(rec_->accels.size(), 1u);
    EXPECT_DOUBLE_EQ(rec_->accels[0].y, -2.0);
    EXPECT_DOUBLE_EQ(rec_->accels[0].timestamp, 12.0);
    EXPECT_EQ(view_.queuedEventCount(), 0u);
}

TEST_F(ViewInput, AChangeAskedByATouchHandlerAppliesInThatSameFrame) {
    // Input comes in step 1, before the pending changes are applied in step 2.
    Director& d = Director::instance();
    d.runWithScene(Scene::create());
    // The test keeps its own reference, so the pointer is still good for the handler and for the
    // comparison after the frame.
    RefPtr<Scene> next(Scene::create());
    rec_->onBegan = [&] { d.replaceScene(next.get()); };
    touch('b', 1, 10, 10);
    frames(1);
    EXPECT_EQ(d.runningScene(), next.get());
    // The hook captures locals of this test by reference, and the recorder lives on until
    // TearDown, so the hook is dropped before they go.
    rec_->onBegan = nullptr;
}

TEST_F(ViewInput, ATouchPersistsByIdFromBeganToEnded) {
    touch('b', 7, 100, 100);
    touch('b', 7, 300, 300);  // already down: ignored
    touch('m', 9, 1, 1);      // not down: ignored
    touch('m', 7, 120, 140);
    touch('e', 7, 130, 150);
    touch('e', 7, 0, 0);      // no longer down: ignored
    frames(1);
    ASSERT_EQ(rec_->seen.size(), 3u);
    EXPECT_EQ(rec_->seen[0].phase, 'b');
    EXPECT_EQ(rec_->seen[1].phase, 'm');
    EXPECT_EQ(rec_->seen[2].phase, 'e');
    EXPECT_EQ(rec_->seen[0].touch, rec_->seen[1].touch) << "one Touch object per finger";
    EXPECT_EQ(rec_->seen[1].touch, rec_->seen[2].touch);
    expectNear(rec_->seen[1].previous, {50, 430}, "previous of the move");
    // Pixel (120, 140) becomes x = 60 and y = 480 - 70 = 410. The end then reports this as its
    // previous point, so each delivered phase moves the pair on by one step.
    expectNear(rec_->seen[1].location, {60, 410}, "location of the move");
    expectNear(rec_->seen[2].previous, {60, 410}, "previous of the end");
    EXPECT_EQ(view_.touchesDown(), 0u);
    // The id is free again.
    touch('b', 7, 10, 10);
    frames(1);
    ASSERT_EQ(rec_->seen.size(), 4u);
    EXPECT_EQ(view_.touchesDown(), 1u);
}

TEST_F(ViewInput, SeveralFingersInOneEvent) {
    const int ids[] = {1, 2};
    const float xs[] = {10, 20}, ys[] = {30, 40};
    view_.handleTouchesBegin(2, ids, xs, ys);
    frames(1);
    EXPECT_EQ(view_.touchesDown(), 2u);
    const int one[] = {2};
    // A count of 1 reads just the first entry of each array, so finger 2 is cancelled at (10, 30)
    // though it went down at (20, 40). The id picks the finger, not the position.
    view_.handleTouchesCancel(1, one, xs, ys);
    frames(1);
    EXPECT_EQ(view_.touchesDown(), 1u);
    ASSERT_EQ(rec_->seen.size(), 3u);
    EXPECT_EQ(rec_->seen[2].phase, 'c');
    EXPECT_EQ(rec_->seen[2].id, 2);
    view_.handleTouchesBegin(0, ids, xs, ys);       // nothing to do
    view_.handleTouchesBegin(1, nullptr, xs, ys);   // malformed: dropped
    EXPECT_EQ(view_.queuedEventCount(), 0u);
}

TEST_F(ViewInput, InputFromAnotherThreadIsDeliveredInOrder) {
    std::thread platform([this] {
        for (int i = 0; i < 50; ++i) {
            touch('b', i, 2.0f * i, 0);
            touch('e', i, 2.0f * i, 0);
        }
    });
    // Joining first puts all 100 events in the queue before the frame drains it. The other thread
    // only queues; the recorder is called from the thread that runs the frame.
    platform.join();
    frames(1);
    ASSERT_EQ(rec_->seen.size(), 100u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rec_->seen[2 * i].id, i);
        EXPECT_EQ(rec_->seen[2 * i].phase, 'b');
        EXPECT_EQ(rec_->seen[2 * i + 1].phase, 'e');
    }
    EXPECT_EQ(view_.touchesDown(), 0u);
}

TEST(ViewLifetime, ADestroyedViewLeavesTheDirector) {
    {
        // The inner scope destroys the view while the director still points to it. The view must
        // detach itself, and the window size must stay available with no view set.
        View view(Size{320, 480});
        Director::instance().setOpenGLView(&view);
    }
    EXPECT_EQ(Director::instance().openGLView(), nullptr);
    EXPECT_EQ(Director::instance().winSize(), (Size{320, 480}));
}
