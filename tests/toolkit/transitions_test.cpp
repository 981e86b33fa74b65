// Every transition of presentView: it lasts its duration, draws both scenes changing at
// mid-time, ends in the new scene with the old one gone, and stays sound when another scene
// change is asked for half-way.

#include <string>
#include <tuple>

#include "ZebNavigation.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Sprite.h"
#include "media/render_support.h"

namespace {

using rendertest::Backend;

// Runs each numbered transition on each render backend and judges it by pictures and by life-cycle
// counts. The fixture holds a patterned scene and a flat-coloured one and draws each alone first;
// the tests then compare later screens with those drawings by counting the sampled pixels that
// differ. Meanwhile the scenes count how often they are entered, left and cleaned up, which shows
// up a call that is missed or made twice. A request to the director needs frames() after it before
// its effect can be checked.
int differing(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4)
            if (!rendertest::colorNear(a.pixelAt(x, y), b.pixelAt(x, y), 24, false)) ++n;
    return n;
}

/// A scene that counts its life-cycle calls.
class CountingScene : public engine::Scene {
public:
    // The scene comes back autoreleased, so a test that reads its counters after the director has
    // let it go must retain it, as the fixture does.
    static CountingScene* create() { return engine::createAutoreleased<CountingScene>(); }
    void onEnter() override {
        ++enters;
        Scene::onEnter();
    }
    void onExit() override {
        ++exits;
        Scene::onExit();
    }
    void cleanup() override {
        ++cleanups;
        Scene::cleanup();
    }
    int enters = 0, exits = 0, cleanups = 0;
};

CountingScene* pictureScene(engine::Image image) {
    CountingScene* scene = CountingScene::create();
    engine::Sprite* s = engine::Sprite::createWithTexture(engine::Texture::createWithImage(std::move(image)));
    s->setPosition({160, 240});
    scene->addChild(s);
    return scene;
}

// One sample per 4 x 4 block, in step with differing(): 80 * 120 = 9600. The mid-time limit
// kSampled / 50 is then 192 samples, 2 percent of the picture.
constexpr int kSampled = (320 / 4) * (480 / 4);
constexpr float kSeconds = 1.0f;

class Transition : public rendertest::RenderTest, public ::testing::WithParamInterface<std::tuple<int, Backend>> {
protected:
    // Both reference drawings are taken before presentView is called. Drawing `to` here must not
    // enter it, as the tests later expect exactly one entry.
    void SetUp() override {
        RenderTest::SetUp();
        useView(320, 480);
        useRenderer(std::get<1>(GetParam()));
        from = pictureScene(rendertest::makeImage(320, 480, rendertest::patternTexel));
        to = pictureScene(rendertest::solidImage(320, 480, {30, 90, 220, 255}));
        from->retain();
        to->retain();
        engine::Director::instance().runWithScene(from);
        frames(1);
        plainFrom = draw(from);
        plainTo = draw(to);
    }
    void TearDown() override {
        from->release();
        to->release();
        RenderTest::TearDown();
    }
    // A running transition is a node of its own and is drawn in place of the running scene. The
    // cast gives both branches one pointer type.
    engine::Image screen() { return draw(engine::Director::instance().runningTransition()
                                             ? static_cast<engine::Node*>(engine::Director::instance().runningTransition())
                                             : engine::Director::instance().runningScene()); }

    CountingScene* from = nullptr;
    CountingScene* to = nullptr;
    engine::Image plainFrom, plainTo;
};

TEST_P(Transition, LastsItsDurationDrawsBothScenesChangingAndEndsInTheNewScene) {
    const int n = std::get<0>(GetParam());
    auto& director = engine::Director::instance();
    ZebNavigation::presentView(to, n, kSeconds);
    frames(1);  // the request applies: the transition starts
    ASSERT_NE(director.runningTransition(), nullptr);
    EXPECT_EQ(to->enters, 1);
    frames(24);  // 0.4 s in
    const engine::Image mid = screen();
    EXPECT_GT(differing(mid, plainFrom), kSampled / 50) << "looks like the old scene at mid-time";
    EXPECT_GT(differing(mid, plainTo), kSampled / 50) << "looks like the new scene at mid-time";

    // With 24 frames to 0.4 s, these bring the count after the start to 58, or 0.967 s, and the
    // next four to 62, or 1.033 s, so the end must fall between.
    frames(34);  // just short of 1 s
    EXPECT_NE(director.runningTransition(), nullptr) << "ended early";
    frames(4);
    EXPECT_EQ(director.runningTransition(), nullptr);
    EXPECT_EQ(director.runningScene(), to);
    EXPECT_EQ(from->exits, 1);
    EXPECT_EQ(from->cleanups, 1);
    EXPECT_FALSE(from->isRunning());
    EXPECT_TRUE(to->isRunning());
    EXPECT_EQ(from->grid(), nullptr);
    EXPECT_EQ(to->grid(), nullptr);
    // Zero means that no sample is beyond the colour tolerance, not that the pictures are equal
    // bit for bit.
    EXPECT_EQ(differing(screen(), plainTo), 0);
}

TEST_P(Transition, ASceneChangeAskedForHalfWayEndsItSoundly) {
    const int n = std::get<0>(GetParam());
    auto& director = engine::Director::instance();
    ZebNavigation::presentView(to, n, kSeconds);
    frames(30);
    CountingScene* next = pictureScene(rendertest::solidImage(320, 480, {200, 200, 20, 255}));
    // The first of the 30 frames starts the transition, so this comes about 0.48 s in, with both
    // scenes still part of it. Each must then be left and cleaned up once.
    director.replaceScene(next);
    frames(2);
    EXPECT_EQ(director.runningTransition(), nullptr);
    EXPECT_EQ(director.runningScene(), next);
    EXPECT_EQ(from->exits, 1);
    EXPECT_EQ(from->cleanups, 1);
    EXPECT_EQ(to->enters, 1);
    EXPECT_EQ(to->exits, 1);
    EXPECT_EQ(to->cleanups, 1);
    EXPECT_EQ(from->grid(), nullptr);
    EXPECT_EQ(differing(screen(), draw(next)), 0);
}

// Range leaves out its upper end, so the + 1 brings in kLastTransition itself.
INSTANTIATE_TEST_SUITE_P(AllTransitions, Transition,
                         ::testing::Combine(::testing::Range(0, ZebNavigation::kLastTransition + 1),
                                            rendertest::allBackends()),
                         [](const auto& info) {
                             return "N" + std::to_string(std::get<0>(info.param)) +
                                    rendertest::backendName(std::get<1>(info.param));
                         });

}  // namespace
