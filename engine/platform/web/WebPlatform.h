#pragma once
// The game in a browser page: frames on the browser's animation frames, the canvas sized to the
// page, touches, mouse, keys, the device's motion, the page's visibility, and the browser's
// storage, language, fetch and notices behind the engine's services.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/MouseTouches.h"
#include "engine/input/ScreenFingers.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Application.h"

namespace engine {

class OpenAlAudioDevice;
class Renderer;
class View;

/// What the web platform is started with.
struct WebOptions {
    /// The canvas the game draws in and takes touches from (a CSS selector).
    std::string canvas = "#canvas";
    /// Where the page's packed assets are (the preloaded pack's folder in memory).
    std::string assetDirectory = "/assets";
    /// The writable folder: in memory, with the persisted files kept in the browser's storage.
    std::string writableDirectory = "/data";
    /// The files of the writable folder that outlive the page (saved to storage after each write).
    std::vector<std::string> persistedFiles = {"UserDefault.xml"};
    /// Two-letter language code; empty: the browser's.
    std::string language;
    /// Each animation frame is exactly 1/60 s of game time, whatever the time between frames
    /// (tests compare frames with the headless runner's).
    bool fixedStep = false;
    /// The home key (Home or F3): the game sends its "back to the title" bridge message from
    /// here, as the Java side would. Unset: the key does nothing.
    std::function<void()> onHomeKey;
};

/// What one scene's frames cost in the page: the engine's work of a frame (input, update, draw),
/// in milliseconds, not the time between animation frames.
struct SceneFrameTimes {
    unsigned long frames = 0;
    double totalMs = 0;
    double maxMs = 0;
};

/// Runs an application in the page. run() sets everything up, launches the application and
/// hands the loop to the browser; it returns at once and the platform must outlive it (the
/// page's main keeps it in static storage).
///
/// Input as a phone gives it: each finger of the canvas's touches is a touch of its own (one
/// event per browser event, carrying the fingers that changed); the mouse is one finger
/// (MouseTouches: Ctrl adds a mirrored second one) when it is a real mouse; Escape and the
/// browser's back button are the back key (Backspace too while no edit box has the focus); a
/// device motion event is an accelerometer sample (m/s^2 turned to g); S (no edit box focused)
/// or F2 shakes where there is no motion sensor; Home or F3 is the home message. An edit box
/// with the focus gets a hidden text field's focus, so a phone shows its keyboard, and what is
/// typed there goes to the box. Hiding the page (another tab, the phone's home screen) sends
/// the game to the background, showing it again brings it back.
class WebPlatform {
public:
    using AppFactory = std::function<std::unique_ptr<Application>()>;
    static constexpr double kStandardGravity = 9.80665;
    /// The shake key's accelerometer sample, in g.
    static constexpr double kShakeG = 2.0;
    /// Longest frame step handed to the director (a stall does not jump the game).
    static constexpr double kMaxFrameSeconds = 0.1;
    static constexpr double kFixedStepSeconds = 1.0 / 60;
    /// The canvas's shape in a landscape viewport: the design's, upright.
    static constexpr Size kLandscapeShape{2, 3};

    /// Where the canvas goes in a viewport (CSS pixels): all of an upright one; the largest
    /// rectangle of kLandscapeShape in the middle of a landscape one.
    static Rect canvasArea(Size viewport);

    explicit WebPlatform(WebOptions options = {});
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    /// Installs the back ends, launches the application and starts the frames. 0 when the game
    /// runs; 1 when the launch fails (logged).
    int run(const AppFactory& factory);
    /// The running platform, or null.
    static WebPlatform* current();

    // Diagnostics (tests and the figures of the page) ---------------------------------------
    unsigned long framesRun() const { return frames_; }
    bool isInBackground() const { return inBackground_; }
    /// Milliseconds from the page's start to the end of its first drawn frame; 0 before it.
    double firstFrameMs() const { return firstFrameMs_; }
    /// Frames stop advancing once framesRun() reaches it (0: never), so a test can look at one
    /// moment; setting it again lets them go on.
    void holdAt(unsigned long frame) { holdAt_ = frame; }
    const std::map<std::string, SceneFrameTimes>& frameTimes() const { return frameTimes_; }
    /// One JSON object: scene, depth, frame, background, drawing, sound, firstFrameMs, music (file,
    /// playing), effects (the files sounding), defaults, frameTimes (by scene), editing (the
    /// focused edit box's text, or null).
    std::string stateJson() const;

    // Input from the page's handlers (frame pixels) -----------------------------------------
    /// The fingers of one touch event of the canvas that changed, by the browser's identifier.
    void screenTouch(TouchPhase phase, const std::vector<std::pair<int64_t, Vec2>>& changed);
    void mouseTouches(const MouseTouches::Events& events);
    void backKey();
    void shake();
    void home();
    void accelerate(double xG, double yG, double zG, double timestampSeconds);
    void visibility(bool hidden);
    /// Text typed into the hidden field, a backspace and a return there.
    void typed(const std::string& utf8);
    void erased();
    void returned();

    View* view() const { return view_.get(); }
    MouseTouches& mouse() { return mouse_; }
    /// CSS pixels of the canvas to frame pixels.
    Vec2 cssToFrame(double x, double y) const;

private:
    void launch();
    void touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers);
    void frame();
    static void frameThunk(void* self);
    void fitCanvas();
    void followEditFocus();
    void focusTextFieldFor(Vec2 framePixel);
    void cancelAllTouches();

    WebOptions options_;
    std::unique_ptr<View> view_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<Renderer> renderer_;
    OpenAlAudioDevice* audio_ = nullptr;  // owned by the sound engine; null when none opened
    MouseTouches mouse_;
    ScreenFingers screen_;
    bool inBackground_ = false;
    int keyboardMode_ = 0;  // what the hidden text field is focused for; 0: blurred
    double lastFrameAt_ = 0;
    unsigned long frames_ = 0;
    unsigned long holdAt_ = 0;
    double firstFrameMs_ = 0;
    Size viewport_;   // CSS pixels, as last fitted
    Rect canvasArea_;  // the canvas in it
    std::map<std::string, SceneFrameTimes> frameTimes_;
};

}  // namespace engine
