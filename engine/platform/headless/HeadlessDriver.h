#pragma once
// Runs the game with no window: simulated frames of 1/60 s, scripted input, recording back ends.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/headless/OffscreenFrame.h"
#include "engine/services/Application.h"
#include "engine/services/JavaSide.h"
#include "engine/services/SoundEngine.h"
#include "engine/services/UserDefaults.h"

namespace engine {

class Director;
class Scene;
class View;

/// Which space a touch point is given in.
enum class TouchSpace {
    Window,      ///< window points, origin bottom left (the game's space; 320 x 480)
    ViewPixels,  ///< frame pixels, origin top left (what a device reports)
};

/// One finger of a touch event.
struct Finger {
    int id = 0;
    Vec2 point;
};

/// What the recording back ends saw, in the shape of a state dump. Effects and Java calls are
/// those since the previous snapshot; the rest is everything so far.
struct ServiceSnapshot {
    MusicState music;
    float effectsVolume = 1;
    std::vector<StartedEffect> effects;
    /// The effects sounding now (or paused), loops included, oldest first.
    std::vector<EffectState> playing;
    std::vector<JavaCall> java;
    std::vector<std::string> urls;
    std::vector<MessageBoxRecord> messages;
    std::map<std::string, DefaultsEntry> defaults;
};

/// Drives the engine the way a device would, one simulated frame at a time. Input is queued on
/// the view as a platform queues it and delivered at the start of the next frame, so every
/// helper that should show an effect runs a frame after it (tap, drag) or leaves that to the
/// caller (down, move, up, cancel, backKey, accelerate).
///
/// The driver owns the view for its lifetime; stopping it (or destroying it) tears the scenes
/// down through Director::reset, so nothing of the run outlives it.
///
/// Drawing: frames only update by default, so game tests run at the speed of their logic.
/// setDrawEveryFrame(true), or SPLASHKIN_DRAW_FRAMES=1 in the environment at start, draws every
/// frame into an offscreen renderer the size of the frame, as a device would. captureFrame and
/// saveScreenshot draw the running scene on demand either way. The offscreen renderer is the
/// one setRendererBackend names (Automatic: $SPLASHKIN_RENDERER, else SDL's OpenGL renderer on
/// the "offscreen" video driver, else SDL's software renderer), made on first need; one named
/// is made at start, and the GL ES 2 one also makes the render targets of nodes.
class HeadlessDriver {
public:
    using AppFactory = std::function<std::unique_ptr<Application>()>;
    static constexpr int kFramesPerSecond = 60;
    static constexpr float kFrameSeconds = 1.0f / kFramesPerSecond;
    /// Longest stretch one advance or drag simulates (a day of game time).
    static constexpr double kMaxAdvanceSeconds = 24 * 3600;

    HeadlessDriver();
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    /// Sets up the view with the frame size, installs recording back ends where none is, and runs
    /// the application's launch handler (which sets the design resolution and runs the first
    /// scene). The application must outlive the driver's run. False when the launch failed.
    bool start(Application& app, Size frameSizePixels = {640, 960});
    /// Same, with an application the driver creates and owns.
    bool start(const AppFactory& factory, Size frameSizePixels = {640, 960});
    /// Tears the run down (scenes, timers, services) and gives the view up. Safe to call twice.
    void stop();
    bool isStarted() const { return started_; }

    /// The language the recording back end reports ("en", "es", ...); call before start to
    /// affect the launch.
    void setLanguage(const std::string& code);
    /// The renderer frames are drawn with; call before start. A back end named here that
    /// cannot be made fails the start (logged).
    void setRendererBackend(OffscreenBackend backend) { askedBackend_ = backend; }

    // Time ---------------------------------------------------------------------------------------
    /// Frames of 1/60 s covering the time, the count rounded up; 0 or less runs none, and more
    /// than kMaxAdvanceSeconds is cut to it (logged). Returns the number of frames run.
    int advance(double seconds);
    /// One frame of 1/60 s.
    void frame();
    /// Frames run by the driver (also while the director's loop is stopped in the background).
    unsigned long framesRun() const { return framesRun_; }
    /// Game time: framesRun() / 60 seconds.
    double elapsedSeconds() const { return static_cast<double>(framesRun_) / kFramesPerSecond; }
    /// What a frame took on this thread (update and drawing): real seconds, and processor
    /// seconds (without what the machine's other work took from it).
    struct FrameTime {
        double seconds = 0;
        double processorSeconds = 0;
    };
    /// Called after every frame with its time; benchmarks time frames through it. Empty: none.
    using FrameObserver = std::function<void(const FrameTime&)>;
    void setFrameObserver(FrameObserver observer) { frameObserver_ = std::move(observer); }

    // Input ----------------------------------------------------------------------------------------
    /// One touch event with one or several fingers.
    void touch(TouchPhase phase, const std::vector<Finger>& fingers, TouchSpace space = TouchSpace::Window);
    void down(int id, Vec2 point, TouchSpace space = TouchSpace::Window);
    void move(int id, Vec2 point, TouchSpace space = TouchSpace::Window);
    void up(int id, Vec2 point, TouchSpace space = TouchSpace::Window);
    void cancel(int id, Vec2 point, TouchSpace space = TouchSpace::Window);
    /// Down, one frame, up, one frame (so the lift is delivered too).
    void tap(Vec2 point, int id = 1, TouchSpace space = TouchSpace::Window);
    /// Down at from and a frame; then a move every frame for the duration, ending on to; then up
    /// at to and a frame.
    void drag(Vec2 from, Vec2 to, double seconds, int id = 1, TouchSpace space = TouchSpace::Window);
    void backKey();
    /// One accelerometer sample in g, stamped with the game time.
    void accelerate(double x, double y, double z);
    /// A window point in view pixels, through the view's scale and offset.
    Vec2 windowToViewPixels(Vec2 windowPoint) const;

    // Life cycle -----------------------------------------------------------------------------------
    /// The application's enter-background handler (the game stops the loop and pauses sound).
    void enterBackground();
    /// The application's enter-foreground handler.
    void enterForeground();
    bool isInBackground() const { return inBackground_; }
    /// The drawing surface was re-created: posts the foreground notification.
    void recreateSurface();

    // What there is to look at ---------------------------------------------------------------------
    Application* application() const { return app_; }
    View* view() const { return view_.get(); }
    Director& director() const;
    Scene* runningScene() const;
    SoundEngine& sound() const;
    RecordingAudioDevice* audioDevice() const;
    RecordingJavaBackend* java() const;
    RecordingAppBackend* appBackend() const;
    UserDefaults& defaults() const;
    /// Takes the effects and Java calls since the previous snapshot; reads the rest.
    ServiceSnapshot takeSnapshot();

    // Drawing ------------------------------------------------------------------------------------
    void setDrawEveryFrame(bool draw) { drawEveryFrame_ = draw; }
    bool drawsEveryFrame() const { return drawEveryFrame_; }
    /// The running scene drawn now at the frame size, without advancing time (frame pixels,
    /// rows top to bottom, opaque). Nothing (logged) without a running scene or a renderer.
    std::optional<Image> captureFrame();
    /// captureFrame saved as a PNG file at a full path (atomically); false (logged) on failure.
    bool saveScreenshot(const std::string& path, bool withAlpha = false);
    /// The offscreen renderer, made on first use; null when none can be made.
    OffscreenFrame* offscreenRenderer();

private:
    bool launch(Application& app, Size frameSizePixels);
    Vec2 toViewPixels(Vec2 point, TouchSpace space) const;
    bool requireStarted(const char* what) const;
    /// The offscreen renderer at the view's frame size, current, or null.
    OffscreenFrame* frameRenderer();

    std::unique_ptr<View> view_;
    std::unique_ptr<Application> ownedApp_;
    Application* app_ = nullptr;
    bool started_ = false;
    bool inBackground_ = false;
    unsigned long framesRun_ = 0;
    bool drawEveryFrame_ = false;
    bool rendererFailed_ = false;  // none could be made; not tried again in this run
    OffscreenBackend askedBackend_ = OffscreenBackend::Automatic;
    OffscreenBackend backend_ = OffscreenBackend::Automatic;  // what the run asks for
    std::unique_ptr<OffscreenFrame> offscreen_;
    FrameObserver frameObserver_;
};

}  // namespace engine
