// Drawing one frame headless at 640 x 960: 200 rotated sprites, 2 particle systems and a label,
// on the OpenGL path (Mesa's software rasteriser here) and on SDL's software renderer.

#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/sdl/OffscreenCanvas.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"

namespace {

using engine::Color4B;
using engine::Image;
using engine::Texture;
using engine::Vec2;

/// A round, soft-edged picture, as particle and sprite art tends to be.
Image discImage(int size, Color4B c) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            p[3] = uint8_t(d >= 1 ? 0 : d > 0.8f ? 255 * (1 - d) / 0.2f : 255);
        }
    return Image(size, size, std::move(rgba));
}

engine::ParticleSystem* particles(Texture* texture, Vec2 where, const engine::BlendFunc& blend) {
    engine::ParticleSystem* p = engine::ParticleSystem::createWithTotalParticles(150);
    p->setTexture(texture);
    p->setBlendFunc(blend);
    p->setDuration(-1);
    p->setEmissionRate(60);
    p->setLife(2.5f);
    p->setLifeVar(0.5f);
    p->setAngle(90);
    p->setAngleVar(40);
    p->setSpeed(80);
    p->setSpeedVar(20);
    p->setGravity(Vec2{0, -30});
    p->setStartSize(24);
    p->setStartSizeVar(8);
    p->setEndSize(8);
    p->setStartColor(engine::Color4F{1, 0.8f, 0.3f, 1});
    p->setEndColor(engine::Color4F{1, 0.2f, 0.1f, 0});
    p->setPosition(where);
    return p;
}

/// The scene of the case, with its particle systems run to a steady state; optionally over two
/// full-screen pictures of the 768 x 1024 canvas, as every screen of the game has.
engine::Scene* buildScene(bool backgrounds) {
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; backgrounds && i < 2; ++i) {
        Texture* canvas = Texture::createWithImage(discImage(1024, Color4B{uint8_t(120 + i * 60), 200, 220, 255}), "canvas");
        engine::Sprite* bg = engine::Sprite::createWithTexture(canvas, engine::Rect{128, 0, 768, 1024});
        bg->setPosition(Vec2{160, 240});
        bg->setScale(320.0f / 768, 480.0f / 1024);
        scene->addChild(bg);
    }
    Texture* disc = Texture::createWithImage(discImage(32, Color4B{90, 160, 230, 255}), "disc");
    for (int i = 0; i < 200; ++i) {
        engine::Sprite* s = engine::Sprite::createWithTexture(disc);
        s->setPosition(Vec2{float((i * 37) % 320), float((i * 53) % 480)});
        s->setRotation(float(i * 7 % 360));
        s->setScale(0.75f + (i % 5) * 0.125f);
        scene->addChild(s);
    }
    Texture* spark = Texture::createWithImage(discImage(32, Color4B{255, 255, 255, 255}), "spark");
    engine::ParticleSystem* a = particles(spark, Vec2{100, 150}, engine::BlendFunc::additive());
    engine::ParticleSystem* b = particles(spark, Vec2{220, 300}, engine::BlendFunc::alphaNonPremultiplied());
    scene->addChild(a);
    scene->addChild(b);
    for (int i = 0; i < 180; ++i) {
        a->update(1.0f / 60);
        b->update(1.0f / 60);
    }
    engine::Label* label = engine::Label::create("Splashkin 1234", "Arial", 28);
    if (label) {
        label->setPosition(Vec2{160, 440});
        scene->addChild(label);
    }
    return scene;
}

/// readBack: wait for each frame by reading a pixel of it, as a screenshot does; without it the
/// frames follow each other as the headless runner draws them.
void drawFrames(benchmark::State& state, engine::OffscreenRenderer::Backend backend, bool backgrounds,
                bool readBack = true) {
    engine::Director::reset();
    engine::FreeTypeTextRasterizer::installForNodes();
    engine::OffscreenCanvas::installForNodes();
    engine::View view(engine::Size{640, 960});
    view.setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
    engine::Director::instance().setOpenGLView(&view);
    {
        auto offscreen = engine::OffscreenRenderer::create(640, 960, backend);
        if (!offscreen || offscreen->backend() != backend) {
            state.SkipWithError("this back end cannot be made here");
        } else {
            engine::RefPtr<engine::Scene> scene(buildScene(backgrounds));
            engine::AutoreleasePool::current().drain();
            engine::SdlRenderer& r = offscreen->renderer();
            SDL_Rect one{0, 0, 1, 1};
            uint32_t pixel = 0;
            for (auto _ : state) {
                r.beginFrame(Color4B{0, 0, 0, 255});
                scene->visit(r, engine::AffineTransform::identity());
                r.endFrame();
                // Reading a pixel waits for the drawing to finish (a GPU queues it).
                if (readBack) SDL_RenderReadPixels(r.sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
                benchmark::DoNotOptimize(pixel);
            }
            state.SetLabel(offscreen->driverName());
        }
    }
    engine::Director::reset();
    engine::Director::instance().setOpenGLView(nullptr);
}

using Backend = engine::OffscreenRenderer::Backend;
void BM_RenderFrame640x960_OpenGL(benchmark::State& state) { drawFrames(state, Backend::OpenGL, false); }
void BM_RenderFrame640x960_Software(benchmark::State& state) { drawFrames(state, Backend::Software, false); }
// The same over two full-screen pictures.
void BM_RenderFrameOverPictures640x960_OpenGL(benchmark::State& state) { drawFrames(state, Backend::OpenGL, true); }
void BM_RenderFrameOverPictures640x960_Software(benchmark::State& state) { drawFrames(state, Backend::Software, true); }
// Frame after frame with nothing read back, as drawing every frame headless does.
void BM_RenderFrameStream640x960_OpenGL(benchmark::State& state) { drawFrames(state, Backend::OpenGL, true, false); }
void BM_RenderFrameStream640x960_Software(benchmark::State& state) { drawFrames(state, Backend::Software, true, false); }

BENCHMARK(BM_RenderFrame640x960_OpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame640x960_Software)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameOverPictures640x960_OpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameOverPictures640x960_Software)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameStream640x960_OpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameStream640x960_Software)->Unit(benchmark::kMillisecond);

}  // namespace
