// The view: fitting the design resolution to the frame, converting points, and queued input.

#include <functional>
#include <set>
#include <thread>

#include "EngineTest.h"
#include "engine/input/Accelerometer.h"
#include "engine/director/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/View.h"
#include "engine/nodes/Scene.h"

using namespace engine;

namespace {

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
    expectNear(view.convertToUI({0, 480}), c.offset, "top left");
    expectNear(view.convertToUI({320, 0}),
               {c.offset.x + 320 * c.scale, c.offset.y + 480 * c.scale}, "bottom right");
    // The view's top-left pixel, worked by hand.
    expectNear(view.convertToGL({0, 0}), {-c.offset.x / c.scale, 480 + c.offset.y / c.scale},
               "view origin");

    for (Vec2 p : {Vec2{0, 0}, Vec2{12.5f, 400}, Vec2{c.frame.width, c.frame.height}, Vec2{300, 7}}) {
        expectNear(view.convertToUI(view.convertToGL(p)), p, "view -> GL -> view");
        expectNear(view.convertToGL(view.convertToUI(p)), p, "GL -> view -> GL");
    }

    // The director answers through its view, and its window stays 320 x 480.
    Director::instance().setOpenGLView(&view);
    EXPECT_EQ(Director::instance().winSize(), (Size{320, 480}));
    expectNear(Director::instance().convertToGL({0, 0}), view.convertToGL({0, 0}), "director");
    const AffineTransform toFrame = view.windowToFrameTransform();
    expectNear(toFrame.apply({0, 0}), c.offset, "window origin in the frame");
    Director::instance().setOpenGLView(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frames, ViewNoBorder, ::testing::ValuesIn(kNoBorder),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.frame.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.frame.height));
                         });

TEST(ViewPolicies, ShowAllAndExactFit) {
    View view(Size{768, 1024});
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ShowAll);
    EXPECT_NEAR(view.scaleX(), 1024.0f / 480, 1e-5);
    EXPECT_NEAR(view.viewportOffset().x, (768 - 320 * 1024.0f / 480) / 2, 1e-3);
    EXPECT_NEAR(view.viewportOffset().y, 0, 1e-3);
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ExactFit);
    EXPECT_NEAR(view.scaleX(), 2.4f, 1e-5);
    EXPECT_NEAR(view.scaleY(), 1024.0f / 480, 1e-5);
    expectNear(view.convertToGL({768, 1024}), {320, 0}, "exact fit corner");
    // The frame may change later (a rotated or re-created surface): the scale follows.
    view.setFrameSize({640, 960});
    EXPECT_FLOAT_EQ(view.scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view.scaleY(), 2.0f);
}

TEST(ViewPolicies, WithoutADesignResolutionOnePointIsOnePixel) {
    View view(Size{200, 100});
    EXPECT_EQ(view.designResolutionSize(), (Size{200, 100}));
    expectNear(view.convertToGL({10, 0}), {10, 100}, "flip only");
}

namespace {

class Recorder : public Ref, public StandardTouchDelegate, public KeypadDelegate,
                 public AccelerometerDelegate {
public:
    struct Seen {
        char phase;
        int id;
        Touch* touch;
        Vec2 location, previous;
    };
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
    RefPtr<Scene> next(Scene::create());
    rec_->onBegan = [&] { d.replaceScene(next.get()); };
    touch('b', 1, 10, 10);
    frames(1);
    EXPECT_EQ(d.runningScene(), next.get());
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
        View view(Size{320, 480});
        Director::instance().setOpenGLView(&view);
    }
    EXPECT_EQ(Director::instance().openGLView(), nullptr);
    EXPECT_EQ(Director::instance().winSize(), (Size{320, 480}));
}
