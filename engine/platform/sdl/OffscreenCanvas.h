#pragma once
// A picture in memory that nodes can be drawn into, with no video driver or GPU involved.

#include <memory>
#include <optional>

#include "engine/assets/Image.h"
#include "engine/base/Types.h"
#include "engine/nodes/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SdlRenderer;

/// W x H pixels drawn by SDL's software renderer, one pixel per point, y up from the bottom
/// left. Colours are kept premultiplied by alpha, as "over" blending onto a transparent
/// picture leaves them. It is the engine's render target: it needs no video driver, so render
/// textures work in every run, windowed or not. Main thread only.
class OffscreenCanvas final : public RenderTarget {
public:
    /// Null (logged) when the size is not positive or the memory cannot be had.
    static std::unique_ptr<OffscreenCanvas> create(int widthPixels, int heightPixels);
    /// Makes the render targets of nodes from now on (createRenderTarget).
    static void installForNodes();
    ~OffscreenCanvas() override;
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    /// What nodes draw through; its transforms map points straight to the canvas.
    Renderer& renderer() override;
    /// Fills every pixel with the colour (straight alpha; stored premultiplied).
    void clear(Color4B color) override;
    /// The pixels as drawn (premultiplied RGBA, rows top to bottom).
    std::optional<Image> pixels() override;

private:
    OffscreenCanvas() = default;
    int width_ = 0, height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
