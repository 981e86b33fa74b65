// Headless runs that draw, through each back end: on demand or every frame, screenshots, a
// re-created surface (a new GL context for the GL ES 2 renderer), the fade transition as drawn,
// and the title screen's pictures from the asset pack; the back end asked for by environment, and
// the one chosen where there is no GPU.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "render_support.h"

#include <SDL2/SDL.h>

namespace rendertest {
namespace {

using engine::Color3B;
using engine::Color4B;
using engine::HeadlessDriver;
using engine::Image;
using engine::LayerColor;
using engine::Scene;
using engine::Sprite;
using engine::Vec2;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

/// An application whose launch runs the scene the test builds.
class SceneApp : public engine::Application {
public:
    // The builder is only stored here and runs at launch, inside the driver's start. Whatever a
    // test's lambda captures by reference must therefore live until start has returned, and
    // pointers it hands out are null before that.
    explicit SceneApp(std::function<Scene*()> build) : build_(std::move(build)) {}
    bool applicationDidFinishLaunching() override {
        auto& director = engine::Director::instance();
        director.setProjection(engine::Projection::TwoD);
        // Scenes are laid out in 320 x 480 units whatever the frame size. A 640 x 960 frame shows
        // a unit as 2 pixels and a 480 x 720 one as 1.5, and the pixel regions the tests expect
        // follow from that.
        director.openGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
        // The scene is built last, once the projection and the design size it depends on are set.
        director.runWithScene(build_());
        return true;
    }

private:
    std::function<Scene*()> build_;
};

// The layer is given no size and so fills the design area, which lets a test compare the whole
// frame with one colour.
Scene* colourScene(Color4B c) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(c));
    return scene;
}

class HeadlessDrawingTest : public RenderTest {
protected:
    void TearDown() override {
        // Runs even when a failed ASSERT has left the test body early, so no driver stays running
        // into the next test. It stops before the base fixture takes down its own part.
        driver_.stop();
        RenderTest::TearDown();
    }
    HeadlessDriver driver_;
};

/// The same with the driver drawing through the back end of the parameter.
class HeadlessBackendTest : public HeadlessDrawingTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        HeadlessDrawingTest::SetUp();
        // The choice is made before any test body calls start, so the driver's first drawing
        // already goes through the back end under test.
        driver_.setRendererBackend(GetParam());
    }
};

TEST_F(HeadlessDrawingTest, FramesAreNotDrawnUnlessAskedAndCapturesDrawOnDemand) {
    // A value inherited from the shell could turn drawing on and spoil the check of the default,
    // so it is cleared before start.
    unsetenv("SPLASHKIN_DRAW_FRAMES");
    SceneApp app([] { return colourScene(kRed); });
    ASSERT_TRUE(driver_.start(app, {640, 960}));
    EXPECT_FALSE(driver_.drawsEveryFrame());
    driver_.advance(0.1);
    EXPECT_EQ(driver_.director().renderer(), nullptr) << "no drawing by default";

    auto frame = driver_.captureFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width(), 640);
    EXPECT_EQ(frame->height(), 960);
    EXPECT_TRUE(regionIs(*frame, 0, 0, 640, 960, kRed));
    EXPECT_EQ(driver_.director().renderer(), nullptr) << "a capture does not turn drawing on";
}

TEST_P(HeadlessBackendTest, DrawingEveryFrameShowsEachFrame) {
    LayerColor* layer = nullptr;
    // start runs this lambda, which fills in layer; the pointer may be used only after the
    // assertion on start has passed.
    SceneApp app([&layer] {
        Scene* scene = Scene::create();
        layer = LayerColor::create(kRed);
        scene->addChild(layer);
        return scene;
    });
    ASSERT_TRUE(driver_.start(app, {320, 480}));
    driver_.setDrawEveryFrame(true);
    driver_.frame();
    ASSERT_NE(driver_.offscreenRenderer(), nullptr);
    EXPECT_EQ(driver_.director().renderer(), &driver_.offscreenRenderer()->renderer());
    // Reads the picture back from the renderer itself instead of through the driver's
    // captureFrame, which can draw on demand. Only this way does the check show that the loop drew
    // the frame.
    EXPECT_TRUE(regionIs(*driver_.offscreenRenderer()->captureFrame(), 0, 0, 320, 480, kRed));

    layer->setColor(Color3B{0, 0, 255});
    driver_.frame();
    EXPECT_TRUE(regionIs(*driver_.offscreenRenderer()->captureFrame(), 0, 0, 320, 480, kBlue))
        << "the frame drawn by the loop shows the change";

    // A further frame is run before looking, and by then the director must have let go of the
    // renderer.
    driver_.setDrawEveryFrame(false);
    driver_.frame();
    EXPECT_EQ(driver_.director().renderer(), nullptr);
}

TEST_P(HeadlessBackendTest, ScreenshotIsAnOpaquePngOfTheFrame) {
    SceneApp app([] {
        Scene* scene = colourScene(kBlue);
        // 32 x 48 units at 1.5 pixels each make the 48 x 72 pixel corner checked below. The layer
        // stays at the origin, so that corner is the bottom left one.
        LayerColor* corner = LayerColor::create(kRed, 32, 48);
        scene->addChild(corner);
        return scene;
    });
    ASSERT_TRUE(driver_.start(app, {480, 720}));
    const std::string path = writable_ + "/shot.png";
    ASSERT_TRUE(driver_.saveScreenshot(path));
    auto bytes = engine::FileUtils::readFile(path);
    ASSERT_TRUE(bytes.has_value());
    // Guards the index 25 read next; a shorter file ends the test here instead of being read past
    // its end.
    ASSERT_GT(bytes->size(), 25u);
    // The colour type of a PNG lies at offset 25: 8 bytes of signature, 8 of chunk length and
    // type, 8 of width and height, then 1 of bit depth.
    EXPECT_EQ((*bytes)[25], 2) << "RGB, no alpha";
    auto image = Image::decode(bytes->data(), bytes->size());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 480);
    EXPECT_EQ(image->height(), 720);
    EXPECT_TRUE(regionIs(*image, 0, 0, 48, 72, kRed));
    // The four numbers are edges, not a size: from x = 48 to 480 and from y = 0 to 720.
    EXPECT_TRUE(regionIs(*image, 48, 0, 480, 720, kBlue));

    // The directory does not exist, so the write fails; that must come back as false with a log
    // line.
    EXPECT_FALSE(driver_.saveScreenshot(writable_ + "/no/such/dir/shot.png"));
    EXPECT_TRUE(logContains("cannot write the screenshot"));
}

TEST_F(HeadlessDrawingTest, CaptureWithoutRunningSceneIsRefused) {
    // Nothing has been started yet, so there is no scene to draw.
    EXPECT_FALSE(driver_.captureFrame().has_value());
    SceneApp app([] { return colourScene(kRed); });
    ASSERT_TRUE(driver_.start(app));
    driver_.director().end();
    // A frame is run after end() before the second attempt, which must then find no running scene.
    driver_.frame();
    EXPECT_FALSE(driver_.captureFrame().has_value());
    EXPECT_TRUE(logContains("no running scene"));
}

TEST_P(HeadlessBackendTest, RecreatedSurfaceUploadsTexturesAgain) {
    SceneApp app([] {
        Scene* scene = Scene::create();
        Sprite* s = Sprite::createWithTexture(engine::Texture::createWithImage(solidImage(16, 16, kRed)));
        // Centred on (8, 8), the 16 x 16 sprite covers 0 to 16 both ways, and at this frame size a
        // unit is one pixel.
        s->setPosition(Vec2{8, 8});
        scene->addChild(s);
        return scene;
    });
    ASSERT_TRUE(driver_.start(app, {320, 480}));
    driver_.setDrawEveryFrame(true);
    driver_.advance(0.1);
    // The reference is kept across recreateSurface, so the test relies on the same object living
    // on and its upload count carrying over from 1 to 2 instead of starting again.
    engine::OffscreenFrame& offscreen = *driver_.offscreenRenderer();
    // One texture counts once however many frames have drawn it.
    EXPECT_EQ(offscreen.uploadCount(), 1u);
    driver_.recreateSurface();
    driver_.frame();
    EXPECT_EQ(offscreen.uploadCount(), 2u);
    EXPECT_TRUE(regionIs(*driver_.captureFrame(), 0, 0, 16, 16, kRed));
}

TEST_P(HeadlessBackendTest, CapturesFollowTheFrameSize) {
    SceneApp app([] {
        Scene* scene = colourScene(kBlue);
        scene->addChild(LayerColor::create(kRed, 160, 480));  // the left half
        return scene;
    });
    ASSERT_TRUE(driver_.start(app, {320, 480}));
    EXPECT_EQ(driver_.captureFrame()->width(), 320);
    // The size changes while the scene runs, without a restart; the next capture has to take the
    // new size.
    driver_.view()->setFrameSize(engine::Size{768, 1024});
    auto frame = driver_.captureFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width(), 768);
    EXPECT_EQ(frame->height(), 1024);
    // The layer's edge falls at 160 of 320 units, which is pixel 384 of 768. The regions stop at
    // 383 and resume at 385, leaving out the pixels beside the edge, where the colours may mix.
    EXPECT_TRUE(regionIs(*frame, 0, 0, 383, 1024, kRed));
    EXPECT_TRUE(regionIs(*frame, 385, 0, 768, 1024, kBlue));

    // Over the picture limits a capture is refused before its memory is taken; at them it is made.
    driver_.view()->setFrameSize(engine::Size{4097, 16});
    // Emptied so that the message looked for below can only come from the refusals that follow.
    logs_.clear();
    EXPECT_FALSE(driver_.captureFrame().has_value());
    EXPECT_TRUE(logContains("4097 x 16 pixels is larger than 4096 on a side"));
    EXPECT_FALSE(driver_.saveScreenshot(testing::TempDir() + "too-wide.png"));
    // 4096 itself is still allowed: the limit is inclusive, and one pixel more was refused above.
    driver_.view()->setFrameSize(engine::Size{4096, 16});
    ASSERT_TRUE(driver_.captureFrame().has_value());
    EXPECT_EQ(driver_.captureFrame()->width(), 4096);
}

TEST_F(HeadlessDrawingTest, TheRendererCanBeAskedForByEnvironment) {
    struct Case {
        const char* name;
        Backend backend;
    };
    // A name of no renderer leaves the choice to the run: software where there is no GPU.
    const Backend automatic = engine::glWouldBeSoftwareRasterizer() ? Backend::Software : Backend::OpenGL;
    for (const Case c : {Case{"software", Backend::Software}, Case{"gles2", Backend::Gles2},
                         Case{"opengl", Backend::OpenGL}, Case{"vulkan", automatic}}) {
        SCOPED_TRACE(c.name);
        setenv("SPLASHKIN_RENDERER", c.name, 1);
        SceneApp app([] { return colourScene(kRed); });
        // The result is kept and asserted only after the variable is unset; an ASSERT here would
        // leave the test with it still set for later ones.
        const bool started = driver_.start(app, {320, 480});
        auto frame = driver_.captureFrame();
        unsetenv("SPLASHKIN_RENDERER");
        ASSERT_TRUE(started);
        ASSERT_NE(driver_.offscreenRenderer(), nullptr);
        EXPECT_EQ(driver_.offscreenRenderer()->backend(), c.backend);
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(regionIs(*frame, 0, 0, 320, 480, kRed));
        // Each case needs a fresh start to choose its renderer again, and the driver must be done
        // with app before it goes out of scope at the end of the pass.
        driver_.stop();
    }
    EXPECT_TRUE(logContains("$SPLASHKIN_RENDERER=\"vulkan\" names no renderer"));
}

// Where OpenGL would be Mesa's software rasteriser, a headless run draws with SDL's software
// renderer by itself (it costs half the CPU and memory); OpenGL asked for by name is still had.
TEST_F(HeadlessDrawingTest, WithoutAGpuTheSoftwareRendererIsChosenUnlessOpenGLIsAskedFor) {
    // An empty optional means the variable was not set, which differs from set to an empty string,
    // so restoring can tell unsetenv from setenv.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"LIBGL_ALWAYS_SOFTWARE", {}}, {"SDL_VIDEODRIVER", {}}, {"SPLASHKIN_RENDERER", {}}};
    // The value is copied into a string because the pointer from getenv may not outlive the setenv
    // and unsetenv calls below.
    for (Saved& e : saved)
        if (const char* v = std::getenv(e.name)) e.value = v;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // as on a machine with no GPU, whatever this one has
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SPLASHKIN_RENDERER");
    EXPECT_TRUE(engine::glWouldBeSoftwareRasterizer());
    logs_.clear();
    auto chosen = engine::OffscreenRenderer::create(64, 64);
    auto asked = engine::OffscreenRenderer::create(64, 64, Backend::OpenGL);
    // The environment is put back before the first ASSERT, so a failure cannot pass the forced
    // settings on to later tests.
    for (const Saved& e : saved) {
        if (e.value) setenv(e.name, e.value->c_str(), 1);
        else unsetenv(e.name);
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->backend(), Backend::Software);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->backend(), Backend::OpenGL);
    EXPECT_EQ(asked->driverName(), "opengl");
    // Only presence is checked, so a number set from outside passes as well as one set while the
    // renderers were made.
    EXPECT_NE(std::getenv("LP_NUM_THREADS"), nullptr) << "the rasteriser's threads are capped when nothing says";
}

// Where no GL context can be made (here: a video driver without GL), drawing falls back to
// SDL's software renderer and says so once.
TEST_F(HeadlessDrawingTest, WithoutOpenGLDrawingFallsBackToSoftwareAndSaysSoOnce) {
    // SDL picks its video driver when the subsystem starts; setting the variable after that would
    // change nothing, and the test would not exercise the fallback.
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "the video driver of this process is already chosen";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // All three are created while the dummy driver is in force, and their results are checked only
    // after the environment is restored.
    auto first = engine::OffscreenRenderer::create(64, 64);
    auto second = engine::OffscreenRenderer::create(64, 64);
    auto gl = engine::OffscreenRenderer::create(64, 64, Backend::OpenGL);
    unsetenv("SDL_VIDEODRIVER");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the dummy driver loaded no GL; later tests may have it
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->backend(), Backend::Software);
    EXPECT_EQ(second->backend(), Backend::Software);
    EXPECT_EQ(gl, nullptr) << "OpenGL asked for by name does not fall back";
    // Both first and second fell back, so a count of 1 shows that the second did so silently.
    int told = 0;
    for (const auto& line : logs_)
        if (line.find("using SDL's software renderer") != std::string::npos) ++told;
    EXPECT_EQ(told, 1);
}

// The fade: the old scene under a colour growing opaque, then the new one as it clears.
TEST_P(HeadlessBackendTest, FadeTransitionDrawsOldSceneThenNewThroughTheColour) {
    SceneApp app([] { return colourScene(Color4B{200, 0, 0, 255}); });
    ASSERT_TRUE(driver_.start(app, {320, 480}));
    driver_.setDrawEveryFrame(true);
    driver_.frame();
    const Color3B fade{255, 255, 255};
    driver_.director().replaceScene(engine::TransitionFade::create(0.5f, colourScene(Color4B{0, 0, 200, 255}), fade));

    bool sawOld = false, sawNew = false, sawFull = false;
    // The bound keeps a fade that never finishes from hanging the test; the check after the loop
    // then fails because a transition is still running.
    for (int i = 0; i < 40; ++i) {
        driver_.frame();
        const Image frame = *driver_.offscreenRenderer()->captureFrame();
        const Color4B centre = atBottomLeft(frame, 160, 240);
        // Gives null once no transition runs, since a dynamic_cast of null is null. That frame
        // must show the new scene's plain colour, and the loop ends.
        auto* t = dynamic_cast<engine::TransitionFade*>(driver_.director().runningTransition());
        if (!t) {
            EXPECT_TRUE(colorNear(centre, Color4B{0, 0, 200, 255})) << "after the fade, frame " << i;
            break;
        }
        const int a = t->fadeOpacity();
        // The scenes change places at half the progress: red 200 lies underneath before it, blue
        // 200 from then on.
        const bool oldShows = t->progress() < 0.5f;
        const int r = oldShows ? 200 : 0, b = oldShows ? 0 : 200;
        // Blends the white fade over the scene with opacity a, and the added 127 rounds to
        // nearest. With the old scene and a = 128, red is (200 * 127 + 255 * 128 + 127) / 255 =
        // 228, while green and blue are 128.
        const Color4B expected{uint8_t((r * (255 - a) + 255 * a + 127) / 255), uint8_t((255 * a + 127) / 255),
                               uint8_t((b * (255 - a) + 255 * a + 127) / 255), 255};
        // The tolerance of 2 leaves room for back ends that round the blend differently.
        EXPECT_TRUE(colorNear(centre, expected, 2)) << "frame " << i << ", progress " << t->progress();
        EXPECT_TRUE(regionIs(frame, 0, 0, 320, 480, centre, 1)) << "the colour covers the whole frame";
        // Counts only frames where the fade is partly opaque. Near 255 both scenes look white, and
        // such a frame would not tell which one lies underneath.
        if (oldShows && a > 40 && a < 215) sawOld = true;
        if (!oldShows && a > 40 && a < 215) sawNew = true;
        if (a == 255) sawFull = true;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    EXPECT_TRUE(sawFull);
    EXPECT_EQ(driver_.director().runningTransition(), nullptr);
}

// The title screen's pictures from the asset pack, laid out for the 768 x 1024 canvas: the
// full-canvas background fills the frame and the sheet frames show over it. The picture is kept
// in $SPLASHKIN_RENDER_OUT when that is set, for a look.
TEST_P(HeadlessBackendTest, AssetPackPicturesDrawOverTheWholeFrame) {
    struct Placed {
        const char* frame;
        float x, y;
    };
    // The order is the drawing order: the sprites are added one after another to the same scene,
    // later ones over earlier ones. Positions are in canvas units and are scaled when placed.
    static const Placed kPlaced[] = {
        {"MainScreen_Bubble_Bg.png", 384, 512}, {"MainScreen_Title.png", 291, 385 + 200},
        {"MainScreen_Char1_Anim_1.png", 631, 604}, {"MainScreen_Bath.png", 431, 374},
        {"BtnPlay.png", 340, 422}, {"MainScreen_Radio.png", 384, 251}, {"MainScreen_Strike.png", 291, 735},
    };
    Sprite* character = nullptr;
    SceneApp app([&character] {
        // The canvas is squeezed by different amounts across and down, about 0.417 and 0.469, to
        // fill the 320 x 480 design exactly. Its middle (384, 512) lands on (160, 240).
        const float sx = 320.0f / 768, sy = 480.0f / 1024;
        Scene* scene = Scene::create();
        Sprite* bg = Sprite::create("MainScreen_Bg.png");
        // A missing picture or sheet gives back an unfinished scene and leaves character null, so
        // the failure is reported by the assertion after start and not by a crash in here.
        if (!bg) return scene;
        bg->setPosition(Vec2{384 * sx, 512 * sy});
        bg->setScale(sx, sy);
        scene->addChild(bg);
        if (!engine::SpriteFrameCache::instance().addSpriteFramesWithFile("MainScreen.plist")) return scene;
        for (const Placed& p : kPlaced) {
            Sprite* s = Sprite::createWithSpriteFrameName(p.frame);
            if (!s) continue;
            s->setPosition(Vec2{p.x * sx, p.y * sy});
            s->setScale(sx, sy);
            scene->addChild(s);
            if (std::string(p.frame) == "MainScreen_Char1_Anim_1.png") character = s;
        }
        if (character) character->setFlipX(true);
        return scene;
    });
    ASSERT_TRUE(driver_.start(app, {640, 960}));
    ASSERT_NE(character, nullptr) << "the sheet did not load";
    auto frame = driver_.captureFrame();
    ASSERT_TRUE(frame.has_value());
    if (const char* out = std::getenv("SPLASHKIN_RENDER_OUT")) frame->savePNG(std::string(out) + "/title-pictures.png", false);

    // The four corners and the middle of the 640 x 960 frame; a background placed or scaled
    // wrongly would leave at least one of them black.
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 959}, {639, 959}, {320, 480}}) {
        const Color4B c = frame->pixelAt(x, y);
        EXPECT_GT(c.r + c.g + c.b, 30) << "the background leaves black at (" << x << ", " << y << ")";
    }
    // The character shows over the background: hiding it changes the pixels under it.
    const engine::Rect box = character->boundingBox();
    // A unit is 2 pixels here. Scene y grows upwards but picture rows count from the top, hence
    // the subtraction from 959. A box centred on (262.9, 283.1) gives column 525 and row 959 - 566
    // = 393.
    const int cx = int(box.midX() * 2), cy = 959 - int(box.midY() * 2);
    character->setVisible(false);
    // The scene has no actions and no frame is advanced in between, so hiding the character is the
    // only difference between the two pictures.
    auto without = driver_.captureFrame();
    int changed = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx)
            if (frame->pixelAt(cx + dx, cy + dy) != without->pixelAt(cx + dx, cy + dy)) ++changed;
    // The square holds 41 x 41 = 1681 pixels, so roughly a quarter of them must differ.
    EXPECT_GT(changed, 400);
}

// Runs the TEST_P cases once for each back end; the TEST_F ones above choose their renderer
// themselves or leave it to the run, and are not repeated.
INSTANTIATE_TEST_SUITE_P(Backends, HeadlessBackendTest, allBackends(), BackendName());

}  // namespace
}  // namespace rendertest
