#pragma once
// Drawing with no window on screen: headless runs, tests and CI.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/sdl/SdlRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Director;

/// A frame of W x H pixels drawn off screen.
///
/// Two back ends: SDL's OpenGL renderer on a hidden window of SDL's "offscreen" video driver (no
/// display is needed, as the driver is chosen here unless $SDL_VIDEODRIVER names one), and SDL's
/// software renderer over a surface, which needs no video driver at all. On a machine without a
/// GPU, OpenGL is Mesa's software rasteriser (llvmpipe), which draws a frame of the game for
/// about twice the CPU of SDL's software renderer (spread over its threads) and keeps about
/// 140 MB more: there the automatic choice is the software renderer (said once per process),
/// unless $SDL_VIDEODRIVER names a video driver. Elsewhere it is OpenGL, falling back, with a log
/// line (once per process), to the software renderer when no GL can be had. $SPLASHKIN_RENDERER =
/// "software" or "opengl" forces one; OpenGL asked for on a machine without a GPU gets at most
/// four rasteriser threads unless $LP_NUM_THREADS says otherwise. The view's no-border mapping
/// places the design area in the frame. Once started, the video subsystem and the GL driver stay
/// loaded for the process.
class OffscreenRenderer {
public:
    enum class Backend { Automatic, OpenGL, Software };

    /// Null (logged) when not even the software renderer can be made.
    static std::unique_ptr<OffscreenRenderer> create(int widthPixels, int heightPixels,
                                                     Backend backend = Backend::Automatic);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    SdlRenderer& renderer() { return *renderer_; }
    /// The back end in use.
    Backend backend() const { return backend_; }
    /// "opengl", "opengles2" or "software".
    std::string driverName() const { return renderer_->driverName(); }
    int widthPixels() const { return width_; }
    int heightPixels() const { return height_; }

    /// The last drawn frame; nothing when it cannot be read.
    std::optional<Image> captureFrame() { return renderer_->captureFrame(); }
    /// Saves the last drawn frame as PNG at a full path (atomically).
    bool saveFrame(const std::string& path, bool withAlpha = false);

    /// A new frame size; the next frame is drawn at it.
    void setFrameSize(int widthPixels, int heightPixels);
    /// Throws the drawing surface away and makes a new one, as a device does when the app
    /// comes back from the background; every texture is uploaded again when next drawn.
    bool recreateSurface();

private:
    OffscreenRenderer() = default;
    bool open(Backend backend);
    bool openGL();
    bool openSoftware();
    void closeSdl();

    int width_ = 0, height_ = 0;
    std::string glDriver_;
    Backend backend_ = Backend::Software;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

/// True when OpenGL here would be drawn by Mesa's software rasteriser: no GPU render node can be
/// opened, or Mesa is told to draw in software ($LIBGL_ALWAYS_SOFTWARE, $GALLIUM_DRIVER).
bool glWouldBeSoftwareRasterizer();

/// One director frame drawn through the renderer: beginFrame (clear to black), the director's
/// step (which draws the running scene), endFrame.
void runFrame(Director& director, Renderer& renderer, float dt);

}  // namespace engine
