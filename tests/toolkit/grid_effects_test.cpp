// The grid-effect factories: each builds its effect with its settings, bends or breaks the
// picture while it runs, on both back ends, and leaves its node as it should be at the end
// (drawn plainly again, or gone for the effects that take the picture away).

#include <functional>
#include <string>
#include <tuple>

#include "ZebGridActions.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "media/render_support.h"

namespace {

using engine::GridEffect;
using engine::GridEffectKind;
using rendertest::Backend;

// One row of the table behind the parameterised test. `make` builds the effect for a given
// duration; `kind` and `size` are what that effect must then report. The size is written out by
// hand because not every factory takes one: the flips get only a duration and must come out as {1,
// 1}, while the 6 of SplitRows must give {1, 6} and that of SplitCols {6, 1}.
struct Factory {
    const char* name;
    GridEffectKind kind;
    std::function<GridEffect*(float duration)> make;
    engine::GridSize size;
};
// GoogleTest finds this by argument lookup when it prints a test's parameter, so a failure shows
// the effect's name and not the raw bytes of the struct.
void PrintTo(const Factory& f, std::ostream* os) { *os << f.name; }

// Settings that make each effect show a quarter of the way through.
const Factory kFactories[] = {
    {"Shaky3D", GridEffectKind::Shaky3D, [](float d) { return ZebShaky3D::applyShaky3D(d, 8, 12, 6, true); }, {8, 12}},
    {"Waves3D", GridEffectKind::Waves3D, [](float d) { return ZebWaves3D::applyWaves3D(d, 8, 12, 1, 40); }, {8, 12}},
    {"FlipX3D", GridEffectKind::FlipX3D, [](float d) { return ZebFlipX3D::applyFlipX3D(d); }, {1, 1}},
    {"FlipY3D", GridEffectKind::FlipY3D, [](float d) { return ZebFlipY3D::applyFlipY3D(d); }, {1, 1}},
    {"Ripple3D", GridEffectKind::Ripple3D,
     [](float d) { return ZebRipple3D::applyRipple3D(d, 8, 12, 160, 240, 150, 1, 40); }, {8, 12}},
    {"Liquid", GridEffectKind::Liquid, [](float d) { return ZebLiquid::applyLiquid(d, 8, 12, 1, 20); }, {8, 12}},
    {"Waves", GridEffectKind::Waves, [](float d) { return ZebWaves::applyWaves(d, 8, 12, 1, 20, true, true); }, {8, 12}},
    {"Twirl", GridEffectKind::Twirl, [](float d) { return ZebTwirl::applyTwirl(d, 8, 12, 160, 240, 1, 20); }, {8, 12}},
    {"ShakyTiles3D", GridEffectKind::ShakyTiles3D,
     [](float d) { return ZebShakyTiles3D::applyShakyTiles3D(d, 8, 12, 6, false); }, {8, 12}},
    {"ShatteredTiles3D", GridEffectKind::ShatteredTiles3D,
     [](float d) { return ZebShatteredTiles3D::applyShatteredTiles3D(d, 8, 12, 6, true); }, {8, 12}},
    {"ShuffleTiles", GridEffectKind::ShuffleTiles,
     [](float d) { return ZebShuffleTiles::applyShuffleTiles(d, 8, 12, 7); }, {8, 12}},
    {"FadeOutTRTiles", GridEffectKind::FadeOutTRTiles,
     [](float d) { return ZebFadeOutTRTiles::applyFadeOutTRTiles(d, 8, 12); }, {8, 12}},
    {"FadeOutBLTiles", GridEffectKind::FadeOutBLTiles,
     [](float d) { return ZebFadeOutBLTiles::applyFadeOutBLTiles(d, 8, 12); }, {8, 12}},
    {"FadeOutUpTiles", GridEffectKind::FadeOutUpTiles,
     [](float d) { return ZebFadeOutUpTiles::applyFadeOutUpTiles(d, 8, 12); }, {8, 12}},
    {"FadeOutDownTiles", GridEffectKind::FadeOutDownTiles,
     [](float d) { return ZebFadeOutDownTiles::applyFadeOutDownTiles(d, 8, 12); }, {8, 12}},
    {"TurnOffTiles", GridEffectKind::TurnOffTiles,
     [](float d) { return ZebTurnOffTiles::applyTurnOffTiles(d, 8, 12); }, {8, 12}},
    {"WavesTiles3D", GridEffectKind::WavesTiles3D,
     [](float d) { return ZebWavesTiles3D::applyWavesTiles3D(d, 8, 12, 1, 40); }, {8, 12}},
    {"JumpTiles3D", GridEffectKind::JumpTiles3D,
     [](float d) { return ZebJumpTiles3D::applyJumpTiles3D(d, 8, 12, 1, 40); }, {8, 12}},
    {"SplitRows", GridEffectKind::SplitRows, [](float d) { return ZebSplitRows::applySplitRows(d, 6); }, {1, 6}},
    {"SplitCols", GridEffectKind::SplitCols, [](float d) { return ZebSplitCols::applySplitCols(d, 6); }, {6, 1}},
    {"Lens3D", GridEffectKind::Lens3D,
     [](float d) { return ZebLens3D::applyLens3D(d, 8, 12, 160, 240, 150); }, {8, 12}},
};

/// Pixels (of every fourth in each direction) that differ by more than a little.
int differing(const engine::Image& a, const engine::Image& b) {
    // The loops run over the size of `a` and read `b` at the same places, so `b` must be at least
    // as large. A result of 0 means that the sampled pixels match within the tolerance, not that
    // the images are identical.
    int n = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4)
            if (!rendertest::colorNear(a.pixelAt(x, y), b.pixelAt(x, y), 24, false)) ++n;
    return n;
}

// The parameter pairs a table row with a back end: SetUp takes the back end from it, the test body
// the row.
class GridEffectFactory : public rendertest::RenderTest,
                          public ::testing::WithParamInterface<std::tuple<Factory, Backend>> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useView(320, 480);
        // The back end is chosen before the texture is made and anything is drawn, so the whole
        // test runs on the one it names.
        useRenderer(std::get<1>(GetParam()));
        scene = engine::Scene::create();
        picture = engine::Sprite::createWithTexture(
            engine::Texture::createWithImage(rendertest::makeImage(320, 480, rendertest::patternTexel)));
        picture->setPosition({160, 240});
        scene->addChild(picture);
        engine::Director::instance().runWithScene(scene);
        frames(1);
        // The reference picture, drawn before an effect runs and by the same back end as the later
        // ones, so differences between back ends never enter the comparison.
        plain = draw(scene);
    }

    engine::Scene* scene = nullptr;
    engine::Sprite* picture = nullptr;
    engine::Image plain;
};

TEST_P(GridEffectFactory, BendsThePictureForItsDurationAndLeavesTheNodeAsItShouldBe) {
    const Factory& f = std::get<0>(GetParam());
    // A fixed seed, set before the effect is built, makes effects that draw on this generator take
    // the same course in each run.
    engine::seedRandom(11);
    GridEffect* effect = f.make(1.0f);
    // Fatal on null, since the lines below go through the pointer.
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->kind(), f.kind);
    EXPECT_EQ(effect->params().size, f.size);
    EXPECT_FLOAT_EQ(effect->duration(), 1.0f);

    picture->runAction(effect);
    frames(1);  // the start: t = 0
    ASSERT_NE(picture->grid(), nullptr);
    EXPECT_EQ(picture->grid()->isTiled(), GridEffect::isTiled(f.kind));
    frames(15);  // a quarter of the way
    // 80 x 120 = 9600 pixels are compared, so more than 192 of them, 2 percent, must differ.
    const int sampled = (320 / 4) * (480 / 4);
    EXPECT_GT(differing(draw(scene), plain), sampled / 50) << f.name << " barely changes the picture";

    // Frames so far: 1 + 15 + 44 = 60. The first counts no time, which leaves the effect at 59/60
    // of its second and still running.
    frames(44);  // one frame short of the end
    EXPECT_EQ(picture->numberOfRunningActions(), 1u);
    // A few frames more than the one needed, so rounding in the summed time cannot keep the effect
    // alive.
    frames(6);
    EXPECT_EQ(picture->numberOfRunningActions(), 0u);
    const engine::Image after = draw(scene);
    if (GridEffect::hidesAtEnd(f.kind)) {
        // These effects keep their grid after they finish, and it is the grid that hides the
        // picture.
        ASSERT_NE(picture->grid(), nullptr);
        EXPECT_TRUE(rendertest::regionIs(after, 0, 0, 320, 480, engine::Color4B{0, 0, 0, 255}, 8))
            << f.name << " should leave nothing of the picture";
        // Taking the grid off by hand must bring the plain picture back, which shows that the
        // effect left the node itself unchanged.
        picture->setGrid(nullptr);
        EXPECT_EQ(differing(draw(scene), plain), 0);
    } else {
        // The other effects must have removed their grid themselves by now.
        EXPECT_EQ(picture->grid(), nullptr);
        EXPECT_EQ(differing(after, plain), 0) << f.name << " should leave the plain picture";
    }
}

// Runs each table row on each back end; a new row in the table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Effects, GridEffectFactory,
                         ::testing::Combine(::testing::ValuesIn(kFactories),
                                            rendertest::allBackends()),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so the back end's name
                             // is added to that of the effect, which occurs once per back end.
                             return std::string(std::get<0>(info.param).name) +
                                    rendertest::backendName(std::get<1>(info.param));
                         });

}  // namespace
