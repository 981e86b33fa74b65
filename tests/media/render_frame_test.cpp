// Frames drawn off screen by every back end: exact pixels where the result is exact (colour
// layers, unscaled sprites, flips, tint and opacity, z order, the no-border mapping, blend
// functions) and a reference picture within a tolerance where filtering makes it inexact.

#include <algorithm>
#include <cmath>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "render_support.h"

namespace rendertest {
namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::LayerColor;
using engine::Scene;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

Sprite* solidSprite(int w, int h, Color4B c) {
    return Sprite::createWithTexture(Texture::createWithImage(solidImage(w, h, c)));
}

/// A sprite whose bottom-left corner sits at (x, y) in its parent.
Sprite* placedAt(Sprite* s, float x, float y) {
    s->setPosition(Vec2{x + s->contentSize().width / 2, y + s->contentSize().height / 2});
    return s;
}

class FrameTest : public RenderBackendTest {};

// The driver in use is the one asked for.
TEST_P(FrameTest, UsesTheBackendAskedFor) {
    auto& r = useRenderer(GetParam());
    EXPECT_EQ(r.backend(), GetParam());
    EXPECT_EQ(r.driverName() == "software", GetParam() == Backend::Software) << r.driverName();
    EXPECT_EQ(r.driverName().rfind("gles2", 0) == 0, GetParam() == Backend::Gles2) << r.driverName();
}

TEST_P(FrameTest, ColourLayersFillExactlyTheirRectangle) {
    useView(640, 960);
    useRenderer(GetParam());
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{30, 60, 90, 255}));
    LayerColor* small = LayerColor::create(kGreen, 100, 50);
    small->setPosition(Vec2{10, 20});
    scene->addChild(small);
    const Image frame = draw(scene);
    ASSERT_EQ(frame.width(), 640);
    ASSERT_EQ(frame.height(), 960);
    // Scale 2: window (10, 20, 100, 50) is frame pixels [20, 220) x [40, 140) from the bottom left.
    EXPECT_TRUE(regionIs(frame, 20, 40, 220, 140, kGreen));
    EXPECT_TRUE(regionIs(frame, 0, 0, 640, 40, Color4B{30, 60, 90, 255}));
    EXPECT_TRUE(regionIs(frame, 0, 140, 640, 960, Color4B{30, 60, 90, 255}));
    EXPECT_TRUE(regionIs(frame, 0, 40, 20, 140, Color4B{30, 60, 90, 255}));
    EXPECT_TRUE(regionIs(frame, 220, 40, 640, 140, Color4B{30, 60, 90, 255}));
}

// At one pixel per point an unscaled sprite shows its texels exactly, also through a texture
// rectangle and mirrored by flips.
TEST_P(FrameTest, UnscaledSpriteShowsItsTexelsExactly) {
    struct Case {
        const char* name;
        bool flipX, flipY;
        bool subRect;
    };
    const Case cases[] = {
        {"plain", false, false, false}, {"flip x", true, false, false}, {"flip y", false, true, false},
        {"flip both", true, true, false}, {"texture rectangle", false, false, true},
        {"rectangle flipped", true, false, true},
    };
    useView(320, 480);
    useRenderer(GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ox = c.subRect ? 4 : 0, oy = c.subRect ? 6 : 0;
        Texture* tex = Texture::createWithImage(makeImage(32, 32, patternTexel));
        Sprite* s = Sprite::createWithTexture(tex, engine::Rect{float(ox), float(oy), 16, 8});
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        Scene* scene = Scene::create();
        scene->addChild(placedAt(s, 100, 200));
        const Image frame = draw(scene);
        bool allExact = true;
        for (int ty = 0; ty < 8 && allExact; ++ty)
            for (int tx = 0; tx < 16 && allExact; ++tx) {
                const int x = 100 + (c.flipX ? 15 - tx : tx);
                const int y = c.flipY ? 200 + ty : 207 - ty;
                auto r = colorNear(atBottomLeft(frame, x, y), patternTexel(ox + tx, oy + ty));
                if (!r) {
                    ADD_FAILURE() << r.message() << " for texel (" << tx << ", " << ty << ")";
                    allExact = false;
                }
            }
        // Nothing spills out of the sprite's rectangle.
        EXPECT_TRUE(regionIs(frame, 99, 199, 117, 200, kBlack));
        EXPECT_TRUE(regionIs(frame, 99, 208, 117, 209, kBlack));
        EXPECT_TRUE(regionIs(frame, 99, 200, 100, 208, kBlack));
        EXPECT_TRUE(regionIs(frame, 116, 200, 117, 208, kBlack));
        engine::AutoreleasePool::current().drain();
    }
}

// A sheet frame stored turned a quarter clockwise shows as the upright picture would, texel for
// texel, also flipped, turned or mirrored by a negative scale.
TEST_P(FrameTest, RotatedSheetFrameShowsUpright) {
    struct Case {
        const char* name;
        bool flipX, flipY;
        float rotation, scaleX;
    };
    const Case cases[] = {
        {"plain", false, false, 0, 1}, {"flip x", true, false, 0, 1}, {"flip y", false, true, 0, 1},
        {"turned", false, false, 90, 1}, {"turned and flipped", true, false, -90, 1},
        {"mirrored by scale", false, false, 0, -1},
    };
    useView(320, 480);
    useRenderer(GetParam());
    constexpr int W = 16, H = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored H wide and W high: upright texel (ux, uy) lies at (H - 1 - uy, ux).
        Texture* stored = Texture::createWithImage(
            makeImage(H, W, [](int sx, int sy) { return patternTexel(sy, H - 1 - sx); }));
        Texture* upright = Texture::createWithImage(makeImage(W, H, patternTexel));
        Image frames[2];
        for (int k = 0; k < 2; ++k) {
            Sprite* s = k == 0 ? Sprite::createWithTexture(upright)
                               : Sprite::createWithTexture(stored, engine::Rect{0, 0, W, H}, true);
            s->setFlipX(c.flipX);
            s->setFlipY(c.flipY);
            s->setRotation(c.rotation);
            s->setScaleX(c.scaleX);
            s->setPosition(Vec2{58, 64});
            Scene* scene = Scene::create();
            scene->addChild(s);
            frames[k] = draw(scene);
        }
        int wrong = 0, inked = 0;
        for (int y = 40; y < 90; ++y)
            for (int x = 30; x < 90; ++x) {
                const Color4B a = atBottomLeft(frames[0], x, y);
                if (a.r || a.g || a.b) ++inked;
                if (!colorNear(atBottomLeft(frames[1], x, y), a, 2)) ++wrong;
            }
        EXPECT_EQ(inked, W * H);
        EXPECT_EQ(wrong, 0);
        engine::AutoreleasePool::current().drain();
    }
}

// Positive rotation turns clockwise on screen: the top edge of the picture ends up on the right.
TEST_P(FrameTest, RotationIsClockwise) {
    useView(320, 480);
    useRenderer(GetParam());
    Sprite* s = Sprite::createWithTexture(
        Texture::createWithImage(makeImage(20, 20, [](int, int y) { return y < 4 ? kRed : kBlue; })));
    s->setPosition(Vec2{100, 100});
    s->setRotation(90);
    Scene* scene = Scene::create();
    scene->addChild(s);
    const Image frame = draw(scene);
    // The sprite covers [90, 110) on both axes; its red band is now the column [106, 110).
    EXPECT_TRUE(regionIs(frame, 107, 92, 110, 108, kRed, 8));
    EXPECT_TRUE(regionIs(frame, 91, 92, 105, 108, kBlue, 8));
}

struct TintCase {
    const char* name;
    Color4B texel;
    Color3B color;
    uint8_t opacity;
    Color4B under;
    Color4B expected;
};

// Colour tints the sprite's own texels and opacity blends it over what lies beneath; neither
// reaches its children.
TEST_P(FrameTest, TintAndOpacityBlendOverWhatIsBeneath) {
    const TintCase cases[] = {
        {"white at a fifth over black", kWhite, {255, 255, 255}, 51, kBlack, {51, 51, 51, 255}},
        {"black at a fifth over white", kBlack, {255, 255, 255}, 51, kWhite, {204, 204, 204, 255}},
        {"white tinted orange", kWhite, {255, 128, 0}, 255, kBlack, {255, 128, 0, 255}},
        {"tint multiplies the texel", {200, 100, 50, 255}, {128, 128, 128}, 255, kBlack, {100, 50, 25, 255}},
        {"opacity zero shows nothing", kWhite, {255, 255, 255}, 0, kBlue, kBlue},
        {"half-transparent texel at full opacity", {255, 0, 0, 102}, {255, 255, 255}, 255, kBlack, {102, 0, 0, 255}},
    };
    useView(320, 480);
    useRenderer(GetParam());
    for (const TintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(c.under));
        Sprite* s = solidSprite(20, 20, c.texel);
        s->setColor(c.color);
        s->setOpacity(c.opacity);
        Sprite* child = solidSprite(4, 4, kGreen);
        child->setPosition(Vec2{2, 2});  // the sprite's bottom-left corner
        s->addChild(child);
        scene->addChild(placedAt(s, 40, 40));
        const Image frame = draw(scene);
        // Blending rounds differently on the two back ends: one level of slack.
        EXPECT_TRUE(regionIs(frame, 45, 45, 60, 60, c.expected, 1));
        EXPECT_TRUE(regionIs(frame, 40, 40, 44, 44, kGreen)) << "the child keeps its own colour";
        engine::AutoreleasePool::current().drain();
    }
}

TEST_P(FrameTest, TransparentColourLayerLeavesItsChildrenAtFullStrength) {
    useView(320, 480);
    useRenderer(GetParam());
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B{255, 0, 0, 0});
    layer->addChild(placedAt(solidSprite(10, 10, kWhite), 30, 30));
    scene->addChild(layer);
    LayerColor* hidden = LayerColor::create(kBlue, 50, 50);
    hidden->setVisible(false);
    hidden->addChild(placedAt(solidSprite(10, 10, kGreen), 0, 0));  // hidden with its parent
    scene->addChild(hidden);
    const Image frame = draw(scene);
    EXPECT_TRUE(regionIs(frame, 30, 30, 40, 40, kWhite));
    EXPECT_TRUE(regionIs(frame, 0, 0, 30, 30, kBlack));
    EXPECT_TRUE(regionIs(frame, 40, 40, 60, 60, kBlack));
}

// Children draw in z order: negative z under the parent's own picture, equal z in order of
// addition, a reordered child after the others of its z.
TEST_P(FrameTest, ZOrderDecidesWhatCovers) {
    useView(320, 480);
    useRenderer(GetParam());
    Scene* scene = Scene::create();
    Sprite* parent = placedAt(solidSprite(40, 40, kRed), 100, 100);
    Sprite* under = solidSprite(40, 40, kBlue);
    under->setPosition(Vec2{40, 40});  // centred on the parent's top-right corner
    parent->addChild(under, -1);
    Sprite* over = solidSprite(20, 20, kGreen);
    over->setPosition(Vec2{0, 0});  // centred on the parent's bottom-left corner
    parent->addChild(over, 1);
    scene->addChild(parent);

    Sprite* first = placedAt(solidSprite(20, 20, Color4B{255, 255, 0, 255}), 200, 300);
    Sprite* second = placedAt(solidSprite(20, 20, Color4B{0, 255, 255, 255}), 210, 310);
    Sprite* third = placedAt(solidSprite(20, 20, Color4B{255, 0, 255, 255}), 220, 320);
    scene->addChild(first, 3);
    scene->addChild(second, 3);
    scene->addChild(third, 3);
    scene->reorderChild(first, 3);  // now drawn after the others of z 3

    const Image frame = draw(scene);
    EXPECT_TRUE(regionIs(frame, 120, 120, 140, 140, kRed)) << "negative z lies under the parent";
    EXPECT_TRUE(regionIs(frame, 140, 140, 160, 160, kBlue));
    EXPECT_TRUE(regionIs(frame, 100, 100, 110, 110, kGreen)) << "positive z lies over the parent";
    EXPECT_TRUE(regionIs(frame, 90, 90, 100, 100, kGreen));
    EXPECT_TRUE(regionIs(frame, 210, 310, 220, 320, Color4B{255, 255, 0, 255})) << "reordered child last";
    EXPECT_TRUE(regionIs(frame, 220, 320, 230, 330, Color4B{255, 0, 255, 255})) << "later addition over earlier";
    EXPECT_TRUE(regionIs(frame, 220, 310, 230, 320, Color4B{0, 255, 255, 255}));
}

// The design area is scaled by max(frame / design) and centred; the overflow is cropped.
TEST_P(FrameTest, NoBorderPolicyMapsTheDesignAreaOntoAnyFrame) {
    struct FrameCase {
        int w, h;
    };
    const FrameCase frames[] = {{320, 480}, {640, 960}, {480, 960}, {768, 1024}, {600, 800}};
    for (const FrameCase& f : frames) {
        SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h));
        engine::View& view = useView(f.w, f.h);
        useRenderer(GetParam());
        const float scale = std::max(f.w / 320.0f, f.h / 480.0f);
        const Vec2 off{(f.w - 320 * scale) / 2, (f.h - 480 * scale) / 2};
        EXPECT_FLOAT_EQ(view.viewportOffset().x, off.x);
        EXPECT_FLOAT_EQ(view.viewportOffset().y, off.y);

        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(kBlue));
        LayerColor* mark = LayerColor::create(kRed, 80, 120);
        mark->setPosition(Vec2{120, 180});
        scene->addChild(mark);
        const Image frame = draw(scene);
        ASSERT_EQ(frame.width(), f.w);
        ASSERT_EQ(frame.height(), f.h);
        // Every frame pixel is covered: no border anywhere.
        EXPECT_TRUE(regionIs(frame, 0, 0, f.w, 1, kBlue));
        EXPECT_TRUE(regionIs(frame, 0, f.h - 1, f.w, f.h, kBlue));
        EXPECT_TRUE(regionIs(frame, 0, 0, 1, f.h, kBlue));
        EXPECT_TRUE(regionIs(frame, f.w - 1, 0, f.w, f.h, kBlue));
        // The mark lands where the mapping puts it (edge pixels may be partly covered).
        const int x0 = int(std::ceil(off.x + 120 * scale)), x1 = int(std::floor(off.x + 200 * scale));
        const int y0 = int(std::ceil(off.y + 180 * scale)), y1 = int(std::floor(off.y + 300 * scale));
        EXPECT_TRUE(regionIs(frame, x0 + 1, y0 + 1, x1 - 1, y1 - 1, kRed));
        EXPECT_TRUE(regionIs(frame, x0 - 3, y0, x0 - 1, y1, kBlue));
        EXPECT_TRUE(regionIs(frame, x1 + 1, y0, x1 + 3, y1, kBlue));
        EXPECT_TRUE(regionIs(frame, x0, y1 + 1, x1, y1 + 3, kBlue));
        engine::AutoreleasePool::current().drain();
    }
}

// Show-all puts the whole window in the frame; a backdrop that fills the screen stretches its
// outermost rows and columns over the margins, a plain sprite leaves them to the clear colour.
TEST_P(FrameTest, ABackdropFillsTheShowAllMarginsWithItsEdges) {
    // Bands two texels wide: red left, blue right, yellow top, magenta bottom, green between.
    const Color4B kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255};
    const Image picture = makeImage(16, 16, [&](int x, int y) {
        if (x < 2) return kRed;
        if (x >= 14) return kBlue;
        if (y < 2) return kYellow;
        if (y >= 14) return kMagenta;
        return kGreen;
    });
    struct Case {
        const char* what;
        int w, h;
        bool flipX;
    };
    for (const Case& c : {Case{"tablet", 768, 1024, false}, Case{"tablet, flipped", 768, 1024, true},
                          Case{"tall phone", 1080, 2400, false}}) {
        SCOPED_TRACE(c.what);
        engine::View& view = useView(c.w, c.h);
        view.setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ShowAll);
        useRenderer(GetParam());
        const engine::Rect window = view.viewportRect();  // frame pixels, bottom left
        for (bool fills : {false, true}) {
            SCOPED_TRACE(fills ? "filling the screen" : "plain");
            Scene* scene = Scene::create();
            Sprite* backdrop = Sprite::createWithTexture(engine::Texture::createWithImage(picture, "backdrop.png"));
            backdrop->setPosition(160, 240);
            backdrop->setScale(20, 30);  // the whole window
            backdrop->setFlipX(c.flipX);
            backdrop->setFillsScreen(fills);
            scene->addChild(backdrop);
            const Image frame = draw(scene);
            const int x0 = int(std::ceil(window.minX())), x1 = int(std::floor(window.maxX()));
            const int y0 = int(std::ceil(window.minY())), y1 = int(std::floor(window.maxY()));
            const int midY = (y0 + y1) / 2, midX = (x0 + x1) / 2;
            // The window's own part is the same either way.
            EXPECT_TRUE(regionIs(frame, midX - 20, midY - 20, midX + 20, midY + 20, kGreen));
            const Color4B left = c.flipX ? kBlue : kRed, right = c.flipX ? kRed : kBlue;
            if (x0 > 2) {
                EXPECT_TRUE(regionIs(frame, 0, midY - 10, x0 - 2, midY + 10, fills ? left : kBlack));
                EXPECT_TRUE(regionIs(frame, x1 + 2, midY - 10, c.w, midY + 10, fills ? right : kBlack));
            }
            if (y0 > 2) {
                EXPECT_TRUE(regionIs(frame, midX - 10, y1 + 2, midX + 10, c.h, fills ? kYellow : kBlack));
                EXPECT_TRUE(regionIs(frame, midX - 10, 0, midX + 10, y0 - 2, fills ? kMagenta : kBlack));
                // The corners' strips carry the side bands on.
                EXPECT_TRUE(regionIs(frame, 0, y1 + 2, 1, c.h, fills ? left : kBlack));
            }
            engine::AutoreleasePool::current().drain();
        }
    }
}

/// What a pixel of the frame shows of a picture under a transform, sampled at the nearest texel.
Image referencePicture(const Image& picture, const engine::Node& node, const engine::View& view) {
    const engine::AffineTransform frameToNode =
        node.nodeToWorldTransform().then(view.windowToFrameTransform()).inverted();
    const int w = int(view.frameSize().width), h = int(view.frameSize().height);
    return makeImage(w, h, [&](int px, int py) {
        const Vec2 p = frameToNode.apply(Vec2{px + 0.5f, h - (py + 0.5f)});
        const int tx = int(std::floor(p.x)), ty = picture.height() - 1 - int(std::floor(p.y));
        if (p.x < 0 || p.y < 0 || tx >= picture.width() || ty < 0) return kBlack;
        return picture.pixelAt(tx, ty);
    });
}

// Rotated and scaled, with linear filtering: the picture matches the exact geometry except
// along the block and outline edges, and has no seam along the quad's diagonal.
TEST_P(FrameTest, RotatedScaledSpriteMatchesReferencePicture) {
    engine::View& view = useView(640, 960);
    useRenderer(GetParam());
    // 8 x 8 blocks of flat colour, so filtering only shows at block edges.
    const Image picture = makeImage(64, 64, [](int x, int y) {
        const int bx = x / 8, by = y / 8;
        return Color4B{uint8_t(bx * 32), uint8_t(by * 32), uint8_t(((bx + by) % 2) * 255), 255};
    });
    Sprite* s = Sprite::createWithTexture(Texture::createWithImage(picture));
    s->setPosition(Vec2{160, 240});
    s->setRotation(30);
    s->setScale(1.5f);
    Scene* scene = Scene::create();
    scene->addChild(s);
    const Image frame = draw(scene);
    const Image reference = referencePicture(picture, *s, view);

    // Magnified three times, a texel blends into its neighbour over three pixels: a pixel matches
    // when each channel lies within the range the reference takes next to it.
    int x0 = frame.width(), x1 = 0, y0 = frame.height(), y1 = 0;  // the reference's extent
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (reference.pixelAt(x, y) != kBlack)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    int inside = 0, off = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (x < x0 - 4 || x > x1 + 4 || y < y0 - 4 || y > y1 + 4) {
                if (frame.pixelAt(x, y) != kBlack) ++off;  // drawn where nothing belongs
                continue;
            }
            if (reference.pixelAt(x, y) != kBlack) ++inside;
            const Color4B a = frame.pixelAt(x, y);
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const Color4B b = reference.pixelAt(std::clamp(x + dx, 0, frame.width() - 1),
                                                        std::clamp(y + dy, 0, frame.height() - 1));
                    const int ch[3] = {b.r, b.g, b.b};
                    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], ch[k]), hi[k] = std::max(hi[k], ch[k]);
                }
            const int got[3] = {a.r, a.g, a.b};
            for (int k = 0; k < 3; ++k)
                if (got[k] < lo[k] - 8 || got[k] > hi[k] + 8) {
                    ++off;
                    break;
                }
        }
    ASSERT_GT(inside, 30000);  // 192 x 192 pixels on screen
    EXPECT_LT(off, inside / 200) << off << " of " << inside << " pixels differ from the reference";

    // The diagonal of the quad, from its top-left to its bottom-right corner, inside one block:
    // a seam would show as a line of doubled colour.
    const engine::AffineTransform toFrame = s->nodeToWorldTransform().then(view.windowToFrameTransform());
    int seam = 0;
    for (int i = 2; i < 62; ++i) {
        const Vec2 p = toFrame.apply(Vec2{i + 0.5f, 64 - i - 0.5f});
        const int px = int(p.x), py = frame.height() - 1 - int(p.y);
        if (!colorNear(frame.pixelAt(px, py), reference.pixelAt(px, py), 24, false) &&
            (i % 8) > 1 && (i % 8) < 7)
            ++seam;
    }
    EXPECT_EQ(seam, 0);
}

// A half-transparent picture turned and scaled: its two triangles meet along the diagonal
// without a line of doubled or missing colour.
TEST_P(FrameTest, TranslucentTurnedSpriteHasNoSeamAlongItsDiagonal) {
    engine::View& view = useView(640, 960);
    useRenderer(GetParam());
    const Image picture = makeImage(32, 32, [](int x, int y) {
        return Color4B{uint8_t(100 + x * 4), uint8_t(200 - y * 3), 160, 128};
    });
    Sprite* s = Sprite::createWithTexture(Texture::createWithImage(picture));
    s->setPosition(Vec2{160, 240});
    s->setRotation(25);
    s->setScale(2.5f);
    Scene* scene = Scene::create();
    scene->addChild(s);
    const Image frame = draw(scene);
    const engine::AffineTransform toFrame = s->nodeToWorldTransform().then(view.windowToFrameTransform());
    // Along the diagonal, each pixel against the average of pixels a few steps off it on both
    // sides (the picture is a smooth ramp, so they agree but for a seam).
    int seam = 0;
    for (float t = 3; t < 29; t += 0.25f) {
        auto at = [&](float u, float v) {
            const Vec2 p = toFrame.apply(Vec2{u, v});
            return frame.pixelAt(int(p.x), frame.height() - 1 - int(p.y));
        };
        const Color4B on = at(t, 32 - t);
        const Color4B a = at(t - 0.8f, 32 - t - 0.8f), b = at(t + 0.8f, 32 - t + 0.8f);
        const Color4B mid{uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255};
        if (!colorNear(on, mid, 6, false)) ++seam;
    }
    EXPECT_EQ(seam, 0);
}

struct BlendCase {
    const char* name;
    engine::BlendFunc blend;
    Color4B dst, src, expected;
    bool software;  // SDL's software renderer can do this one
};

// Triangle batches (particles) blend as their function says.
TEST_P(FrameTest, TriangleBatchesBlendAsTheirFunctionSays) {
    using B = engine::BlendFunc;
    const BlendCase cases[] = {
        {"straight alpha", B::alphaNonPremultiplied(), {0, 0, 200, 255}, {255, 0, 0, 51}, {51, 0, 160, 255}, true},
        {"additive", B::additive(), {100, 0, 0, 255}, {0, 100, 200, 255}, {100, 100, 200, 255}, true},
        {"additive at half", B::additive(), {100, 0, 0, 255}, {0, 200, 0, 128}, {100, 100, 0, 255}, true},
        {"multiply", B{B::kDstColor, B::kZero}, {200, 100, 50, 255}, {128, 255, 0, 255}, {100, 100, 0, 255}, true},
        {"one, one", B{B::kOne, B::kOne}, {100, 50, 0, 255}, {100, 100, 100, 255}, {200, 150, 100, 255}, true},
        {"premultiplied", B::alphaPremultiplied(), {0, 0, 200, 255}, {64, 0, 0, 128}, {64, 0, 100, 255}, false},
        {"one, one minus source colour", B{B::kOne, B::kOneMinusSrcColor}, {200, 200, 200, 255},
         {255, 0, 0, 255}, {255, 200, 200, 255}, false},
    };
    useView(320, 480);
    useRenderer(GetParam());
    for (const BlendCase& c : cases) {
        if (GetParam() == Backend::Software && !c.software) continue;
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(c.dst));
        engine::Renderer& r = offscreen_->renderer();
        r.beginFrame(kBlack);
        scene->visit(r, engine::AffineTransform::identity());
        const engine::Vertex2D v[4] = {{{10, 10}, {0, 0}, c.src}, {{50, 10}, {1, 0}, c.src},
                                       {{50, 50}, {1, 1}, c.src}, {{10, 50}, {0, 1}, c.src}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        r.drawTriangles(engine::AffineTransform::identity(), nullptr, c.blend, v, 4, idx, 6);
        r.endFrame();
        const Image frame = *r.captureFrame();
        EXPECT_TRUE(regionIs(frame, 12, 12, 48, 48, c.expected, 1));
        engine::AutoreleasePool::current().drain();
    }
}

// A premultiplied picture (a render texture's) blends as premultiplied on both back ends.
TEST_P(FrameTest, PremultipliedPictureBlendsOnce) {
    useView(320, 480);
    useRenderer(GetParam());
    Texture* tex = Texture::createWithImage(solidImage(10, 10, Color4B{100, 50, 0, 128}));
    tex->setPremultipliedAlpha(true);
    Sprite* s = Sprite::createWithTexture(tex);
    EXPECT_EQ(s->blendFunc(), engine::BlendFunc::alphaPremultiplied());
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{0, 0, 200, 255}));
    scene->addChild(placedAt(s, 20, 20));
    const Image frame = draw(scene);
    // 100 + 0, 50 + 0, 0 + 200 * 127 / 255
    EXPECT_TRUE(regionIs(frame, 20, 20, 30, 30, Color4B{100, 50, 100, 255}, 2));
}

// A texture is uploaded once, again only when its pixels change or the surface is lost.
TEST_P(FrameTest, TexturesAreUploadedOncePerPicture) {
    useView(320, 480);
    auto& offscreen = useRenderer(GetParam());
    Texture* tex = Texture::createWithImage(solidImage(8, 8, kRed));
    engine::RefPtr<Texture> keep(tex);
    Scene* scene = Scene::create();
    scene->addChild(placedAt(Sprite::createWithTexture(tex), 10, 10));
    scene->addChild(placedAt(Sprite::createWithTexture(tex), 30, 10));
    engine::RefPtr<Scene> keepScene(scene);
    for (int i = 0; i < 5; ++i) draw(scene);
    EXPECT_EQ(offscreen.uploadCount(), 1u);
    EXPECT_EQ(offscreen.uploadedTextures(), 1u);

    tex->setImage(solidImage(8, 8, kGreen));
    Image frame = draw(scene);
    EXPECT_EQ(offscreen.uploadCount(), 2u);
    EXPECT_TRUE(regionIs(frame, 10, 10, 18, 18, kGreen));

    ASSERT_TRUE(offscreen.recreateSurface());
    frame = draw(scene);
    draw(scene);
    EXPECT_EQ(offscreen.uploadCount(), 3u);
    EXPECT_TRUE(regionIs(frame, 10, 10, 18, 18, kGreen));
    EXPECT_TRUE(regionIs(frame, 30, 10, 38, 18, kGreen));
}

TEST_P(FrameTest, LabelDrawsItsTextInsideItsBox) {
    useView(640, 960);
    useRenderer(GetParam());
    engine::Label* label = engine::Label::create("Splash", "Arial", 30);
    ASSERT_NE(label, nullptr);
    label->setPosition(Vec2{160, 240});
    label->setColor(Color3B{255, 255, 0});
    Scene* scene = Scene::create();
    scene->addChild(label);
    const Image frame = draw(scene);
    const engine::Rect box = label->boundingBox();
    int inked = 0, outside = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x) {
            const Color4B c = atBottomLeft(frame, x, y);
            const bool in = x >= box.minX() * 2 - 2 && x < box.maxX() * 2 + 2 && y >= box.minY() * 2 - 2 &&
                            y < box.maxY() * 2 + 2;
            if (c.r > 200 && c.g > 200 && c.b < 40) ++inked;
            if (!in && (c.r || c.g || c.b)) ++outside;
            if (in && c.b > 40) ++outside;  // the tint leaves no blue
        }
    EXPECT_GT(inked, 200);
    EXPECT_EQ(outside, 0);
}

TEST_P(FrameTest, ParticleSystemDrawsAroundItsEmitter) {
    useView(640, 960);
    useRenderer(GetParam());
    engine::ParticleSystem* particles = engine::ParticleSystem::create("Glodstar.plist");
    ASSERT_NE(particles, nullptr);
    particles->setPosition(Vec2{160, 240});
    Scene* scene = Scene::create();
    scene->addChild(particles);
    engine::Director::instance().runWithScene(scene);
    for (int i = 0; i < 30; ++i) engine::Director::instance().mainLoop(1.0f / 60);
    const Image frame = draw(scene);
    long lit = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x) {
            const Color4B c = frame.pixelAt(x, y);
            if (c.r + c.g + c.b > 60) ++lit;
        }
    EXPECT_GT(lit, 50) << "no particle shows";
}

INSTANTIATE_TEST_SUITE_P(Backends, FrameTest, allBackends(), BackendName());

}  // namespace
}  // namespace rendertest
