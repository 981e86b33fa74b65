/*
 * Runs an application frame by frame without a window. The launch puts the recording back ends,
 * the view and, when one is asked for by name, the renderer in place before the application gets
 * control, and stop takes scenes, application, view and renderer down in that order. Time moves
 * only in frame, which advance, tap and drag repeat, while input is handed to the view between
 * frames. Stepped frames and captures share one offscreen renderer, made when first needed, and
 * both work on the process-wide Director.
 */
#include "engine/platform/headless/HeadlessDriver.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Renderer.h"
#include "engine/platform/sdl/OffscreenCanvas.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"
#include "engine/services/NotificationCenter.h"

namespace engine {

namespace {

/// Frames covering the time, rounded up; a little slack so that 0.1 s is 6 frames whatever the
/// rounding of seconds * 60.
int framesFor(double seconds) {
    if (!(seconds > 0)) return 0;  // also NaN
    // Infinity is cut here too. The longest run is 86400 s * 60 = 5184000 frames, which fits an
    // int.
    if (seconds > HeadlessDriver::kMaxAdvanceSeconds) {
        log("HeadlessDriver: %g s is longer than a run simulates; cut to %g s", seconds,
            HeadlessDriver::kMaxAdvanceSeconds);
        seconds = HeadlessDriver::kMaxAdvanceSeconds;
    }
    // 0.1 s gives 6 - 1e-6, rounded up to 6, and 0.11 s gives 6.6, rounded up to 7. The slack also
    // means that a positive time under about 1.7e-8 s runs no frame.
    return static_cast<int>(std::ceil(seconds * HeadlessDriver::kFramesPerSecond - 1e-6));
}

// Counts only the time this thread spent on a processor, so a difference of two readings has a
// meaning only when both are taken on the same thread.
double threadProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

// Defined here, like the destructor, because the header only declares View and the unique_ptr
// holding it needs the whole type.
HeadlessDriver::HeadlessDriver() = default;

HeadlessDriver::~HeadlessDriver() {
    // stop returns at once when no run is on, yet offscreenRenderer can make a renderer without a
    // run, so the renderer is dropped separately on the next line.
    stop();
    offscreen_.reset();
}

bool HeadlessDriver::start(Application& app, Size frameSizePixels) {
    return launch(app, frameSizePixels);
}

bool HeadlessDriver::start(const AppFactory& factory, Size frameSizePixels) {
    // Checked before the factory is called: going on would replace ownedApp_ and destroy the
    // application that the present run may be using.
    if (started_) {
        log("HeadlessDriver: already started; start ignored");
        return false;
    }
    // Calling an empty std::function throws, so an empty factory is treated like one that returned
    // null.
    std::unique_ptr<Application> app = factory ? factory() : nullptr;
    if (!app) {
        log("HeadlessDriver: the application factory gave no application");
        return false;
    }
    ownedApp_ = std::move(app);
    return launch(*ownedApp_, frameSizePixels);
}

bool HeadlessDriver::launch(Application& app, Size frameSizePixels) {
    if (started_) {
        log("HeadlessDriver: already started; start ignored");
        return false;
    }
    // Written as a negated test so that NaN, which fails every comparison, also falls back to the
    // default size.
    if (!(frameSizePixels.width >= 1 && frameSizePixels.height >= 1)) {
        log("HeadlessDriver: frame size %gx%g is not usable; using 640x960",
            static_cast<double>(frameSizePixels.width), static_cast<double>(frameSizePixels.height));
        frameSizePixels = {640, 960};
    }
    // Headless runs always record; a device left over from another platform would make sound.
    if (!SoundEngine::instance().recordingDevice()) SoundEngine::instance().setDevice(nullptr);
    if (!JavaSide::recordingBackend()) JavaSide::setBackend(nullptr);
    // A recording back end already there is kept, so a language given through setLanguage before
    // start is still in force when the application launches.
    if (!Application::recordingBackend()) Application::setBackend(nullptr);
    FreeTypeTextRasterizer::installForNodes();
    OffscreenCanvas::installForNodes();

    view_ = std::make_unique<View>(frameSizePixels);
    // The director gets a plain pointer while view_ keeps ownership, which is why stop takes the
    // pointer back before it destroys the view.
    Director::instance().setOpenGLView(view_.get());
    app_ = &app;
    // Set before the renderer is made and the application runs: stop does its work only on a
    // started driver, and the launch handler can already use calls that go through requireStarted.
    started_ = true;
    inBackground_ = false;
    framesRun_ = 0;
    rendererFailed_ = false;
    // A back end named through setRendererBackend wins; the environment is asked only when the
    // choice was left Automatic.
    backend_ = askedBackend_ == OffscreenBackend::Automatic ? offscreenBackendFromEnvironment() : askedBackend_;
    if (backend_ != OffscreenBackend::Automatic) {
        // A renderer asked for by name is there from the start (render targets are its own).
        if (!offscreenRenderer()) {
            log("HeadlessDriver: the %s renderer cannot be made here", offscreenBackendName(backend_));
            // This also destroys an application the driver owns, so app must not be touched after
            // it.
            stop();
            return false;
        }
        offscreen_->installRenderTargets();
    }
    // Only the exact value "1" counts, and it can only switch drawing on: "0" does not undo
    // setDrawEveryFrame(true).
    if (const char* draw = std::getenv("SPLASHKIN_DRAW_FRAMES"); draw && std::strcmp(draw, "1") == 0)
        drawEveryFrame_ = true;
    // A device has its drawing surface before its first frame: so has a run that draws them.
    if (drawEveryFrame_) frameRenderer();
    // When this is false the driver still counts as started, so a new start is refused until stop
    // has torn the run down.
    return app.run();
}

void HeadlessDriver::stop() {
    if (!started_) return;
    // Cleared first, so that a scene which calls back into the driver while it leaves is turned
    // away by requireStarted, and a nested stop returns at once.
    started_ = false;
    // Scenes first (they may still reach the application or the view while leaving), then the
    // application, then the view.
    Director::reset();
    app_ = nullptr;
    ownedApp_.reset();
    // Another view may have been set in the meantime; only this driver's own is withdrawn.
    if (Director::instance().openGLView() == view_.get()) Director::instance().setOpenGLView(nullptr);
    view_.reset();
    // The textures it holds went with the scenes and caches; its GL context goes now.
    offscreen_.reset();
}

void HeadlessDriver::setLanguage(const std::string& code) {
    // Works before start as well: the back end is put in place here if need be, since the next
    // line uses it without a check.
    if (!Application::recordingBackend()) Application::setBackend(nullptr);
    Application::recordingBackend()->setLanguageCode(code);
}

bool HeadlessDriver::requireStarted(const char* what) const {
    if (started_) return true;
    log("HeadlessDriver: %s before start ignored", what);
    return false;
}

// Time ---------------------------------------------------------------------------------------

int HeadlessDriver::advance(double seconds) {
    if (!requireStarted("advance")) return 0;
    const int frames = framesFor(seconds);
    for (int i = 0; i < frames; ++i) frame();
    return frames;
}

void HeadlessDriver::frame() {
    if (!requireStarted("frame")) return;
    const auto started = std::chrono::steady_clock::now();
    const double startedProcessor = threadProcessorSeconds();
    Director& director = Director::instance();
    // Game code may draw into render targets of the renderer's context.
    if (offscreen_) offscreen_->makeCurrent();
    // While the director is not animating nothing is drawn, even with drawing on; the frame still
    // goes through mainLoop below and is counted.
    OffscreenFrame* offscreen = drawEveryFrame_ && director.isAnimating() ? frameRenderer() : nullptr;
    if (offscreen) {
        director.setRenderer(&offscreen->renderer());
        runFrame(director, offscreen->renderer(), kFrameSeconds);
        offscreen->paceFrame();
    } else {
        // Drawing may have been switched off since the last frame. The director's renderer is
        // cleared only if it is this driver's, so one set by someone else stays.
        if (offscreen_ && director.renderer() == &offscreen_->renderer()) director.setRenderer(nullptr);
        director.mainLoop(kFrameSeconds);
    }
    // The recording device keeps the game's time: one-shot effects end as they would on a device.
    if (RecordingAudioDevice* device = audioDevice())
        for (unsigned id : device->elapse(kFrameSeconds)) SoundEngine::instance().effectFinished(id);
    // Raised before the observer is called, so framesRun and elapsedSeconds already include this
    // frame there: after the 30th frame it reads 0.5 s.
    ++framesRun_;
    if (frameObserver_)
        frameObserver_(FrameTime{std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                                 threadProcessorSeconds() - startedProcessor});
}

// Input --------------------------------------------------------------------------------------

Vec2 HeadlessDriver::windowToViewPixels(Vec2 windowPoint) const {
    // There is no view before start or after stop, and the point then comes back unconverted.
    if (!view_) return windowPoint;
    return view_->convertToUI(windowPoint);
}

Vec2 HeadlessDriver::toViewPixels(Vec2 point, TouchSpace space) const {
    return space == TouchSpace::Window ? windowToViewPixels(point) : point;
}

void HeadlessDriver::touch(TouchPhase phase, const std::vector<Finger>& fingers, TouchSpace space) {
    if (!requireStarted("touch") || fingers.empty()) return;
    std::vector<int> ids;
    std::vector<float> xs, ys;
    for (const Finger& f : fingers) {
        Vec2 p = toViewPixels(f.point, space);
        // One bad finger refuses the whole event. The view is called only after the loop, so it
        // never sees part of the fingers.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            log("HeadlessDriver: touch of finger %d at (%g, %g) refused: not a finite point", f.id,
                static_cast<double>(f.point.x), static_cast<double>(f.point.y));
            return;
        }
        ids.push_back(f.id);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    // The three arrays run in parallel: index i is the same finger in each.
    view_->handleTouches(phase, static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

void HeadlessDriver::down(int id, Vec2 point, TouchSpace space) { touch(TouchPhase::Began, {{id, point}}, space); }
void HeadlessDriver::move(int id, Vec2 point, TouchSpace space) { touch(TouchPhase::Moved, {{id, point}}, space); }
void HeadlessDriver::up(int id, Vec2 point, TouchSpace space) { touch(TouchPhase::Ended, {{id, point}}, space); }
void HeadlessDriver::cancel(int id, Vec2 point, TouchSpace space) {
    touch(TouchPhase::Cancelled, {{id, point}}, space);
}

void HeadlessDriver::tap(Vec2 point, int id, TouchSpace space) {
    if (!requireStarted("tap")) return;
    down(id, point, space);
    // Gives the press a frame of its own before the lift is queued. A tap therefore takes two
    // frames, 1/30 s of game time.
    frame();
    up(id, point, space);
    frame();
}

void HeadlessDriver::drag(Vec2 from, Vec2 to, double seconds, int id, TouchSpace space) {
    if (!requireStarted("drag")) return;
    down(id, from, space);
    frame();
    // At least one move is made, even for a time of 0. For 0.1 s there are 6 moves, and with the
    // frames after down and up the drag takes 8 frames.
    const int steps = std::max(1, framesFor(seconds));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // From x = 0 to x = 60 in 6 steps the moves go to 10, 20 and so on up to 60. The last uses
        // the target itself, so float rounding cannot leave the finger beside it.
        move(id, i == steps ? to : from + (to - from) * t, space);
        frame();
    }
    up(id, to, space);
    frame();
}

void HeadlessDriver::backKey() {
    if (requireStarted("back key")) view_->handleBackKey();
}

void HeadlessDriver::accelerate(double x, double y, double z) {
    if (!requireStarted("accelerometer sample")) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        log("HeadlessDriver: accelerometer sample (%g, %g, %g) refused: not finite", x, y, z);
        return;
    }
    view_->handleAcceleration(x, y, z, elapsedSeconds());
}

// Life cycle ---------------------------------------------------------------------------------

void HeadlessDriver::enterBackground() {
    if (!requireStarted("enter background")) return;
    if (inBackground_) return;  // a platform sends it once
    inBackground_ = true;
    app_->applicationDidEnterBackground();
}

void HeadlessDriver::enterForeground() {
    if (!requireStarted("enter foreground")) return;
    // A return to the foreground counts only after enterBackground, so the application gets the
    // two handlers in pairs.
    if (!inBackground_) return;
    inBackground_ = false;
    app_->applicationWillEnterForeground();
}

void HeadlessDriver::recreateSurface() {
    if (!requireStarted("surface re-creation")) return;
    // The renderer's surface is renewed before the notification goes out, so listeners that answer
    // by drawing find the new one.
    if (offscreen_) offscreen_->recreateSurface();
    NotificationCenter::instance().postNotification(kEventComeToForeground);
}

// Looking at the run -------------------------------------------------------------------------

Director& HeadlessDriver::director() const { return Director::instance(); }
Scene* HeadlessDriver::runningScene() const { return Director::instance().runningScene(); }
SoundEngine& HeadlessDriver::sound() const { return SoundEngine::instance(); }
RecordingAudioDevice* HeadlessDriver::audioDevice() const { return SoundEngine::instance().recordingDevice(); }
RecordingJavaBackend* HeadlessDriver::java() const { return JavaSide::recordingBackend(); }
RecordingAppBackend* HeadlessDriver::appBackend() const { return Application::recordingBackend(); }
UserDefaults& HeadlessDriver::defaults() const { return UserDefaults::instance(); }

ServiceSnapshot HeadlessDriver::takeSnapshot() {
    ServiceSnapshot s;
    SoundEngine& sound = SoundEngine::instance();
    s.music = sound.music();
    s.effectsVolume = sound.effectsVolume();
    s.effects = sound.takeStartedEffects();
    for (const auto& [id, effect] : sound.effects()) s.playing.push_back(effect);
    if (auto* j = java()) s.java = j->takeCalls();
    if (auto* a = appBackend()) {
        // Addresses and message boxes are read, not taken: one recorded before the first snapshot
        // shows up in the second as well, unlike the Java calls above.
        s.urls = a->urls();
        s.messages = a->messageBoxes();
    }
    s.defaults = UserDefaults::instance().entries();
    return s;
}

// Drawing ------------------------------------------------------------------------------------

OffscreenFrame* HeadlessDriver::offscreenRenderer() {
    // After a failure this returns null without another attempt, and without logging every frame,
    // until the next launch clears the flag.
    if (offscreen_ || rendererFailed_) return offscreen_.get();
    const Size frame = view_ ? view_->frameSize() : Size{640, 960};
    offscreen_ = createOffscreenFrame(int(frame.width), int(frame.height), backend_);
    if (!offscreen_) {
        rendererFailed_ = true;
        log("HeadlessDriver: no renderer can be made; frames are not drawn");
    }
    return offscreen_.get();
}

OffscreenFrame* HeadlessDriver::frameRenderer() {
    OffscreenFrame* offscreen = offscreenRenderer();
    if (!offscreen) return nullptr;
    offscreen->makeCurrent();
    // Done on each use, so the renderer follows the view's size even if it was made before start
    // at the 640x960 fallback.
    if (view_) offscreen->setFrameSize(int(view_->frameSize().width), int(view_->frameSize().height));
    return offscreen;
}

std::optional<Image> HeadlessDriver::captureFrame() {
    if (!requireStarted("frame capture")) return std::nullopt;
    Scene* scene = runningScene();
    if (!scene) {
        log("HeadlessDriver: no running scene to capture");
        return std::nullopt;
    }
    OffscreenFrame* offscreen = frameRenderer();
    if (!offscreen) return std::nullopt;
    Renderer& renderer = offscreen->renderer();
    // The scene is visited outside the director's loop, so framesRun and the game time stay as
    // they are. The picture is read only after endFrame, when the frame is complete.
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    scene->visit(renderer, AffineTransform::identity());
    renderer.endFrame();
    return renderer.captureFrame();
}

bool HeadlessDriver::saveScreenshot(const std::string& path, bool withAlpha) {
    auto frame = captureFrame();
    if (!frame) {
        // captureFrame has logged the reason where it gave up early; this line adds which file is
        // missing because of it.
        log("HeadlessDriver: no screenshot for '%s'", path.c_str());
        return false;
    }
    if (!frame->savePNG(path, withAlpha)) {
        log("HeadlessDriver: cannot write the screenshot '%s'", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
