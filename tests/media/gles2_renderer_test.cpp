// What only the GL ES 2 renderer has: its batches (one draw call per run of a texture and a
// blend state, small pictures sharing atlas pages), drawing into whatever framebuffer the host
// has bound, a host that shows (and so empties) its framebuffer, a host with no context, showing
// its own frame in a window, big triangle batches.

#include <GLES2/gl2.h>

#include <functional>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/ScreenCapture.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/egl/EglOffscreen.h"
#include "engine/platform/gles2/AtlasPacker.h"
#include "engine/platform/gles2/Gles2Renderer.h"
#include "render_support.h"

namespace rendertest {
namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Gles2Renderer;
using engine::Image;
using engine::Scene;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

Sprite* placed(Texture* t, float x, float y) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setPosition(Vec2{x + t->pixelsWide() / 2.0f, y + t->pixelsHigh() / 2.0f});
    return s;
}

/// A framebuffer of the test's own, bound as a host would bind its own before a frame.
struct HostFramebuffer {
    GLuint texture = 0, framebuffer = 0;
    HostFramebuffer(int width, int height) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~HostFramebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
};

class Gles2RendererTest : public RenderTest {
protected:
    engine::Gles2Renderer& renderer() { return static_cast<Gles2Renderer&>(offscreen_->renderer()); }
    void useGles2(int w, int h) {
        useView(w, h);
        useRenderer(Backend::Gles2);
    }
};

TEST_F(Gles2RendererTest, DrawsARunOfOneTextureAndBlendInOneCallAndSplitsAtEachChange) {
    useGles2(320, 480);
    // Small pictures share an atlas page; one over AtlasPacker::kMaxSide has a texture of its own.
    const engine::RefPtr<Texture> keepRed(Texture::createWithImage(solidImage(8, 8, kRed)));
    const engine::RefPtr<Texture> keepGreen(Texture::createWithImage(solidImage(8, 8, kGreen)));
    const engine::RefPtr<Texture> keepBig(Texture::createWithImage(solidImage(300, 8, kBlue)));
    Texture* red = keepRed.get();
    Texture* green = keepGreen.get();
    Texture* big = keepBig.get();
    struct Case {
        const char* name;
        std::vector<std::pair<Texture*, BlendFunc>> sprites;
        uint64_t drawCalls;
    };
    const BlendFunc over = BlendFunc::alphaNonPremultiplied(), premultiplied = BlendFunc::alphaPremultiplied(),
                    additive = BlendFunc::additive(), multiply{BlendFunc::kDstColor, BlendFunc::kZero};
    const Case cases[] = {
        {"forty of one picture", std::vector<std::pair<Texture*, BlendFunc>>(40, {red, over}), 1},
        {"small pictures taking turns, on one page", {{red, over}, {green, over}, {red, over}, {green, over}}, 1},
        {"a big picture taking turns with small ones", {{red, over}, {big, over}, {green, over}, {big, over}}, 4},
        {"runs of a big and small pictures", {{red, over}, {green, over}, {big, over}, {big, over}, {red, over}}, 3},
        {"one picture, blends taking turns", {{red, over}, {red, premultiplied}, {red, additive}, {red, over}}, 4},
        {"runs of two blends", {{red, over}, {red, over}, {red, multiply}, {red, multiply}, {red, over}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        // Its white texel is on the page too (translucent: an opaque one would go unblended).
        scene->addChild(engine::LayerColor::create(Color4B{20, 20, 20, 200}));
        float x = 0;
        for (const auto& [texture, blend] : c.sprites) {
            Sprite* s = placed(texture, x, 10);
            s->setBlendFunc(blend);
            scene->addChild(s);
            x += 6;
        }
        draw(scene);
        EXPECT_EQ(renderer().drawCallsLastFrame(), c.drawCalls);
        engine::AutoreleasePool::current().drain();
    }
}

// An opaque picture of its own (a background) is drawn without blending: the same pixels, and the
// GPU does not read the frame there. Translucent or faded ones blend, and so do shared ones (on
// an atlas page, colour fills), which stay in their page's run. Drawn again, faded, right after,
// the picture keeps to one run.
TEST_F(Gles2RendererTest, OpaqueBackgroundsGoWithoutBlending) {
    useGles2(320, 480);
    // Pictures of their own (wider than a page takes), and a small one on a page.
    const engine::RefPtr<Texture> opaque(Texture::createWithImage(solidImage(300, 300, Color4B{10, 120, 30, 255})));
    const engine::RefPtr<Texture> seeThrough(Texture::createWithImage(solidImage(300, 300, Color4B{200, 0, 0, 128})));
    const engine::RefPtr<Texture> onPage(Texture::createWithImage(solidImage(200, 200, Color4B{10, 120, 30, 255})));
    const engine::RefPtr<Texture> blue(Texture::createWithImage(solidImage(8, 8, kBlue)));
    auto picture = [](Texture* t, uint8_t opacity, float scale) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(Vec2{160, 240});
        s->setScale(scale);
        s->setOpacity(opacity);
        return static_cast<engine::Node*>(s);
    };
    struct Case {
        const char* name;
        std::function<engine::Node*()> background;
        uint64_t drawCalls;
        bool unblended;
        Color4B middle;
    };
    const Case cases[] = {
        // Its own texture and the page's: two draw calls either way; the first unblended.
        {"an opaque picture over the frame", [&] { return picture(opaque.get(), 255, 3); }, 2, true, {10, 120, 30, 255}},
        {"an opaque picture over a little of it", [&] { return picture(opaque.get(), 255, 0.3f); }, 2, true,
         {10, 120, 30, 255}},
        {"a translucent picture", [&] { return picture(seeThrough.get(), 255, 3); }, 2, false, {100, 0, 0, 255}},
        {"an opaque picture faded", [&] { return picture(opaque.get(), 128, 3); }, 2, false, {5, 60, 15, 255}},
        {"an opaque picture, then a little of it",
         [&] {
             engine::Node* both = engine::Node::create();
             both->addChild(picture(opaque.get(), 255, 3));
             both->addChild(picture(opaque.get(), 255, 0.1f));
             return both;
         },
         2, true, {10, 120, 30, 255}},
        {"an opaque picture, then a little of it faded",
         [&] {
             engine::Node* both = engine::Node::create();
             both->addChild(picture(opaque.get(), 255, 3));
             both->addChild(picture(opaque.get(), 128, 0.1f));
             return both;
         },
         2, false, {10, 120, 30, 255}},
        // On the page: one run with the blue square.
        {"an opaque picture on a page", [&] { return picture(onPage.get(), 255, 3); }, 1, false, {10, 120, 30, 255}},
        {"an opaque colour layer", [] { return engine::LayerColor::create(Color4B{10, 120, 30, 255}); }, 1, false,
         {10, 120, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        scene->addChild(c.background());
        scene->addChild(placed(blue.get(), 10, 10));
        const uint64_t unblendedBefore = renderer().stats().unblended;
        const Image frame = draw(scene);
        EXPECT_EQ(renderer().drawCallsLastFrame(), c.drawCalls);
        EXPECT_EQ(renderer().stats().unblended - unblendedBefore, c.unblended ? 1u : 0u);
        EXPECT_TRUE(colorNear(atBottomLeft(frame, 160, 240), c.middle, 1));
        EXPECT_TRUE(regionIs(frame, 10, 10, 18, 18, kBlue));
        engine::AutoreleasePool::current().drain();
    }
}

// Triangles of no alpha change nothing under a blend weighing colour by alpha (particles that
// faded out): they are left out; under one that adds colour regardless they are drawn.
TEST_F(Gles2RendererTest, TrianglesOfNoAlphaAreLeftOutWhereTheyChangeNothing) {
    useGles2(64, 64);
    const Color4B clearRed{200, 0, 0, 0};
    // The whole design area, which covers the frame.
    const engine::Vertex2D quad[4] = {{{0, 0}, {0, 0}, clearRed}, {{320, 0}, {1, 0}, clearRed},
                                      {{320, 480}, {1, 1}, clearRed}, {{0, 480}, {0, 1}, clearRed}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    struct Case {
        BlendFunc blend;
        uint64_t drawCalls;
        Color4B result;
    };
    for (const Case& c : {Case{BlendFunc::alphaNonPremultiplied(), 0, kBlack}, Case{BlendFunc::additive(), 0, kBlack},
                          Case{BlendFunc{BlendFunc::kOne, BlendFunc::kOne}, 1, Color4B{200, 0, 0, 255}}}) {
        Gles2Renderer& r = renderer();
        r.beginFrame(kBlack);
        r.drawTriangles(engine::AffineTransform::identity(), nullptr, c.blend, quad, 4, idx, 6);
        r.endFrame();
        EXPECT_EQ(r.drawCallsLastFrame(), c.drawCalls);
        EXPECT_TRUE(regionIs(*r.captureFrame(), 0, 0, 64, 64, c.result));
    }
}

// A picture on a page, scaled and at a fraction of a pixel, shows its own edge and nothing of
// the picture beside it; pages go when their pictures do.
TEST_F(Gles2RendererTest, PicturesOnAPageDoNotBleedIntoEachOther) {
    useGles2(320, 480);
    engine::RefPtr<Texture> red(Texture::createWithImage(solidImage(8, 8, kRed)));
    engine::RefPtr<Texture> green(Texture::createWithImage(solidImage(8, 8, kGreen)));
    Scene* scene = Scene::create();
    scene->addChild(placed(green.get(), 200, 200));  // its neighbour on the page
    Sprite* s = placed(red.get(), 0, 0);
    s->setPosition(Vec2{60.3f, 70.6f});
    s->setScale(7.3f, 5.1f);
    s->setRotation(11);
    scene->addChild(s);
    const Image frame = draw(scene);
    EXPECT_EQ(renderer().drawCallsLastFrame(), 1u);
    int redPixels = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            const Color4B c = atBottomLeft(frame, x, y);
            redPixels += c.r > 200;
            if (c.g != 0 || c.b != 0) {
                ADD_FAILURE() << "the neighbour shows at (" << x << ", " << y << "): " << str(c);
                return;
            }
        }
    EXPECT_GT(redPixels, 1500);
    const size_t pictures = renderer().uploadedTextures();
    red = nullptr;
    green = nullptr;
    engine::Director::reset();
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(renderer().uploadedTextures(), pictures - 2);
}

TEST(AtlasPackerTest, PlacesDoNotOverlapFreedOnesAreTakenAgainAndEmptyPagesGo) {
    engine::AtlasPacker packer(256);
    EXPECT_FALSE(packer.fits(257, 10));
    EXPECT_FALSE(packer.fits(0, 10));
    std::vector<engine::AtlasPlace> places;
    for (int i = 0; i < 40; ++i) places.push_back(*packer.place(20 + i % 7, 10 + i % 11));
    auto overlap = [](const engine::AtlasPlace& a, const engine::AtlasPlace& b) {
        const int g = engine::AtlasPacker::kGutter;
        return a.page == b.page && a.x - g < b.x + b.width + g && b.x - g < a.x + a.width + g &&
               a.y - g < b.y + b.height + g && b.y - g < a.y + a.height + g;
    };
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_LE(places[i].x + places[i].width + 1, 256);
        EXPECT_LE(places[i].y + places[i].height + 1, 256);
        for (size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(overlap(places[i], places[j])) << i << " " << j;
    }
    EXPECT_EQ(packer.pagesInUse(), 1);
    // A full page opens another.
    int opened = -1;
    for (int i = 0; i < 30 && opened < 0; ++i) places.push_back(*packer.place(200, 60, &opened));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(packer.pagesInUse(), 2);
    // A freed place fits the next picture of its size.
    const engine::AtlasPlace freed = places[3];
    EXPECT_FALSE(packer.free(freed));
    const engine::AtlasPlace again = *packer.place(freed.width, freed.height);
    EXPECT_EQ(again.page, freed.page);
    EXPECT_EQ(again.x, freed.x);
    EXPECT_EQ(again.y, freed.y);
    places[3] = again;
    // The second page goes with its last picture.
    bool released = false;
    for (const auto& p : places)
        if (p.page == 1) released = packer.free(p);
    EXPECT_TRUE(released);
    EXPECT_EQ(packer.pagesInUse(), 1);
}

// The host's framebuffer, whatever it is (here one the "host" made): the frame lands there upright,
// and the host finds its framebuffer and viewport as it left them.
TEST_F(Gles2RendererTest, DrawsIntoTheFramebufferTheHostHasBound) {
    useGles2(64, 64);  // for its context
    const HostFramebuffer hostFramebuffer(100, 80);
    const GLuint framebuffer = hostFramebuffer.framebuffer;
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(3, 4, 50, 60);

    Gles2Renderer::Options options;
    options.useView = false;  // one point a pixel
    options.hostKeepsFrame = true;
    {
        Gles2Renderer host(100, 80, options);
        Scene* scene = Scene::create();
        scene->addChild(engine::LayerColor::create(kBlue, 100, 80));
        scene->addChild(placed(Texture::createWithImage(solidImage(10, 10, kRed)), 0, 0));  // bottom left
        host.beginFrame(kBlack);
        scene->visit(host, engine::AffineTransform::identity());
        host.endFrame();

        GLint bound = 0, viewport[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(GLuint(bound), framebuffer);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 50, 60}));

        // GL keeps the bottom row first: the red square is at the start.
        std::vector<uint8_t> rgba(100 * 80 * 4);
        glReadPixels(0, 0, 100, 80, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const Image asRead(100, 80, std::move(rgba));
        EXPECT_TRUE(regionIs(asRead, 0, 70, 10, 80, kRed)) << "in GL's rows the bottom comes first";
        EXPECT_TRUE(regionIs(asRead, 10, 0, 100, 80, kBlue));
        // Read back through the renderer: rows top to bottom, as every frame is given.
        const auto frame = host.captureFrame();
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(regionIs(*frame, 0, 0, 10, 10, kRed));
        EXPECT_TRUE(regionIs(*frame, 0, 10, 100, 80, kBlue));
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
    }
}

// A host that shows its framebuffer (a window's, a page's) empties it as it does: the renderer
// reads nothing back from there, and a capture draws the running scene again instead.
TEST_F(Gles2RendererTest, AFrameTheHostShowsIsNotReadBackAndTheCaptureDrawsTheSceneAgain) {
    useGles2(64, 64);  // for its context and the director's view
    const HostFramebuffer hostFramebuffer(64, 64);
    {
        Gles2Renderer host(64, 64, Gles2Renderer::Options{});
        host.installRenderTargets();
        Scene* scene = Scene::create();
        scene->addChild(engine::LayerColor::create(kGreen));  // the whole window
        engine::Director& director = engine::Director::instance();
        director.setRenderer(&host);
        director.runWithScene(scene);
        director.mainLoop(1 / 60.0f);
        // What the host does once the frame is drawn: it shows it, and the pixels are gone.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        EXPECT_FALSE(host.captureFrame().has_value());
        const auto capture = engine::captureScreen();
        ASSERT_TRUE(capture.has_value());
        EXPECT_TRUE(regionIs(*capture, 0, 0, 64, 64, kGreen)) << "the scene, not the emptied framebuffer";
        director.setRenderer(nullptr);
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
    }
}

// A host that has made no context current (the Java VM of the logic tests): nothing is drawn,
// nothing breaks, it is said once, and render targets stay pictures in memory.
TEST_F(Gles2RendererTest, WithoutAContextItDrawsNothingAndSaysSoOnce) {
    useView(64, 64);
    ASSERT_EQ(glGetString(GL_VERSION), nullptr) << "a context is still current on this thread";
    Gles2Renderer renderer(64, 64, Gles2Renderer::Options{});
    renderer.installRenderTargets();
    Scene* scene = Scene::create();
    scene->addChild(engine::LayerColor::create(kRed));
    for (int i = 0; i < 3; ++i) {
        renderer.beginFrame(kBlack);
        scene->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
    }
    EXPECT_FALSE(renderer.captureFrame().has_value());
    int told = 0;
    for (const auto& line : logs_) told += line.find("no GL context is current") != std::string::npos;
    EXPECT_EQ(told, 1);
    auto target = engine::createRenderTarget(16, 16);
    ASSERT_NE(target, nullptr) << "render targets fall back to the pictures in memory";
    target->clear(kGreen);
    EXPECT_TRUE(regionIs(*target->pixels(), 0, 0, 16, 16, kGreen));
}

// The desktop window shows the renderer's own frame: scaled into a rectangle, black around it.
TEST_F(Gles2RendererTest, PresentShowsTheOwnFrameInARectangleOfTheWindow) {
    useGles2(40, 60);
    Scene* scene = Scene::create();
    scene->addChild(engine::LayerColor::create(kGreen));
    draw(scene);
    GLuint texture = 0, framebuffer = 0;  // the window: 100 x 100
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 100, 100, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    renderer().present(100, 100, engine::Rect{30, 0, 40, 60});  // top middle, as a letterbox puts it
    std::vector<uint8_t> rgba(100 * 100 * 4);
    glReadPixels(0, 0, 100, 100, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const Image window(100, 100, std::move(rgba));  // bottom row first: (x, y) from the bottom left
    auto at = [&](int x, int yFromTop) { return window.pixelAt(x, 99 - yFromTop); };
    EXPECT_TRUE(colorNear(at(50, 30), kGreen));
    EXPECT_TRUE(colorNear(at(31, 1), kGreen));
    EXPECT_TRUE(colorNear(at(10, 30), kBlack));
    EXPECT_TRUE(colorNear(at(50, 80), kBlack));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

// More corners than 16-bit indices reach are drawn whole; indices past the corners refuse the
// batch.
TEST_F(Gles2RendererTest, TriangleBatchesOfAnySizeAndBadIndices) {
    useGles2(320, 480);
    constexpr int kSide = 160;  // 160 x 240 quads of one point: 153 600 corners
    std::vector<engine::Vertex2D> corners;
    std::vector<int> indices;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int first = int(corners.size());
            for (const Vec2 d : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}})
                corners.push_back({Vec2{float(x) + d.x, float(y) + d.y}, Vec2{0.5f, 0.5f}, kRed});
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
    Gles2Renderer& r = renderer();
    r.beginFrame(kBlack);
    r.drawTriangles(engine::AffineTransform::identity(), nullptr, BlendFunc::alphaNonPremultiplied(), corners.data(),
                    corners.size(), indices.data(), indices.size());
    const int bad[3] = {0, 1, int(corners.size())};
    r.drawTriangles(engine::AffineTransform::identity(), nullptr, BlendFunc::alphaNonPremultiplied(), corners.data(),
                    corners.size(), bad, 3);
    r.endFrame();
    const Image frame = *r.captureFrame();
    EXPECT_TRUE(regionIs(frame, 0, 0, kSide, 240, kRed));
    EXPECT_TRUE(regionIs(frame, kSide, 0, 320, 480, kBlack));
    EXPECT_TRUE(regionIs(frame, 0, 240, kSide, 480, kBlack));
    EXPECT_EQ(r.drawCallsLastFrame(), 1u);
    EXPECT_TRUE(logContains("past their"));
}

}  // namespace
}  // namespace rendertest
