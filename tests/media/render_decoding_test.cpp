// Frames and pictures on their way: a frame that would draw a picture still decoding is held (the
// last one shows), held frames have a limit, ready pictures go up before their first draw and a
// file's let its pixels go, the scene that left takes its pictures, and the window is captured
// from the frame already drawn.

#include "render_support.h"

#include <memory>

#include "engine/assets/PictureLoader.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/director/ScreenCapture.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Sprite.h"

namespace rendertest {
namespace {

using engine::Color4B;
using engine::Director;
using engine::LayerColor;
using engine::Scene;
using engine::Sprite;
using engine::Texture;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

Scene* colourScene(Color4B c) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(c));
    return scene;
}

/// A file's texture whose picture is a job no worker will reach: it decodes only when taken.
Texture* textureDecodingUntilTaken(const engine::Image& picture, const std::string& name) {
    auto png = picture.encodePNG();
    auto job = std::make_shared<engine::PictureJob>(std::move(*png), picture.byteSize());
    return engine::createAutoreleasedWith<Texture>(
        [&](Texture& t) { return t.initDecoding(job, picture.width(), picture.height(), name); });
}

/// A scene whose one sprite covers the window with the texture.
Scene* pictureScene(Texture* texture) {
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(engine::Vec2{160, 240});
    s->setScale(320.0f / float(texture->pixelsWide()), 480.0f / float(texture->pixelsHigh()));
    scene->addChild(s);
    return scene;
}

// On SDL's renderers, which keep their frame between frames and upload ahead.
class DecodingFramesTest : public RenderBackendTest {
protected:
    void startRendering() {
        useView(320, 480);
        frame_ = &useRenderer(GetParam());
        renderer_ = &frame_->renderer();
        Director::instance().setRenderer(renderer_);
    }
    void frame() { engine::runFrame(Director::instance(), *renderer_, 1.0f / 60); }
    engine::Image shown() { return *frame_->captureFrame(); }
    engine::OffscreenFrame* frame_ = nullptr;
    engine::Renderer* renderer_ = nullptr;
};

// Holding a frame, on every renderer: each keeps its frame off screen.
class HeldFrameTest : public DecodingFramesTest {};

TEST_P(HeldFrameTest, AFrameThatWouldDrawAPictureStillDecodingIsHeldAWhile) {
    startRendering();
    ASSERT_TRUE(renderer_->canHoldFrame());
    Director::instance().runWithScene(colourScene(kRed));
    frame();
    EXPECT_TRUE(regionIs(shown(), 0, 0, 320, 480, kRed));

    Texture* late = textureDecodingUntilTaken(solidImage(16, 16, kBlue), "late.png");
    Director::instance().replaceScene(pictureScene(late));
    for (unsigned i = 0; i < Director::kMostHeldFrames; ++i) {
        frame();
        ASSERT_TRUE(Director::instance().isHoldingFrame()) << "frame " << i;
        ASSERT_TRUE(late->isDecoding());
    }
    EXPECT_TRUE(regionIs(shown(), 0, 0, 320, 480, kRed)) << "the last frame shows again, not a cleared one";
    // Held long enough: the next frame waits for the picture.
    frame();
    EXPECT_FALSE(Director::instance().isHoldingFrame());
    EXPECT_FALSE(late->isDecoding());
    EXPECT_TRUE(regionIs(shown(), 0, 0, 320, 480, kBlue));

    // A picture decoding that the frame does not draw holds nothing.
    engine::RefPtr<Texture> elsewhere = textureDecodingUntilTaken(solidImage(4, 4, kWhite), "elsewhere.png");
    frame();
    EXPECT_FALSE(Director::instance().isHoldingFrame());
    EXPECT_TRUE(elsewhere->isDecoding());
}

TEST_P(DecodingFramesTest, ReadyPicturesGoUpBeforeTheirFirstDrawAndAFilesLetsItsPixelsGo) {
    startRendering();
    Director::instance().runWithScene(colourScene(kRed));
    frame();
    engine::RefPtr<Texture> file = engine::TextureCache::instance().addImage("Brush.png");
    ASSERT_TRUE(file);
    const engine::Image pixels = file->image();  // decoded now; no node draws it yet
    engine::RefPtr<Texture> made = Texture::createWithImage(solidImage(8, 8, kBlue), "made");
    const uint64_t uploads = frame_->uploadCount();
    frame();
    EXPECT_EQ(frame_->uploadCount(), uploads + 2);
    EXPECT_TRUE(file->handleIsCurrent());
    EXPECT_FALSE(file->hasPixelsInMemory()) << "the renderer has them; the file has them too";
    EXPECT_TRUE(made->hasPixelsInMemory()) << "pixels made in memory are kept";
    // Its first draw uploads nothing more and shows the picture.
    Director::instance().replaceScene(pictureScene(made.get()));
    frame();
    EXPECT_EQ(frame_->uploadCount(), uploads + 2);
    EXPECT_TRUE(regionIs(shown(), 0, 0, 320, 480, kBlue));
    // Wanted again (another renderer, a lost surface), the file's pixels are read again.
    EXPECT_EQ(file->image().pixels(), pixels.pixels());
}

TEST_P(DecodingFramesTest, TheSceneThatLeftTakesItsPicturesWithIt) {
    startRendering();
    engine::TextureCache& cache = engine::TextureCache::instance();
    Texture* brush = cache.addImage("Brush.png");
    ASSERT_NE(brush, nullptr);
    Director::instance().runWithScene(pictureScene(brush));
    frame();
    Director::instance().replaceScene(colourScene(kRed));
    frame();
    EXPECT_EQ(cache.textureForKey("Brush.png"), nullptr) << "not kept until the next scene purges";
}

INSTANTIATE_TEST_SUITE_P(Backends, HeldFrameTest, allBackends(), BackendName());
INSTANTIATE_TEST_SUITE_P(Backends, DecodingFramesTest, ::testing::Values(Backend::OpenGL, Backend::Software),
                         BackendName());

class WindowCaptureTest : public RenderTest {};

// A scene of two halves with a stripe one frame pixel wide: the window one pixel a point.
Scene* halvesScene() {
    Scene* scene = Scene::create();
    LayerColor* left = LayerColor::create(kRed, 160, 480);
    LayerColor* right = LayerColor::create(kBlue, 160, 480);
    right->setPosition(engine::Vec2{160, 0});
    LayerColor* stripe = LayerColor::create(kWhite, 0.5f, 480);  // half a point: one pixel at scale 2
    stripe->setPosition(engine::Vec2{100, 0});
    scene->addChild(left);
    scene->addChild(right);
    scene->addChild(stripe);
    return scene;
}

TEST_F(WindowCaptureTest, TheWindowComesFromTheFrameDrawnAveragedToOnePixelAPoint) {
    useView(640, 960);
    engine::OffscreenFrame& offscreen = useRenderer(Backend::Software);
    Director::instance().setRenderer(&offscreen.renderer());
    Director::instance().runWithScene(halvesScene());
    engine::runFrame(Director::instance(), offscreen.renderer(), 1.0f / 60);

    // Inside the next frame, before anything is drawn: the frame already drawn is captured.
    offscreen.renderer().beginFrame(Color4B{0, 0, 0, 255});
    auto capture = engine::captureWindow(320, 480);
    offscreen.renderer().endFrame();
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->width(), 320);
    ASSERT_EQ(capture->height(), 480);
    EXPECT_TRUE(regionIs(*capture, 0, 0, 100, 480, kRed));
    EXPECT_TRUE(colorNear(atBottomLeft(*capture, 100, 240), Color4B{255, 128, 128, 255}, 1)) << "white over half";
    EXPECT_TRUE(regionIs(*capture, 101, 0, 160, 480, kRed));
    EXPECT_TRUE(regionIs(*capture, 160, 0, 320, 480, kBlue));
}

TEST_F(WindowCaptureTest, WhatTheNoBorderMappingCropsIsBlackAndWithoutAFrameTheSceneIsDrawn) {
    useView(768, 1024);  // scale 2.4: the window is 768 x 1152 pixels, 64 cut at the top and bottom
    engine::OffscreenFrame& offscreen = useRenderer(Backend::Software);
    Director::instance().setRenderer(&offscreen.renderer());
    Director::instance().runWithScene(colourScene(kBlue));
    engine::runFrame(Director::instance(), offscreen.renderer(), 1.0f / 60);
    auto capture = engine::captureWindow(320, 480);
    ASSERT_TRUE(capture);
    EXPECT_TRUE(regionIs(*capture, 0, 0, 320, 26, Color4B{0, 0, 0, 255}));
    EXPECT_TRUE(regionIs(*capture, 0, 28, 320, 452, kBlue));
    EXPECT_TRUE(regionIs(*capture, 0, 454, 320, 480, Color4B{0, 0, 0, 255}));

    // With no renderer (a run that draws no frames), the scene is drawn afresh at that size.
    Director::instance().setRenderer(nullptr);
    capture = engine::captureWindow(32, 48);
    ASSERT_TRUE(capture);
    EXPECT_TRUE(regionIs(*capture, 0, 0, 32, 48, kBlue));
}

}  // namespace
}  // namespace rendertest
