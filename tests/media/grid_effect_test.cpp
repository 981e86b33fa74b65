// Grid effects on a node's life: one effect taking over from another, and the random order of
// tiles switching off.

#include <string>
#include <algorithm>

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

// The kind is not read: one set of numbers with an 8 x 12 grid serves both effects used below.
GridEffectParams paramsFor(GridEffectKind) {
    GridEffectParams p;
    p.size = {8, 12};
    p.range = 6;
    p.waves = 1;
    p.amplitude = 40;
    return p;
}

class GridEffectLife : public RenderTest {};

TEST_F(GridEffectLife, ASecondEffectTakesOverTheNodeAndTheFirstLeavesItsGridAlone) {
    useView(320, 480);
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* s = engine::Sprite::createWithTexture(engine::Texture::createWithImage(solidImage(32, 32, {255, 0, 0, 255})));
    scene->addChild(s);
    engine::Director::instance().runWithScene(scene);
    GridEffectParams p = paramsFor(GridEffectKind::Waves3D);
    s->runAction(GridEffect::create(GridEffectKind::Waves3D, 0.5f, p));
    // Frames have to pass before the node has its grid; the pointer is kept to tell it from the
    // second effect's.
    frames(2);
    engine::GridBase* first = s->grid();
    s->runAction(GridEffect::create(GridEffectKind::ShakyTiles3D, 2.0f, paramsFor(GridEffectKind::ShakyTiles3D)));
    frames(2);
    ASSERT_NE(s->grid(), first);
    engine::GridBase* second = s->grid();
    // The first effect lasts 0.5 s, or 30 frames, and ends within these 40. The second lasts 2 s,
    // or 120 frames, and is still running, so the first one's end must not take its grid away.
    frames(40);  // the first has ended
    EXPECT_EQ(s->numberOfRunningActions(), 1u);
    EXPECT_EQ(s->grid(), second);
    EXPECT_TRUE(second->isActive());
    s->stopAllActions();
    EXPECT_EQ(s->grid(), nullptr);
}

TEST_F(GridEffectLife, TurningTilesOffFollowsTheSeededRandomSource) {
    useView(320, 480);
    // Builds everything anew and reseeds, so two runs share nothing but the seed. Returns one
    // character per tile, row by row.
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
        // Half of the one-second effect has passed by now, so 8 of the 16 tiles are off.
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
