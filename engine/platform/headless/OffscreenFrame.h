#pragma once
// A frame drawn with no window on screen, by any of the renderers: headless runs, tests and
// benchmarks choose the renderer by name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Image.h"
#include "engine/base/Geometry.h"

namespace engine {

class Director;
class Renderer;

/// Which renderer draws a frame off screen.
enum class OffscreenBackend {
    Automatic,  ///< $SPLASHKIN_RENDERER when it names one, else OpenGL, else Software
    OpenGL,     ///< SDL's OpenGL renderer on SDL's "offscreen" video driver ("opengl")
    Software,   ///< SDL's software renderer over a surface ("software")
    Gles2,      ///< the GL ES 2 renderer in an EGL context with no display ("gles2")
};

/// "opengl", "software", "gles2" ("automatic" for Automatic).
const char* offscreenBackendName(OffscreenBackend backend);
/// The back end of that name; nothing for another word.
std::optional<OffscreenBackend> offscreenBackendNamed(const std::string& name);
/// What Automatic means here: $SPLASHKIN_RENDERER when it names a back end, else OpenGL (with
/// Software as its fallback).
OffscreenBackend offscreenBackendFromEnvironment();

/// W x H pixels drawn off screen. Main thread only.
class OffscreenFrame {
public:
    virtual ~OffscreenFrame() = default;

    virtual Renderer& renderer() = 0;
    /// The back end in use (never Automatic).
    virtual OffscreenBackend backend() const = 0;
    /// The driver's name ("opengl", "opengles2", "software", "gles2 (llvmpipe ...)").
    virtual std::string driverName() const = 0;
    virtual int widthPixels() const = 0;
    virtual int heightPixels() const = 0;
    /// Window points to the frame's pixels, rows counted from the top.
    virtual AffineTransform windowToPixels() const = 0;

    /// The last drawn frame (rows top to bottom); nothing when it cannot be read.
    virtual std::optional<Image> captureFrame() = 0;
    /// Saves the last drawn frame as PNG at a full path (atomically).
    bool saveFrame(const std::string& path, bool withAlpha = false);

    /// A new frame size; the next frame is drawn at it.
    virtual void setFrameSize(int widthPixels, int heightPixels) = 0;
    /// Throws the drawing surface (or GL context) away and makes a new one, as a device does
    /// when the app comes back from the background; every texture is uploaded again when next
    /// drawn.
    virtual bool recreateSurface() = 0;
    /// Makes the render targets of nodes (render textures, captures) with this back end from
    /// now on (the SDL ones: software canvases).
    virtual void installRenderTargets() = 0;
    /// Makes its context current on this thread, where it has one of its own (before drawing,
    /// and before game code that may draw into render targets).
    virtual void makeCurrent() {}

    /// Pictures uploaded to the GPU so far (a texture is uploaded once per change).
    virtual uint64_t uploadCount() const = 0;
    /// Textures of pictures held on the GPU now (not the renderer's own frames and targets).
    virtual size_t uploadedTextures() const = 0;
    /// Draw calls the GPU got for the last frame.
    virtual uint64_t drawCallsLastFrame() const = 0;
    /// Waits until what was drawn so far is done, by reading one pixel back (benchmarks).
    virtual void waitForFrame() = 0;
    /// After each frame the director draws: waits until the frame before this one is done, so
    /// the driver is never more than one frame ahead, as a display's swap keeps it. A frame
    /// nobody shows has no swap, and Mesa's rasteriser then queues up to 64 frames, each
    /// holding its draws' memory, and drains them all in one long wait later.
    virtual void paceFrame() {}
};

/// A frame of that size drawn by the back end; null (logged) when it cannot be made. Automatic
/// falls back from OpenGL to Software; a back end asked for by name does not fall back.
std::unique_ptr<OffscreenFrame> createOffscreenFrame(int widthPixels, int heightPixels,
                                                     OffscreenBackend backend = OffscreenBackend::Automatic);

/// One director frame drawn through the renderer: beginFrame (clear to black), the director's
/// step (which draws the running scene), endFrame.
void runFrame(Director& director, Renderer& renderer, float dt);

/// True when OpenGL (and GL ES) here would be drawn by Mesa's software rasteriser: no GPU render
/// node can be opened, or Mesa is told to draw in software ($LIBGL_ALWAYS_SOFTWARE,
/// $GALLIUM_DRIVER). Automatic then means Software (OffscreenRenderer).
bool glWouldBeSoftwareRasterizer();
/// Before a GL driver starts on a machine without a GPU: unless $LP_NUM_THREADS says otherwise,
/// Mesa's rasteriser gets at most four threads. Its default is one a core, so that every headless
/// run (a test, a monkey job) spreads over the whole machine for the same processor time, and
/// runs side by side crowd each other out.
void capSoftwareRasteriserThreads();

}  // namespace engine
