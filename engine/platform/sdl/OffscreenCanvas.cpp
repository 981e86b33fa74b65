/*
 * Draws nodes into an SDL surface in memory and reads the result back as an image. Creation stacks
 * the surface, SDL's software renderer and the SdlRenderer, each on the one before; destruction
 * releases them in reverse.
 */
#include "engine/platform/sdl/OffscreenCanvas.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace engine {

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > kMaxTargetSide || heightPixels > kMaxTargetSide) {
        log("canvas: no picture of %d x %d pixels", widthPixels, heightPixels);
        return nullptr;
    }
    std::unique_ptr<OffscreenCanvas> c(new OffscreenCanvas());
    c->width_ = widthPixels;
    c->height_ = heightPixels;
    c->surface_ = SDL_CreateRGBSurfaceWithFormat(0, widthPixels, heightPixels, 32, SDL_PIXELFORMAT_RGBA32);
    if (c->surface_) c->sdl_ = SDL_CreateSoftwareRenderer(c->surface_);
    // A failed surface leaves sdl_ null as well, so this test covers both steps; c's destructor
    // frees whatever was made.
    if (!c->sdl_) {
        log("canvas: cannot make a %d x %d picture (%s)", widthPixels, heightPixels, SDL_GetError());
        return nullptr;
    }
    SdlRenderer::Options options;
    options.frameTexture = false;
    options.useView = false;
    c->renderer_ = std::make_unique<SdlRenderer>(c->sdl_, widthPixels, heightPixels, options);
    c->clear(Color4B{0, 0, 0, 0});
    return c;
}

OffscreenCanvas::~OffscreenCanvas() {
    renderer_.reset();  // its textures go before the SDL renderer does
    if (sdl_) destroySdlRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

Renderer& OffscreenCanvas::renderer() { return *renderer_; }

void OffscreenCanvas::clear(Color4B c) {
    // Adding 127 rounds to nearest: 200 at alpha 127 gives 25527 / 255 = 100, where plain division
    // would give 99. Alpha 255 leaves v unchanged.
    auto pm = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
    renderer_->clear(Color4B{pm(c.r), pm(c.g), pm(c.b), c.a});
}

std::optional<Image> OffscreenCanvas::pixels() { return renderer_->readPixels(); }

void OffscreenCanvas::installForNodes() {
    // A refused size or failed allocation comes out of this factory as null.
    installRenderTargetFactory([](int widthPixels, int heightPixels) -> std::unique_ptr<RenderTarget> {
        return create(widthPixels, heightPixels);
    });
}

}  // namespace engine
