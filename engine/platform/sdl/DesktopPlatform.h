#pragma once
// The game in a desktop window: SDL2 window and renderer, real-time frames, mouse, touch screen
// and keyboard as the device's input, sound through OpenAL, notices over the frame.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/MouseTouches.h"
#include "engine/input/ScreenFingers.h"
#include "engine/platform/sdl/DesktopOverlay.h"
#include "engine/services/Application.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace engine {

class OpenAlAudioDevice;
class Renderer;
class SdlGles2Window;
class SdlRenderer;
class View;

/// What the desktop platform is started with.
struct DesktopOptions {
    /// The frame the game is drawn at, in pixels (the phone's surface). It never changes: the
    /// window, scaled down to fit the screen when the frame is larger and resized freely, shows
    /// the whole frame letterboxed in it.
    Size frameSize{640, 960};
    bool fitToScreen = true;
    std::string title = "Splashkin";
    /// Empty: the file system's defaults (SPLASHKIN_ASSETS, the XDG data directory).
    std::string assetDirectory;
    std::string writableDirectory;
    /// Two-letter language code the application reports; empty: from LANG.
    std::string language;
    /// Off: no sound output is opened; sound calls are only recorded.
    bool sound = true;
    /// The sound output by the name OpenAL gives it; empty: the system's default.
    std::string soundOutput;
    /// The home key: the game sends its "back to the title" bridge message from here, as the
    /// Java side would. Unset: the key is logged and does nothing.
    std::function<void()> onHomeKey;
    /// Called after each frame is shown; returning false ends the run (tests, demos).
    std::function<bool(class DesktopPlatform&)> onFrame;
    /// Shows "F1: keys" for a few seconds at start.
    bool showHelpHint = true;
    /// Draw with the GL ES 2 renderer of the phone build, in an ES 2 context on the window,
    /// instead of SDL's renderer.
    bool gles2 = false;
};

/// One row of the key help.
struct KeyBinding {
    std::string keys;
    std::string action;
};

/// Runs an application in a window until the window is closed.
///
/// Input as a device gives it: the mouse is one finger, or two with Ctrl (MouseTouches, ids
/// kMouseFinger and kMirrorFinger), so dragging pinches and twists. Touch-screen fingers are touches
/// of their own, and like a device's, one move event carries every screen finger down. Escape and Backspace are the back
/// key (Backspace deletes a character while an edit box has the focus), F2 or S one shake sample
/// of 2 g, Home or F3 the home message, F1 or H the help panel; typed text and Return go to the
/// focused edit box. Losing the focus or minimising is going to the background; getting it back
/// is coming to the foreground. Message boxes show over the frame and fade.
///
/// Frames run at the director's animation interval (60 Hz) with the real time since the last
/// one (at most 0.1 s, so a stall does not jump the game). Main thread only.
class DesktopPlatform {
public:
    using AppFactory = std::function<std::unique_ptr<Application>()>;
    static constexpr int kMouseFinger = MouseTouches::kMouseFinger;
    static constexpr int kMirrorFinger = MouseTouches::kMirrorFinger;
    /// Touch-screen fingers get ids from here up.
    static constexpr int kFirstScreenFinger = ScreenFingers::kFirstId;
    /// The shake key's accelerometer sample, in g.
    static constexpr double kShakeG = 2.0;
    /// Longest frame step handed to the director.
    static constexpr double kMaxFrameSeconds = 0.1;

    explicit DesktopPlatform(DesktopOptions options = {});
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    /// Opens the window, launches the application and runs frames until the window is closed,
    /// quit() is called, the director ends or onFrame says stop. 0 on a normal end; 1 when the
    /// window cannot be opened or the launch fails (the reason is logged).
    int run(const AppFactory& factory);
    /// Ends the run after the current frame.
    void quit() { running_ = false; }

    // While running ----------------------------------------------------------------------------
    SDL_Window* window() const { return window_; }
    uint32_t windowId() const;
    /// SDL's renderer (null when the GL ES 2 one draws).
    SdlRenderer* renderer() const { return renderer_.get(); }
    /// The GL ES 2 renderer's window (null when SDL's renderer draws).
    SdlGles2Window* gles2Window() const { return gles2_.get(); }
    /// The size of the frame the renderer draws, in pixels.
    Size drawingSize() const;
    View* view() const { return view_.get(); }
    Application* application() const { return app_.get(); }
    /// The sound device when sound is on and its output opened; else null.
    OpenAlAudioDevice* audioDevice() const { return audio_; }
    DesktopOverlay& overlay() { return overlay_; }
    bool isInBackground() const { return inBackground_; }
    unsigned long framesShown() const { return frames_; }
    /// Seconds on the platform's clock (the overlay's times).
    double now() const;
    /// The last frame shown, overlay included (rows top to bottom).
    std::optional<Image> captureFrame();
    /// A window point (SDL's window coordinates) in frame pixels, through the letterbox (a point
    /// on the bars lies outside the frame).
    Vec2 windowToFramePixels(float x, float y) const;
    /// Where the frame shows in the window, in the window's output pixels: the largest area of
    /// the frame's shape, centred (what a renderer presenting the frame draws it into).
    Rect frameArea() const;

    // Pure helpers -----------------------------------------------------------------------------
    /// The window size that shows the frame whole within the usable screen (never larger than
    /// the frame; the aspect ratio kept).
    static Size fitWindowSize(Size frame, Size usableScreen);
    /// The point a mirrored second finger takes: p reflected through the pivot.
    static Vec2 mirrored(Vec2 p, Vec2 pivot) { return MouseTouches::mirrored(p, pivot); }
    /// The point the second finger mirrors around now, in frame pixels.
    Vec2 pivot() const { return mouse_.pivot(); }
    static const std::vector<KeyBinding>& keyBindings();

private:
    bool open();
    void close();
    void launch();
    void frame(double dt);
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    void handleKey(const SDL_Event& event, bool down);
    void handleMouseButton(const SDL_Event& event, bool down);
    void handleMouseMotion(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers);
    void touches(const MouseTouches::Events& events);
    void cancelAllTouches();
    /// Sends the screen fingers' moves gathered since the last one, as one event.
    void flushScreenFingerMoves();
    void updateBackground();
    /// The window's output size in pixels.
    Size outputSize() const;
    /// A point in output pixels, in frame pixels.
    Vec2 outputToFramePixels(Vec2 output) const;
    /// Whether a point in frame pixels lies on the frame; the nearest point of the frame.
    bool onFrame(Vec2 pixel) const;
    Vec2 ontoFrame(Vec2 pixel) const;
    void shake();
    void home();
    void backKey();

    DesktopOptions options_;
    bool running_ = false;
    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlGles2Window> gles2_;
    /// The renderer in use, SDL's or the GL ES 2 one.
    Renderer& frameRenderer() const;
    /// Opens the renderer of the options on the window for a frame of that size; false
    /// (logged) when none can be had.
    bool openRenderer(Size frame);
    std::unique_ptr<View> view_;
    std::unique_ptr<Application> app_;
    OpenAlAudioDevice* audio_ = nullptr;  // owned by the sound engine; null unless open
    bool ownsSoundDevice_ = false;     // the sound engine's device is ours to remove
    DesktopOverlay overlay_;
    Size frame_{640, 960};
    uint64_t clockStart_ = 0;
    unsigned long frames_ = 0;

    bool focused_ = true, minimized_ = false, inBackground_ = false;
    MouseTouches mouse_;
    bool screenFingersMoved_ = false;
    ScreenFingers screenFingers_;  // by (device, finger)
};

}  // namespace engine
