// Quads far bigger than the frame, turned, mirrored or mostly off it, drawn by both back ends:
// every visible pixel shows the texel the node's transform puts there, and nothing crashes.
// Also the cutting of triangles for the software rasteriser on its own.

#include <algorithm>
#include <cmath>

#include "engine/nodes/Layer.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/sdl/TriangleClipper.h"
#include "render_support.h"

namespace rendertest {
namespace {

using engine::AffineTransform;
using engine::Color4B;
using engine::Image;
using engine::Scene;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

constexpr Color4B kBlack{0, 0, 0, 255};
// The picture's quarters: top left, top right, bottom left, bottom right.
constexpr Color4B kQuarters[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

Texture* quarteredTexture(int side) {
    return Texture::createWithImage(
        makeImage(side, side, [side](int x, int y) { return kQuarters[(y >= side / 2) * 2 + (x >= side / 2)]; }));
}

struct BigQuadCase {
    const char* name;
    int frameW, frameH;
    int textureSide;
    float scale, rotation;
    bool flipX;
    Vec2 focus;  // the point of the sprite's own space that lands at `at`
    Vec2 at;     // in window points
    bool visible;
};

class BigQuadTest : public RenderBackendTest {};

TEST_P(BigQuadTest, ShowsTheRightTexelsWhateverItsSizePlaceAndTurn) {
    const BigQuadCase cases[] = {
        // The title's light burst on a tall phone: a picture over a thousand pixels wide,
        // turning, across the left edge.
        {"wide turned picture across the left edge", 1080, 1920, 1024, 0.3f, 33, false, {512, 512}, {10, 240}, true},
        {"a 1024-texel picture at full size, turned a little", 640, 960, 1024, 1, 20, false, {512, 512}, {160, 240}, true},
        {"big frame, mirrored and turned", 1536, 2048, 2048, 0.25f, -140, true, {700, 1300}, {200, 100}, true},
        {"a quarter turn many screens wide", 640, 960, 256, 12, 90, false, {100, 150}, {160, 240}, true},
        {"a half turn, mirrored, off the right edge", 640, 960, 256, 3, 180, true, {128, 128}, {330, 240}, true},
        {"upright, a hundred thousand times magnified", 640, 960, 64, 1e5f, 0, false, {16, 48}, {160, 240}, true},
        {"turned and three hundred times magnified", 640, 960, 512, 300, 7, false, {384, 100}, {160, 240}, true},
        {"huge and a million points away", 640, 960, 256, 50, 45, false, {128, 128}, {-1e6f, 0}, false},
    };
    for (const BigQuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        useView(c.frameW, c.frameH);
        useRenderer(GetParam());
        Sprite* sprite = Sprite::createWithTexture(quarteredTexture(c.textureSide));
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        sprite->setFlipX(c.flipX);
        // Flipping mirrors the picture, not the node: the texel at node x is the one at side - x.
        const Vec2 focusInNode = c.flipX ? Vec2{c.textureSide - c.focus.x, c.focus.y} : c.focus;
        const Vec2 landed = sprite->nodeToWorldTransform().apply(focusInNode);
        sprite->setPosition(sprite->position() + (c.at - landed));
        Scene* scene = Scene::create();
        scene->addChild(sprite);
        const Image frame = draw(scene);
        ASSERT_EQ(frame.width(), c.frameW);

        // Each sampled pixel centre, taken back into the picture's texels (origin top left).
        const AffineTransform toTexels = offscreen_->windowToPixels().inverted().then(
            sprite->worldToNodeTransform());
        const float side = float(c.textureSide);
        const float pixelsPerTexel = 1 / std::sqrt(std::fabs(toTexels.a * toTexels.d - toTexels.b * toTexels.c));
        // Filtering blurs a couple of pixels, or a texel, around every edge: those are not judged.
        const float margin = std::max(1.5f, 2.5f / pixelsPerTexel);
        auto nearLine = [&](float v) {
            return std::fabs(v) < margin || std::fabs(v - side / 2) < margin || std::fabs(v - side) < margin;
        };
        const int stride = std::max(1, int(std::sqrt(double(c.frameW) * c.frameH / 40000)));
        int inside = 0, wrong = 0;
        for (int py = 0; py < c.frameH; py += stride)
            for (int px = 0; px < c.frameW; px += stride) {
                const Vec2 n = toTexels.apply(Vec2{px + 0.5f, py + 0.5f});
                float tx = n.x, ty = side - n.y;
                if (c.flipX) tx = side - tx;
                if (nearLine(tx) || nearLine(ty)) continue;
                const bool in = tx > 0 && tx < side && ty > 0 && ty < side;
                const Color4B expected = in ? kQuarters[(ty >= side / 2) * 2 + (tx >= side / 2)] : kBlack;
                inside += in;
                if (!colorNear(frame.pixelAt(px, py), expected, 3)) {
                    if (++wrong <= 3)
                        ADD_FAILURE() << "pixel (" << px << ", " << py << ") from the top left is "
                                      << str(frame.pixelAt(px, py)) << ", expected " << str(expected);
                }
            }
        EXPECT_EQ(wrong, 0);
        if (c.visible) EXPECT_GT(inside, 100) << "the picture should show in the frame";
        else EXPECT_EQ(inside, 0);
        engine::AutoreleasePool::current().drain();
    }
}

// Colour layers are filled through the same paths, upright (a rectangle) or turned (triangles).
TEST_P(BigQuadTest, HugeColourLayersFillTheFrame) {
    struct Case {
        float scale, rotation;
    };
    for (const Case c : {Case{1e6f, 0}, Case{1e4f, 10}, Case{300, -75}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", rotation " << c.rotation);
        useView(640, 960);
        useRenderer(GetParam());
        engine::LayerColor* layer = engine::LayerColor::create(Color4B{20, 200, 90, 255});
        layer->setScale(c.scale);
        layer->setRotation(c.rotation);
        Scene* scene = Scene::create();
        scene->addChild(layer);
        const Image frame = draw(scene);
        EXPECT_TRUE(regionIs(frame, 0, 0, 640, 960, Color4B{20, 200, 90, 255}));
        engine::AutoreleasePool::current().drain();
    }
}

// A data file may ask for particles ten million points wide: they are drawn at the largest
// size allowed, which covers the whole frame.
TEST_P(BigQuadTest, ParticlesOfAbsurdSizeAreBoundedAndDrawn) {
    useView(640, 960);
    useRenderer(GetParam());
    engine::ParticleSystem* particles = engine::ParticleSystem::createWithTotalParticles(3);
    particles->setTexture(Texture::createWithImage(solidImage(64, 64, Color4B{0, 255, 0, 255})));
    particles->setLife(10);
    particles->setEmissionRate(100);
    particles->setStartSize(1e7f);
    particles->setEndSize(3e7f);
    particles->setStartSpin(0);
    particles->setEndSpin(50);
    particles->setStartColor(engine::Color4F{1, 1, 1, 1});
    particles->setEndColor(engine::Color4F{1, 1, 1, 1});
    particles->setPosition(Vec2{160, 240});
    Scene* scene = Scene::create();
    scene->addChild(particles);
    engine::Director::instance().runWithScene(scene);
    for (int i = 0; i < 20; ++i) engine::Director::instance().mainLoop(1.0f / 60);
    ASSERT_EQ(particles->particleCount(), 3u);
    for (const auto& p : particles->particles()) {
        EXPECT_GT(p.size, 0);
        EXPECT_LE(p.size, engine::ParticleSystem::kMaxParticleSize);
    }
    const Image frame = draw(scene);
    EXPECT_TRUE(regionIs(frame, 0, 0, 640, 960, Color4B{0, 255, 0, 255}, 2));
}

INSTANTIATE_TEST_SUITE_P(Backends, BigQuadTest, allBackends(),
                         BackendName());

// The cutting itself ---------------------------------------------------------------------------

SDL_Vertex corner(float x, float y, float u, float v) {
    return SDL_Vertex{SDL_FPoint{x, y}, SDL_Color{255, 255, 255, 255}, SDL_FPoint{u, v}};
}

double area(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return std::fabs(double(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                     double(b.position.y - a.position.y) * (c.position.x - a.position.x)) / 2;
}

// Pieces are safe, cover exactly the part inside the target, and keep the texture mapping of
// the triangle they came from.
TEST(TriangleClipperTest, PiecesAreSafeCoverTheVisiblePartAndKeepTheMapping) {
    struct Case {
        const char* name;
        int width, height, texSide;
        SDL_Vertex a, b, c;
        double visibleArea;
    };
    // Texture coordinates follow u = x / 1000, v = y / 500 in every case, so the mapping of
    // each piece can be checked at its corners.
    auto at = [](float x, float y) { return corner(x, y, x / 1000, y / 500); };
    const Case cases[] = {
        {"small and inside: kept whole", 640, 960, 64, at(10, 10), at(100, 10), at(10, 100), 4050},
        {"inside but too big for its texture: split", 640, 960, 4096, at(0, 0), at(640, 0), at(0, 960), 307200},
        {"half off the left edge", 640, 960, 256, at(-100, 0), at(100, 0), at(-100, 200), 5100.5},
        {"ten million pixels across", 640, 960, 256, at(-1e7f, -1e7f), at(1e7f, -1e7f), at(0, 1e7f),
         642.0 * 962.0},
        {"wholly off the target", 640, 960, 256, at(-500, -500), at(-100, -500), at(-500, -100), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TriangleClipper clipper(c.width, c.height, c.texSide, c.texSide);
        std::vector<SDL_Vertex> out;
        const SDL_Vertex tri[3] = {c.a, c.b, c.c};
        clipper.appendPolygon(tri, 3, out);
        ASSERT_EQ(out.size() % 3, 0u);
        double covered = 0;
        for (size_t i = 0; i < out.size(); i += 3) {
            EXPECT_TRUE(clipper.isSafe(out[i], out[i + 1], out[i + 2])) << "piece " << i / 3;
            covered += area(out[i], out[i + 1], out[i + 2]);
            for (size_t k = i; k < i + 3; ++k) {
                const SDL_Vertex& v = out[k];
                EXPECT_NEAR(v.tex_coord.x, v.position.x / 1000, 1e-3) << "piece " << i / 3;
                EXPECT_NEAR(v.tex_coord.y, v.position.y / 500, 1e-3) << "piece " << i / 3;
            }
        }
        // The target is kept with a pixel to spare on every side.
        EXPECT_NEAR(covered, c.visibleArea, 1e-3 * std::max(1.0, c.visibleArea));
    }
}

bool insideTriangle(Vec2 p, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    auto side = [&](const SDL_Vertex& u, const SDL_Vertex& v) {
        return (v.position.x - u.position.x) * (p.y - u.position.y) - (v.position.y - u.position.y) * (p.x - u.position.x);
    };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// Quads are cut into a grid of cells over their visible part: every cell is safe, keeps the
// quad's texture mapping, and together they cover all of the quad that the target shows.
TEST(TriangleClipperTest, ParallelogramsBecomeAGridCoveringTheirVisiblePart) {
    struct Case {
        const char* name;
        int texSide;
        Vec2 origin, across, down;  // corners origin, origin + across, + both, origin + down
    };
    const Case cases[] = {
        {"a screen of a big picture, turned", 2048, {-200, -300}, {900, 300}, {-300, 900}},
        {"ten million pixels, turned", 256, {-5e6f, 0}, {7e6f, 7e6f}, {7e6f, -7e6f}},
        {"upright, half off the top", 4096, {100, -400}, {400, 0}, {0, 800}},
        {"a thin sliver across", 1024, {-3e5f, 480}, {6e5f, 300}, {0, 3}},
    };
    constexpr int W = 640, H = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Texture coordinates run 0 to 1 along each side.
        const Vec2 o = c.origin, p = o + c.across, q = o + c.across + c.down, r = o + c.down;
        const SDL_Vertex quad[4] = {corner(o.x, o.y, 0, 0), corner(p.x, p.y, 1, 0), corner(q.x, q.y, 1, 1),
                                    corner(r.x, r.y, 0, 1)};
        const engine::TriangleClipper clipper(W, H, c.texSide, c.texSide);
        ASSERT_GE(clipper.cost(quad[0], quad[1], quad[2]), engine::TriangleClipper::kMaxCost) << "needs no cutting";
        std::vector<SDL_Vertex> out;
        clipper.appendParallelogram(quad, out);
        ASSERT_EQ(out.size() % 3, 0u);
        ASSERT_FALSE(out.empty());
        // (s, t) of a point: where it lies along the two sides.
        const double det = double(c.across.x) * c.down.y - double(c.across.y) * c.down.x;
        auto param = [&](float x, float y) {
            const double dx = x - o.x, dy = y - o.y;
            return Vec2{float((dx * c.down.y - dy * c.down.x) / det), float((dy * c.across.x - dx * c.across.y) / det)};
        };
        for (size_t i = 0; i < out.size(); i += 3) {
            EXPECT_LT(clipper.cost(out[i], out[i + 1], out[i + 2]), engine::TriangleClipper::kMaxCost);
            for (size_t k = i; k < i + 3; ++k) {
                const SDL_Vertex& v = out[k];
                // Near the target: what lies far out is never handed on.
                EXPECT_LT(std::fabs(v.position.x - W / 2), 4 * (W + H)) << "piece " << i / 3;
                EXPECT_LT(std::fabs(v.position.y - H / 2), 4 * (W + H)) << "piece " << i / 3;
                const Vec2 st = param(v.position.x, v.position.y);
                EXPECT_NEAR(v.tex_coord.x, st.x, 1e-3) << "piece " << i / 3;
                EXPECT_NEAR(v.tex_coord.y, st.y, 1e-3) << "piece " << i / 3;
            }
        }
        int missed = 0;
        for (int y = 1; y < H; y += 7)
            for (int x = 1; x < W; x += 7) {
                const Vec2 st = param(x + 0.5f, y + 0.5f);
                if (st.x < 1e-3f || st.x > 0.999f || st.y < 1e-3f || st.y > 0.999f) continue;  // not in the quad
                bool covered = false;
                for (size_t i = 0; i < out.size() && !covered; i += 3)
                    covered = insideTriangle(Vec2{x + 0.5f, y + 0.5f}, out[i], out[i + 1], out[i + 2]);
                missed += !covered;
            }
        EXPECT_EQ(missed, 0);
    }
}

TEST(TriangleClipperTest, OnlyWhatTheRasteriserCannotTakeNeedsCutting) {
    const engine::TriangleClipper clipper(640, 960, 1024, 1024);
    struct Case {
        const char* name;
        SDL_Vertex a, b, c;
        bool safe;
    };
    const Case cases[] = {
        {"a sprite inside", corner(10, 10, 0, 0), corner(100, 10, 0.1f, 0), corner(10, 100, 0, 0.1f), true},
        {"a sprite half off the edge", corner(-50, 10, 0, 0), corner(50, 10, 0.1f, 0), corner(-50, 100, 0, 0.1f), true},
        {"a screen of a big picture", corner(0, 0, 0, 0), corner(640, 0, 1, 0), corner(0, 960, 0, 1), false},
        {"small but a world away", corner(1e6f, 0, 0, 0), corner(1e6f + 10, 0, 0.01f, 0), corner(1e6f, 10, 0, 0.01f), false},
    };
    for (const Case& c : cases) EXPECT_EQ(clipper.isSafe(c.a, c.b, c.c), c.safe) << c.name;
}

TEST(TriangleClipperTest, NonFiniteCornersAreLeftOut) {
    const engine::TriangleClipper clipper(640, 960, 64, 64);
    std::vector<SDL_Vertex> out;
    const SDL_Vertex tri[3] = {corner(0, 0, 0, 0), corner(NAN, 10, 1, 0), corner(10, INFINITY, 0, 1)};
    EXPECT_FALSE(clipper.isSafe(tri[0], tri[1], tri[2]));
    clipper.appendPolygon(tri, 3, out);
    EXPECT_TRUE(out.empty());
}

// Two triangles making an upright rectangle are never handed to SDL in one call.
TEST(TriangleClipperTest, UprightRectanglePairsAreSplitBetweenCalls) {
    const std::vector<SDL_Vertex> upright = {corner(0, 0, 0, 1), corner(8, 0, 0, 0), corner(8, 8, 1, 0),
                                             corner(0, 0, 0, 1), corner(8, 8, 1, 0), corner(0, 8, 1, 1),
                                             corner(20, 20, 0, 0), corner(30, 25, 1, 0), corner(22, 30, 0, 1)};
    EXPECT_EQ(engine::TriangleClipper::batchEnd(upright, 0), 1u);
    EXPECT_EQ(engine::TriangleClipper::batchEnd(upright, 1), 3u);
    const std::vector<SDL_Vertex> turned = {corner(0, 4, 0, 0), corner(4, 0, 1, 0), corner(8, 4, 1, 1),
                                            corner(0, 4, 0, 0), corner(8, 4, 1, 1), corner(4, 8, 0, 1)};
    EXPECT_EQ(engine::TriangleClipper::batchEnd(turned, 0), 2u);
}

}  // namespace
}  // namespace rendertest
