#pragma once
// A desktop window drawn by the GL ES 2 renderer: SDL's GL ES 2 context on it, and the frame
// shown in it and swapped.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/gles2/Gles2Renderer.h"

struct SDL_Window;

namespace engine {

/// The GL ES 2 renderer of the phone build in a desktop window: SDL makes an ES 2 context on
/// the window (Mesa's, through GLX or EGL), the renderer draws each frame into a framebuffer of
/// its own, the phone's screen, which keeps its size (so it can be read back at any time), and
/// present() shows it in the window, letterboxed, and swaps. Render targets are framebuffer
/// objects of the same context. Main thread only.
class SdlGles2Window {
public:
    /// Asks SDL for GL ES 2 contexts; before the window (made with SDL_WINDOW_OPENGL).
    static void requestContext();
    /// Frames of that size; null (logged) when no ES 2 context can be had on the window or the
    /// renderer cannot start.
    static std::unique_ptr<SdlGles2Window> create(SDL_Window* window, int frameWidth, int frameHeight);
    ~SdlGles2Window();
    SdlGles2Window(const SdlGles2Window&) = delete;
    SdlGles2Window& operator=(const SdlGles2Window&) = delete;

    Gles2Renderer& renderer() { return *renderer_; }
    /// Shows the last frame in the window, scaled into the rectangle (the window's pixels,
    /// origin top left; black around it), and swaps.
    void present(const Rect& where);
    /// "gles2 (the GPU's name)".
    std::string driverName() { return renderer_->driverName(); }

private:
    SdlGles2Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    std::unique_ptr<Gles2Renderer> renderer_;
};

}  // namespace engine
