// Grid effects: each bends or breaks the picture while it runs, on both back ends, and leaves
// its node as it should be at the end (drawn plainly again, or gone for the effects that take
// the picture away).

#include <string>
#include <tuple>

#include "engine/actions/GridActions.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "render_support.h"

namespace rendertest {
namespace {

using engine::GridEffect;
using engine::GridEffectKind;
using engine::GridEffectParams;

/// Settings that make each effect visible a quarter of the way through.
GridEffectParams paramsFor(GridEffectKind kind) {
    GridEffectParams p;
    p.size = {8, 12};
    p.range = 6;
    p.shakeZ = true;
    p.waves = 1;
    p.amplitude = 40;
    p.centre = {160, 240};
    p.radius = 150;
    p.horizontal = p.vertical = true;
    p.seed = 7;
    switch (kind) {
        case GridEffectKind::FlipX3D:
        case GridEffectKind::FlipY3D: p.size = {1, 1}; break;
        case GridEffectKind::SplitRows: p.size = {1, 6}; break;
        case GridEffectKind::SplitCols: p.size = {6, 1}; break;
        case GridEffectKind::Twirl: p.amplitude = 20; break;
        default: break;
    }
    return p;
}

/// Pixels (of every fourth in each direction) that differ by more than a little.
int differing(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4)
            if (!colorNear(a.pixelAt(x, y), b.pixelAt(x, y), 24, false)) ++n;
    return n;
}

using Case = std::tuple<GridEffectKind, Backend>;

class GridEffectDrawing : public RenderTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useView(320, 480);
        useRenderer(std::get<1>(GetParam()));
        scene = engine::Scene::create();
        picture = engine::Sprite::createWithTexture(engine::Texture::createWithImage(makeImage(320, 480, patternTexel)));
        picture->setPosition({160, 240});
        scene->addChild(picture);
        engine::Director::instance().runWithScene(scene);
        frames(1);
        plain = draw(scene);
    }

    engine::Scene* scene = nullptr;
    engine::Sprite* picture = nullptr;
    engine::Image plain;
};

TEST_P(GridEffectDrawing, ChangesThePictureWhileItRunsAndLeavesTheNodeAsItShouldBe) {
    const GridEffectKind kind = std::get<0>(GetParam());
    engine::seedRandom(11);
    picture->runAction(GridEffect::create(kind, 1.0f, paramsFor(kind)));
    frames(1);  // the start: t = 0
    ASSERT_NE(picture->grid(), nullptr);
    EXPECT_TRUE(picture->grid()->isActive());
    EXPECT_EQ(picture->grid()->isTiled(), GridEffect::isTiled(kind));
    frames(15);  // a quarter of the way
    const engine::Image running = draw(scene);
    const int pixels = (320 / 4) * (480 / 4);
    EXPECT_GT(differing(running, plain), pixels / 50) << GridEffect::name(kind) << " barely changes the picture";

    frames(50);
    EXPECT_EQ(picture->numberOfRunningActions(), 0u);
    const engine::Image after = draw(scene);
    if (GridEffect::hidesAtEnd(kind)) {
        ASSERT_NE(picture->grid(), nullptr);
        EXPECT_TRUE(regionIs(after, 0, 0, 320, 480, engine::Color4B{0, 0, 0, 255}, 8))
            << GridEffect::name(kind) << " should leave nothing of the picture";
    } else {
        EXPECT_EQ(picture->grid(), nullptr);
        EXPECT_EQ(differing(after, plain), 0) << GridEffect::name(kind) << " should leave the plain picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, GridEffectDrawing,
                         ::testing::Combine(::testing::ValuesIn(engine::allGridEffectKinds()),
                                            ::testing::Values(Backend::OpenGL, Backend::Software)),
                         [](const auto& info) {
                             return std::string(GridEffect::name(std::get<0>(info.param))) +
                                    backendName(std::get<1>(info.param));
                         });

class GridEffectLife : public RenderTest {};

TEST_F(GridEffectLife, ASecondEffectTakesOverTheNodeAndTheFirstLeavesItsGridAlone) {
    useView(320, 480);
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* s = engine::Sprite::createWithTexture(engine::Texture::createWithImage(solidImage(32, 32, {255, 0, 0, 255})));
    scene->addChild(s);
    engine::Director::instance().runWithScene(scene);
    GridEffectParams p = paramsFor(GridEffectKind::Waves3D);
    s->runAction(GridEffect::create(GridEffectKind::Waves3D, 0.5f, p));
    frames(2);
    engine::GridBase* first = s->grid();
    s->runAction(GridEffect::create(GridEffectKind::ShakyTiles3D, 2.0f, paramsFor(GridEffectKind::ShakyTiles3D)));
    frames(2);
    ASSERT_NE(s->grid(), first);
    engine::GridBase* second = s->grid();
    frames(40);  // the first has ended
    EXPECT_EQ(s->numberOfRunningActions(), 1u);
    EXPECT_EQ(s->grid(), second);
    EXPECT_TRUE(second->isActive());
    s->stopAllActions();
    EXPECT_EQ(s->grid(), nullptr);
}

TEST_F(GridEffectLife, TurningTilesOffFollowsTheSeededRandomSource) {
    useView(320, 480);
    auto offTiles = [this]() {
        engine::Director::reset();
        engine::seedRandom(99);
        engine::Scene* scene = engine::Scene::create();
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        engine::Director::instance().runWithScene(scene);
        GridEffectParams p;
        p.size = {4, 4};
        n->runAction(GridEffect::create(GridEffectKind::TurnOffTiles, 1.0f, p));
        frames(31);
        std::string off;
        auto* g = static_cast<engine::TiledGrid3D*>(n->grid());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) off += g->tile(c, r) == g->originalTile(c, r) ? '.' : 'x';
        return off;
    };
    const std::string first = offTiles();
    EXPECT_EQ(std::count(first.begin(), first.end(), 'x'), 8) << first;
    EXPECT_EQ(offTiles(), first);
}

}  // namespace
}  // namespace rendertest
