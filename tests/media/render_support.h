#pragma once
// What the drawing tests share: a fresh engine with a view, every offscreen back end, pictures
// made in code and pixel comparisons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTest.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"
#include "engine/input/View.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Renderer.h"
#include "engine/platform/headless/OffscreenFrame.h"
#include "engine/platform/sdl/OffscreenCanvas.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"

namespace rendertest {

using Backend = engine::OffscreenBackend;

inline const char* backendName(Backend b) {
    return b == Backend::OpenGL ? "OpenGL" : b == Backend::Gles2 ? "Gles2" : "Software";
}

struct BackendName {
    std::string operator()(const ::testing::TestParamInfo<Backend>& info) const { return backendName(info.param); }
};

/// Every back end the drawing tests run on: SDL's OpenGL and software renderers and the GL ES 2
/// renderer (in an EGL context with no display).
inline auto allBackends() { return ::testing::Values(Backend::OpenGL, Backend::Software, Backend::Gles2); }

/// A picture made in code: every pixel from a function of (x, y), origin top left.
template <class F>
engine::Image makeImage(int w, int h, F pixel) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Color4B c = pixel(x, y);
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return engine::Image(w, h, std::move(rgba));
}

inline engine::Image solidImage(int w, int h, engine::Color4B c) {
    return makeImage(w, h, [c](int, int) { return c; });
}

/// An opaque picture whose every texel differs from its neighbours.
inline engine::Color4B patternTexel(int x, int y) {
    return engine::Color4B{uint8_t(40 + x * 13), uint8_t(30 + y * 17), uint8_t((x * 7 + y * 11) % 256), 255};
}

/// The colour at frame pixel (x, y) counted from the bottom left, as window points are.
inline engine::Color4B atBottomLeft(const engine::Image& img, int x, int y) {
    return img.pixelAt(x, img.height() - 1 - y);
}

inline std::string str(engine::Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

/// Colour channels within tol of each other (alpha too when withAlpha).
inline ::testing::AssertionResult colorNear(engine::Color4B actual, engine::Color4B expected, int tol = 0,
                                            bool withAlpha = true) {
    auto off = [tol](int a, int b) { return std::abs(a - b) > tol; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        (withAlpha && off(actual.a, expected.a)))
        return ::testing::AssertionFailure() << "colour " << str(actual) << ", expected " << str(expected)
                                             << " within " << tol;
    return ::testing::AssertionSuccess();
}

/// Every pixel of the rectangle [x0, x1) x [y0, y1) (bottom-left coordinates) has the colour.
inline ::testing::AssertionResult regionIs(const engine::Image& img, int x0, int y0, int x1, int y1,
                                           engine::Color4B expected, int tol = 0) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto r = colorNear(atBottomLeft(img, x, y), expected, tol, false);
            if (!r) return r << " at (" << x << ", " << y << ") from the bottom left";
        }
    return ::testing::AssertionSuccess();
}

/// A fresh engine for each test (see EngineTest: director and caches reset, the log collected,
/// no engine object left alive at the end), and a view of the frame size with the 320 x 480
/// design area under the no-border policy, the asset pack and a writable directory of its own.
class RenderTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // Drawing must never need a display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        EngineTest::SetUp();
        // Text and render targets are drawn by the back ends a platform installs at start-up.
        engine::FreeTypeTextRasterizer::installForNodes();
        engine::OffscreenCanvas::installForNodes();
        engine::FileUtils::instance().setAssetDirectory(SPLASHKIN_DEFAULT_ASSET_DIR);
        char pattern[] = "/tmp/render-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        writable_ = pattern;
        previousWritable_ = engine::FileUtils::instance().writableDirectory();
        engine::FileUtils::instance().setWritablePath(writable_);
    }

    void TearDown() override {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        offscreen_.reset();
        if (view_ && engine::Director::instance().openGLView() == view_.get())
            engine::Director::instance().setOpenGLView(nullptr);
        view_.reset();
        engine::FileUtils::instance().setWritablePath(previousWritable_);
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
        EngineTest::TearDown();
    }

    /// The view of that frame size, showing the design area with no borders.
    engine::View& useView(int w, int h) {
        view_ = std::make_unique<engine::View>(engine::Size(float(w), float(h)));
        view_->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
        engine::Director::instance().setOpenGLView(view_.get());
        return *view_;
    }

    /// The offscreen renderer of the back end at the view's frame size; render targets (render
    /// textures, captures) are that back end's from now on.
    engine::OffscreenFrame& useRenderer(Backend backend) {
        if (!view_) useView(640, 960);
        const engine::Size f = view_->frameSize();
        offscreen_.reset();  // the one before goes first, with its render targets
        offscreen_ = engine::createOffscreenFrame(int(f.width), int(f.height), backend);
        if (!offscreen_) {
            ADD_FAILURE() << "no " << backendName(backend) << " offscreen renderer";
            std::abort();  // every caller draws with it
        }
        offscreen_->installRenderTargets();
        return *offscreen_;
    }

    /// One frame of the scene (cleared to black) read back.
    engine::Image draw(engine::Node* root) {
        offscreen_->makeCurrent();
        engine::Renderer& r = offscreen_->renderer();
        r.beginFrame(engine::Color4B{0, 0, 0, 255});
        root->visit(r, engine::AffineTransform::identity());
        r.endFrame();
        auto frame = r.captureFrame();
        if (!frame) {
            ADD_FAILURE() << "the frame cannot be read back";
            return {};
        }
        return std::move(*frame);
    }

    std::string writable_;
    std::unique_ptr<engine::View> view_;
    std::unique_ptr<engine::OffscreenFrame> offscreen_;

private:
    std::string previousWritable_;
};

/// The same, once per back end.
class RenderBackendTest : public RenderTest, public ::testing::WithParamInterface<Backend> {};

}  // namespace rendertest
