#include "engine/platform/jni/JavaHost.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/platform/ffmpeg/FfmpegSoundDecoder.h"
#include "engine/platform/openal/OpenAlAudioDevice.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SoundEngine.h"

namespace engine {

JavaHost& JavaHost::instance() {
    // Lives for the process, like the director it drives.
    static auto* host = new JavaHost();
    return *host;
}

// rendererInit reads this until a start succeeds; a factory set after that has no effect.
void JavaHost::setAppFactory(AppFactory factory) { factory_ = std::move(factory); }

bool JavaHost::onEngineThread() const {
    return started_.load() && std::this_thread::get_id() == engineThread_.load();
}

// The host's record of the thread and the director's own binding have to change together.
void JavaHost::bindEngineThread() {
    engineThread_.store(std::this_thread::get_id());
    Director::instance().bindToCurrentThread();
}

bool JavaHost::engineEntry(const char* what) const {
    if (!started_.load()) {
        log("JavaHost: %s before the first renderer init ignored", what);
        return false;
    }
    // The callers hold entryMutex_, so the engine's thread cannot change between this test and the
    // work that follows. A late frame from a renderer thread that has been replaced ends here.
    if (std::this_thread::get_id() != engineThread_.load()) {
        log("JavaHost: %s refused: it must come on the renderer's thread", what);
        return false;
    }
    return true;
}

View* JavaHost::viewFor(const char* what) const {
    if (!started_.load()) {
        log("JavaHost: %s before the first renderer init ignored", what);
        return nullptr;
    }
    // There is no thread test, as input may come from any thread. The view is stored before
    // started_ turns true and is not replaced afterwards, so the pointer stays valid.
    return view_.get();
}

void JavaHost::rendererInit(int widthPixels, int heightPixels) {
    std::lock_guard<std::recursive_mutex> entry(entryMutex_);
    if (started_.load()) {
        // The surface was re-created, maybe on a new renderer thread (the activity was made
        // again in this process): the engine follows the renderer to the calling thread, every
        // texture goes up again, the scene and the game state stay.
        if (std::this_thread::get_id() != engineThread_.load()) {
            log("JavaHost: renderer init on a new thread; the engine moves to it");
            bindEngineThread();
            clockRunning_ = false;  // the old thread's last frame says nothing about this one
        }
        if (view_->frameSize().width != widthPixels || view_->frameSize().height != heightPixels)
            log("JavaHost: surface re-created at %dx%d; the frame keeps %gx%g", widthPixels, heightPixels,
                static_cast<double>(view_->frameSize().width), static_cast<double>(view_->frameSize().height));
        // The old context's objects went with it: the renderer forgets them first, so that
        // nothing of theirs is deleted in the new one, then starts on the new context.
        renderer_->reloadTextures();
        renderer_->setTargetSize(int(view_->frameSize().width), int(view_->frameSize().height));
        renderer_->ready();
        TextureCache::instance().reloadAllTextures();
        NotificationCenter::instance().postNotification(kEventComeToForeground);
        return;
    }
    if (!factory_) {
        log("JavaHost: renderer init without an application to run ignored");
        return;
    }
    if (widthPixels < 1 || heightPixels < 1) {
        log("JavaHost: surface %dx%d is not usable; renderer init ignored", widthPixels, heightPixels);
        return;
    }
    view_ = std::make_unique<View>(Size{static_cast<float>(widthPixels), static_cast<float>(heightPixels)});
    Director::instance().setOpenGLView(view_.get());
    // Frames and render targets go into the context current on this thread (the host's).
    renderer_ = std::make_unique<Gles2Renderer>(widthPixels, heightPixels, Gles2Renderer::Options{});
    renderer_->ready();
    renderer_->installRenderTargets();
    Director::instance().setRenderer(renderer_.get());
    app_ = factory_();
    if (!app_) {
        log("JavaHost: the application factory gave no application");
        Director::instance().setOpenGLView(nullptr);
        Director::instance().setRenderer(nullptr);
        renderer_.reset();
        view_.reset();
        return;
    }
    ++created_;
    installSound();
    bindEngineThread();
    started_.store(true);
    clockRunning_ = false;
    if (!app_->run()) log("JavaHost: the application's launch failed");
}

void JavaHost::installSound() {
    // Once, at the start. Without an output the device stays closed and silently does nothing
    // (the game goes on).
    auto device = std::make_unique<OpenAlAudioDevice>(nativeSoundDecoders());
    if (device->isOpen()) audio_ = device.get();
    SoundEngine::instance().setDevice(std::move(device));
}

void JavaHost::runFrame(float seconds) {
    renderer_->beginFrame(Color4B{0, 0, 0, 255});
    Director::instance().mainLoop(seconds);
    renderer_->endFrame();
    if (audio_) audio_->update();  // the music's refill and the sounds that ended
}

void JavaHost::renderFrame() {
    std::lock_guard<std::recursive_mutex> entry(entryMutex_);
    if (!engineEntry("frame")) return;
    const auto now = std::chrono::steady_clock::now();
    // This length serves the first frame after a start, a resume or a change of thread, when
    // lastFrame_ gives nothing to measure from.
    float dt = Director::instance().animationInterval();
    if (clockRunning_) dt = std::chrono::duration<float>(now - lastFrame_).count();
    // Taken at the start of the frame, so the time spent in it counts towards the next one. A gap
    // of 0.02 s is passed on as it is, one of 2 s as 0.25 s.
    lastFrame_ = now;
    clockRunning_ = true;
    runFrame(std::clamp(dt, 0.0f, kMaxFrameSeconds));
}

void JavaHost::stepFrame(float seconds) {
    std::lock_guard<std::recursive_mutex> entry(entryMutex_);
    if (!engineEntry("frame")) return;
    // The negated test refuses NaN as well as negative lengths; 0 is accepted.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        log("JavaHost: frame of %g s refused", static_cast<double>(seconds));
        return;
    }
    runFrame(std::min(seconds, kMaxFrameSeconds));
}

namespace {
/// False (logged) when a coordinate is not a finite number: such a touch is refused whole.
bool finitePoints(const char* what, size_t n, const float* xs, const float* ys) {
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            log("JavaHost: %s at (%g, %g) refused: not a finite point", what, static_cast<double>(xs[i]),
                static_cast<double>(ys[i]));
            return false;
        }
    }
    return true;
}
}  // namespace

void JavaHost::touchesBegin(int id, float x, float y) {
    View* v = viewFor("touch");
    if (v && finitePoints("touch begin", 1, &x, &y)) v->handleTouchesBegin(1, &id, &x, &y);
}

void JavaHost::touchesEnd(int id, float x, float y) {
    View* v = viewFor("touch");
    if (v && finitePoints("touch end", 1, &x, &y)) v->handleTouchesEnd(1, &id, &x, &y);
}

namespace {
/// The fingers of an event; arrays of different lengths are cut to the shortest (logged).
size_t fingerCount(const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys) {
    // With 3 ids, 2 x and 3 y, two fingers are used, so no array is read past its end. At 0 the
    // callers drop the event.
    size_t n = std::min({ids.size(), xs.size(), ys.size()});
    if (n != ids.size() || n != xs.size() || n != ys.size())
        log("JavaHost: touch arrays of %zu ids, %zu x and %zu y; %zu fingers used", ids.size(), xs.size(),
            ys.size(), n);
    return n;
}
}  // namespace

void JavaHost::touchesMove(const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys) {
    View* v = viewFor("touch");
    if (!v) return;
    size_t n = fingerCount(ids, xs, ys);
    if (n && finitePoints("touch move", n, xs.data(), ys.data()))
        v->handleTouchesMove(static_cast<int>(n), ids.data(), xs.data(), ys.data());
}

void JavaHost::touchesCancel(const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys) {
    View* v = viewFor("touch");
    if (!v) return;
    size_t n = fingerCount(ids, xs, ys);
    if (n && finitePoints("touch cancel", n, xs.data(), ys.data()))
        v->handleTouchesCancel(static_cast<int>(n), ids.data(), xs.data(), ys.data());
}

void JavaHost::backKey() {
    if (View* v = viewFor("back key")) v->handleBackKey();
}

void JavaHost::acceleration(double x, double y, double z, double timestamp) {
    View* v = viewFor("accelerometer sample");
    if (!v) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(timestamp)) {
        log("JavaHost: accelerometer sample (%g, %g, %g) at %g s refused: not finite", x, y, z, timestamp);
        return;
    }
    v->handleAcceleration(x, y, z, timestamp);
}

void JavaHost::pause() {
    std::lock_guard<std::recursive_mutex> entry(entryMutex_);
    if (!engineEntry("pause") || inBackground_) return;  // the activity may report it twice
    inBackground_ = true;
    app_->applicationDidEnterBackground();
    if (audio_) audio_->suspendOutput();  // whatever the game left sounding
}

void JavaHost::resume() {
    std::lock_guard<std::recursive_mutex> entry(entryMutex_);
    if (!engineEntry("resume") || !inBackground_) return;
    inBackground_ = false;
    clockRunning_ = false;  // the time in the background is not game time
    if (audio_) audio_->resumeOutput();
    app_->applicationWillEnterForeground();
}

}  // namespace engine
