// Render textures on every back end's render targets (software canvases for the SDL ones,
// framebuffer objects for the GL ES 2 one): drawing into them, clearing, their sprite in a frame,
// their picture upright, PNG files with and without alpha, a lost context, and a capture of the
// whole screen.

#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/director/ScreenCapture.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "render_support.h"

namespace rendertest {
namespace {

using engine::Color4B;
using engine::Image;
using engine::LayerColor;
using engine::RenderTexture;
using engine::Scene;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

// regionIs leaves alpha out, so against this colour it would accept opaque black as well. That is
// why the tests read the alpha of single pixels beside it.
constexpr Color4B kClear{0, 0, 0, 0};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

// x and y are the bottom left corner of the square, while a sprite is positioned by its centre,
// hence the added halves. A 10 x 10 square at (15, 25) gets position (20, 30) and covers x 15 to
// 25 and y 25 to 35.
Sprite* solidSprite(int w, int h, Color4B c, float x, float y) {
    Sprite* s = Sprite::createWithTexture(Texture::createWithImage(solidImage(w, h, c)));
    s->setPosition(Vec2{x + w / 2.0f, y + h / 2.0f});
    return s;
}

/// The colour type byte of a PNG file's header: 6 RGBA, 2 RGB.
int pngColourType(const std::vector<uint8_t>& png) { return png.size() > 25 ? png[25] : -1; }

/// Render targets come from the back end of the parameter (its renderer made at the start).
class RenderTextureTest : public RenderBackendTest {
protected:
    void SetUp() override {
        RenderBackendTest::SetUp();
        useRenderer(GetParam());
    }
};

TEST_P(RenderTextureTest, StartsTransparentAndKeepsWhatIsDrawnUntilCleared) {
    RenderTexture* rt = RenderTexture::create(320, 480);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->contentSize(), engine::Size(320, 480));
    Image empty = *rt->image();
    EXPECT_TRUE(regionIs(empty, 0, 0, 320, 480, kClear));
    EXPECT_EQ(empty.pixelAt(0, 0).a, 0);

    // Two begin/end pairs: the second adds to the first, as brush strokes do.
    rt->begin();
    rt->visitNode(solidSprite(10, 10, kRed, 15, 25));
    rt->end();
    rt->begin();
    rt->visitNode(solidSprite(10, 10, kBlue, 100, 200));
    rt->end();
    Image picture = *rt->image();
    EXPECT_TRUE(regionIs(picture, 15, 25, 25, 35, kRed));
    EXPECT_TRUE(colorNear(atBottomLeft(picture, 15, 25), kRed));  // alpha is kept
    EXPECT_TRUE(regionIs(picture, 100, 200, 110, 210, kBlue));
    EXPECT_EQ(atBottomLeft(picture, 14, 25).a, 0);
    EXPECT_EQ(atBottomLeft(picture, 50, 50).a, 0);

    rt->clear(kClear);
    picture = *rt->image();
    EXPECT_EQ(atBottomLeft(picture, 20, 30).a, 0) << "clearing to transparent erases everything";

    rt->beginWithClear(Color4B{0, 255, 0, 255});
    rt->visitNode(solidSprite(10, 10, kRed, 0, 0));
    rt->end();
    picture = *rt->image();
    EXPECT_TRUE(regionIs(picture, 0, 0, 10, 10, kRed));
    EXPECT_TRUE(regionIs(picture, 10, 0, 320, 480, Color4B{0, 255, 0, 255}));
}

// A node is placed by its own transform only: its parent's does not apply.
TEST_P(RenderTextureTest, NodesArePlacedByTheirOwnTransform) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    engine::Node* parent = engine::Node::create();
    parent->setPosition(Vec2{30, 30});
    parent->setScale(3);
    Sprite* child = solidSprite(4, 4, kRed, 2, 2);
    parent->addChild(child);
    rt->begin();
    rt->visitNode(child);
    rt->end();
    EXPECT_TRUE(regionIs(*rt->image(), 2, 2, 6, 6, kRed));
    EXPECT_EQ(atBottomLeft(*rt->image(), 40, 40).a, 0);
}

TEST_P(RenderTextureTest, ImageUprightHasTheTopRowFirstAndOtherwiseTheBottomRow) {
    RenderTexture* rt = RenderTexture::create(8, 4);
    rt->begin();
    rt->visitNode(solidSprite(8, 1, kRed, 0, 3));  // the top row in window points
    rt->end();
    const Image upright = *rt->image(true);
    const Image asRead = *rt->image(false);
    ASSERT_EQ(upright.width(), 8);
    ASSERT_EQ(upright.height(), 4);
    EXPECT_TRUE(colorNear(upright.pixelAt(3, 0), kRed));
    EXPECT_EQ(upright.pixelAt(3, 3).a, 0);
    EXPECT_TRUE(colorNear(asRead.pixelAt(3, 3), kRed));
    EXPECT_EQ(asRead.pixelAt(3, 0).a, 0);
}

// Half-transparent drawing is stored premultiplied, shown blended once by the sprite, and read
// back in straight alpha.
TEST_P(RenderTextureTest, HalfTransparentDrawingShowsAndReadsBackRight) {
    useView(320, 480);
    useRenderer(GetParam());
    RenderTexture* rt = RenderTexture::create(20, 20);
    Sprite* s = solidSprite(10, 10, kWhite, 0, 0);
    s->setOpacity(128);
    rt->begin();
    rt->visitNode(s);
    rt->end();
    EXPECT_TRUE(colorNear(atBottomLeft(*rt->image(), 5, 5), Color4B{255, 255, 255, 128}, 2));
    EXPECT_TRUE(rt->texture()->hasPremultipliedAlpha());
    EXPECT_TRUE(colorNear(rt->texture()->image().pixelAt(5, 15), Color4B{128, 128, 128, 128}, 1));

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBlue));
    rt->setPosition(Vec2{10, 10});  // centred there: covers (0, 0) to (20, 20)
    scene->addChild(rt);
    const Image frame = draw(scene);
    // White at half over blue: 128 + 0, 128 + 0, 128 + 255 * 127 / 255.
    EXPECT_TRUE(regionIs(frame, 0, 0, 10, 10, Color4B{128, 128, 255, 255}, 2));
    EXPECT_TRUE(regionIs(frame, 10, 0, 20, 20, kBlue));
}

// A picture on the GPU goes with a lost context; what was drawn before stays, and drawing goes
// on over it.
TEST_P(RenderTextureTest, KeepsItsPictureWhenTheSurfaceIsMadeAgain) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(Color4B{0, 128, 0, 255});
    rt->visitNode(solidSprite(10, 10, kRed, 5, 5));
    rt->end();
    ASSERT_TRUE(offscreen_->recreateSurface());
    rt->begin();
    rt->visitNode(solidSprite(10, 10, kBlue, 40, 40));
    rt->end();
    const Image picture = *rt->image();
    EXPECT_TRUE(regionIs(picture, 5, 5, 15, 15, kRed));
    EXPECT_TRUE(regionIs(picture, 40, 40, 50, 50, kBlue));
    EXPECT_TRUE(regionIs(picture, 20, 20, 35, 35, Color4B{0, 128, 0, 255}));

    // Shown in a frame (two pixels a point) too: its sprite's picture goes to the new context.
    Scene* scene = Scene::create();
    rt->setPosition(Vec2{32, 32});
    scene->addChild(rt);
    EXPECT_TRUE(regionIs(draw(scene), 82, 82, 98, 98, kBlue));
}

TEST_P(RenderTextureTest, RenderTextureOfTheWindowCoversTheScreenInTheFrame) {
    useView(640, 960);
    useRenderer(GetParam());
    RenderTexture* rt = RenderTexture::create(320, 480);
    rt->setPosition(Vec2{160, 240});
    rt->beginWithClear(Color4B{0, 128, 0, 255});
    rt->visitNode(solidSprite(40, 40, kRed, 0, 0));
    rt->end();
    Scene* scene = Scene::create();
    scene->addChild(rt);
    const Image frame = draw(scene);
    EXPECT_TRUE(regionIs(frame, 0, 0, 78, 78, kRed));
    EXPECT_TRUE(regionIs(frame, 82, 82, 640, 960, Color4B{0, 128, 0, 255}));
}

TEST_P(RenderTextureTest, SavedPngReadsBackWithTheRightSizeAndChannels) {
    RenderTexture* rt = RenderTexture::create(32, 24);
    Sprite* half = solidSprite(8, 8, Color4B{200, 100, 0, 255}, 0, 0);
    half->setOpacity(102);  // 0.4
    rt->begin();
    rt->visitNode(solidSprite(8, 8, kRed, 16, 16));
    rt->visitNode(half);
    rt->end();

    struct Case {
        const char* file;
        bool withAlpha;
        int colourType;
        Color4B opaque, translucent, empty;
    };
    const Case cases[] = {
        // With alpha: straight colours and their coverage.
        {"with-alpha.png", true, 6, kRed, {200, 100, 0, 102}, {0, 0, 0, 0}},
        // Without: what the picture shows over black, opaque.
        {"without-alpha.png", false, 2, kRed, {80, 40, 0, 255}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(rt->saveToFile(c.file, c.withAlpha));
        const std::string path = writable_ + "/" + c.file;
        auto bytes = engine::FileUtils::readFile(path);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(pngColourType(*bytes), c.colourType);
        auto image = Image::decode(bytes->data(), bytes->size());
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), 32);
        EXPECT_EQ(image->height(), 24);
        EXPECT_TRUE(colorNear(atBottomLeft(*image, 20, 20), c.opaque));
        EXPECT_TRUE(colorNear(atBottomLeft(*image, 3, 3), c.translucent, 2));
        EXPECT_TRUE(colorNear(atBottomLeft(*image, 30, 2), c.empty));
    }
}

TEST_P(RenderTextureTest, SavingOutsideTheWritableDirectoryIsRefused) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    for (const char* name : {"../escape.png", "/tmp/render-test-escape.png", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(rt->saveToFile(name, true));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(writable_).parent_path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/render-test-escape.png"));
    EXPECT_TRUE(logContains("not a file of the writable directory"));
}

TEST_P(RenderTextureTest, MisuseIsLoggedAndChangesNothing) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(4097, 16), nullptr);  // over the picture limits

    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->visitNode(solidSprite(4, 4, kRed, 0, 0));
    EXPECT_TRUE(logContains("outside begin and end"));
    rt->end();
    EXPECT_TRUE(logContains("end without begin"));
    EXPECT_EQ(rt->drawingRenderer(), nullptr);
    EXPECT_EQ(atBottomLeft(*rt->image(), 1, 1).a, 0);

    // Drawing a tree that holds the render texture into it would read and write one picture.
    engine::Node* holder = engine::Node::create();
    holder->addChild(rt);
    rt->begin();
    rt->visitNode(holder);
    rt->visitNode(nullptr);
    rt->end();
    EXPECT_TRUE(logContains("cannot be drawn into itself"));
}

// The capture of the whole screen: the running scene at the frame size, without a renderer
// (game tests) and from the renderer's last frame with one.
TEST_P(RenderTextureTest, CaptureScreenShowsTheRunningSceneAtFrameSize) {
    useView(640, 960);
    EXPECT_FALSE(engine::captureScreen().has_value()) << "no scene, no capture";
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBlue));
    scene->addChild(solidSprite(10, 10, kRed, 0, 0));
    engine::Director::instance().runWithScene(scene);

    auto capture = engine::captureScreen();
    ASSERT_TRUE(capture.has_value());
    EXPECT_EQ(capture->width(), 640);
    EXPECT_EQ(capture->height(), 960);
    EXPECT_TRUE(regionIs(*capture, 0, 0, 20, 20, kRed));
    EXPECT_TRUE(regionIs(*capture, 20, 0, 640, 960, kBlue));

    auto& offscreen = useRenderer(GetParam());
    engine::Director::instance().setRenderer(&offscreen.renderer());
    engine::runFrame(engine::Director::instance(), offscreen.renderer(), 1.0f / 60);
    capture = engine::captureScreen();
    ASSERT_TRUE(capture.has_value());
    EXPECT_TRUE(regionIs(*capture, 0, 0, 20, 20, kRed));
    EXPECT_TRUE(regionIs(*capture, 20, 0, 640, 960, kBlue));
    engine::Director::instance().setRenderer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderTextureTest, allBackends(), BackendName());

}  // namespace
}  // namespace rendertest
