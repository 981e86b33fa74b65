#include "engine/platform/sdl/DesktopPlatform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/Letterbox.h"
#include "engine/input/Touch.h"
#include "engine/input/View.h"
#include "engine/nodes/EditBox.h"
#include "engine/platform/ffmpeg/FfmpegSoundDecoder.h"
#include "engine/platform/openal/OpenAlAudioDevice.h"
#include "engine/platform/sdl/SdlGles2Window.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/OffscreenCanvas.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"
#include "engine/services/JavaSide.h"
#include "engine/services/SoundEngine.h"

namespace engine {

namespace {

/// The application's platform services on the desktop: the language of the options or LANG,
/// links through the desktop's opener, message boxes as notices over the frame.
class DesktopAppBackend : public AppBackend {
public:
    DesktopAppBackend(DesktopOverlay& overlay, std::function<double()> clock, std::string language)
        : overlay_(overlay), clock_(std::move(clock)), language_(std::move(language)) {
        if (language_.empty()) language_ = RecordingAppBackend::defaultLanguageCode();
    }

    std::string languageCode() override { return language_; }

    bool openURL(const std::string& url) override {
        // Only a plain "scheme:rest" link goes to the opener, so nothing in it can pass as one of
        // the opener's own options or smuggle control characters.
        bool ok = !url.empty() && std::isalpha(static_cast<unsigned char>(url[0]));
        size_t colon = url.find(':');
        ok = ok && colon != std::string::npos && colon > 0;
        for (size_t i = 0; ok && i < colon; ++i) {
            const char c = url[i];
            ok = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
        for (char c : url) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        if (!ok) {
            log("desktop: \"%s\" is not a link; not opened", url.c_str());
            return false;
        }
        log("desktop: open URL %s", url.c_str());
        if (SDL_OpenURL(url.c_str()) != 0) {
            log("desktop: the link could not be opened (%s)", SDL_GetError());
            return false;
        }
        return true;
    }

    void messageBox(const std::string& text, const std::string& title) override {
        log("desktop: message box \"%s\": %s", title.c_str(), text.c_str());
        overlay_.showMessage(text, title, clock_());
    }

private:
    DesktopOverlay& overlay_;
    std::function<double()> clock_;
    std::string language_;
};

}  // namespace

const std::vector<KeyBinding>& DesktopPlatform::keyBindings() {
    static const std::vector<KeyBinding> keys = {
        {"Left mouse button", "one finger: press, drag, release"},
        {"Ctrl + left mouse",
         "pinch and twist: hold Ctrl on the middle of the thing, press beside it, drag away or round it (a second "
         "finger mirrors the mouse around where Ctrl went down)"},
        {"Escape, Backspace", "the back key (Backspace deletes while typing)"},
        {"F2 or S", "shake the device: one 2 g sample"},
        {"Home or F3", "the home message: back to the title"},
        {"Typing, Return", "text into the focused edit box"},
        {"F1 or H", "show or hide this help"},
        {"Ctrl + Q", "quit"},
    };
    return keys;
}

Size DesktopPlatform::fitWindowSize(Size frame, Size usable) {
    if (!(frame.width >= 1 && frame.height >= 1)) return {640, 960};
    if (!(usable.width >= 1 && usable.height >= 1)) return frame;
    const float scale = std::min({1.0f, usable.width / frame.width, usable.height / frame.height});
    return {std::max(1.0f, std::floor(frame.width * scale)), std::max(1.0f, std::floor(frame.height * scale))};
}

DesktopPlatform::DesktopPlatform(DesktopOptions options) : options_(std::move(options)) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const KeyBinding& k : keyBindings()) rows.emplace_back(k.keys, k.action);
    overlay_.setHelp("Keys", std::move(rows));
}

DesktopPlatform::~DesktopPlatform() { close(); }

double DesktopPlatform::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - clockStart_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

uint32_t DesktopPlatform::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

// Opening and closing --------------------------------------------------------------------------

bool DesktopPlatform::open() {
    Size frame = options_.frameSize;
    if (!(frame.width >= 1 && frame.height >= 1 && frame.width <= kMaxTargetSide && frame.height <= kMaxTargetSide)) {
        log("desktop: frame size %gx%g is not usable; using 640x960", double(frame.width), double(frame.height));
        frame = {640, 960};
    }
    // A mouse is not a touch screen and a touch screen is not a mouse: each is mapped once, here.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("desktop: no video (%s)", SDL_GetError());
        return false;
    }
    videoInit_ = true;
    FreeTypeTextRasterizer::installForNodes();
    OffscreenCanvas::installForNodes();
    clockStart_ = SDL_GetPerformanceCounter();

    Size windowSize = frame;
    SDL_Rect usable;
    if (options_.fitToScreen && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Room for the window's title bar and borders.
        windowSize = fitWindowSize(frame, {usable.w * 0.95f, usable.h * 0.92f});
    }
    if (options_.gles2) SdlGles2Window::requestContext();
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               int(windowSize.width), int(windowSize.height),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options_.gles2 ? SDL_WINDOW_OPENGL : 0));
    if (!window_) {
        log("desktop: cannot open a window (%s)", SDL_GetError());
        return false;
    }
    // The frame is the phone's screen and keeps its size; the window only shows it, letterboxed.
    frame_ = frame;
    if (!openRenderer(frame)) return false;
    view_ = std::make_unique<View>(frame);
    mouse_.newFrame(frame);
    const Size output = outputSize();
    log("desktop: frame %gx%g pixels in a window of %gx%g, renderer \"%s\"", double(frame.width),
        double(frame.height), double(output.width), double(output.height),
        gles2_ ? gles2_->driverName().c_str() : renderer_->driverName().c_str());
    SDL_StartTextInput();
    return true;
}

bool DesktopPlatform::openRenderer(Size frame) {
    if (options_.gles2) {
        gles2_ = SdlGles2Window::create(window_, int(frame.width), int(frame.height));
        return gles2_ != nullptr;
    }
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl_) {
        log("desktop: no accelerated renderer (%s); using SDL's software renderer", SDL_GetError());
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!sdl_) {
        log("desktop: cannot draw into the window (%s)", SDL_GetError());
        return false;
    }
    SdlRenderer::Options ro;
    ro.frameTexture = true;  // frames can be read back (screenshots) and are copied to the window
    ro.present = true;
    ro.releasesPixels = true;
    renderer_ = std::make_unique<SdlRenderer>(sdl_, int(frame.width), int(frame.height), ro);
    return true;
}

Renderer& DesktopPlatform::frameRenderer() const {
    if (gles2_) return gles2_->renderer();
    return *renderer_;
}

Size DesktopPlatform::drawingSize() const {
    if (gles2_) return Size(float(gles2_->renderer().widthPixels()), float(gles2_->renderer().heightPixels()));
    if (renderer_) return Size(float(renderer_->widthPixels()), float(renderer_->heightPixels()));
    return Size{};
}

void DesktopPlatform::launch() {
    if (!options_.assetDirectory.empty()) FileUtils::instance().setAssetDirectory(options_.assetDirectory);
    if (!options_.writableDirectory.empty()) FileUtils::instance().setWritablePath(options_.writableDirectory);
    if (options_.sound) {
        // Without a sound card the device stays closed and silently does nothing (it records
        // nothing either, so a long session does not pile calls up).
        auto device = std::make_unique<OpenAlAudioDevice>(nativeSoundDecoders(), options_.soundOutput);
        audio_ = device->isOpen() ? device.get() : nullptr;
        SoundEngine::instance().setDevice(std::move(device));
        ownsSoundDevice_ = true;
    } else {
        SoundEngine::instance().setDevice(nullptr);
    }
    // Without a Java VM, calls to the Java side are recorded and logged.
    if (!JavaSide::recordingBackend()) JavaSide::setBackend(nullptr);
    Application::setBackend(std::make_unique<DesktopAppBackend>(
        overlay_, [this] { return now(); }, options_.language));
    Director& director = Director::instance();
    director.setOpenGLView(view_.get());
    director.setRenderer(&frameRenderer());
}

void DesktopPlatform::close() {
    if (app_ || (view_ && Director::instance().openGLView() == view_.get())) {
        // Scenes first (they may still reach the application, the sound or the view as they go),
        // then the application, then the services and the window.
        Director::reset();
        AutoreleasePool::current().drain();
        app_.reset();
    }
    Director& director = Director::instance();
    if (view_ && director.openGLView() == view_.get()) director.setOpenGLView(nullptr);
    if ((renderer_ || gles2_) && director.renderer() == &frameRenderer()) director.setRenderer(nullptr);
    if (ownsSoundDevice_) {
        SoundEngine::instance().setDevice(nullptr);  // closes the sound output
        ownsSoundDevice_ = false;
    }
    audio_ = nullptr;
    if (dynamic_cast<DesktopAppBackend*>(&Application::backend())) Application::setBackend(nullptr);
    overlay_.releaseTextures();
    renderer_.reset();
    gles2_.reset();
    view_.reset();
    if (sdl_) destroySdlRenderer(sdl_);
    sdl_ = nullptr;
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    if (videoInit_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The video driver keeps helpers (the session-bus link of input methods) that only a
        // full shutdown ends; do that when nothing else of SDL is in use.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    videoInit_ = false;
    screenFingers_.liftAll();
    mouse_.clear();
    focused_ = true;
    minimized_ = inBackground_ = false;
}

// The loop -------------------------------------------------------------------------------------

int DesktopPlatform::run(const AppFactory& factory) {
    if (window_) {
        log("desktop: already running; run ignored");
        return 1;
    }
    if (!open()) {
        close();
        return 1;
    }
    launch();
    app_ = factory ? factory() : nullptr;
    if (!app_) {
        log("desktop: the application factory gave no application");
        close();
        return 1;
    }
    if (!app_->run()) {
        close();
        return 1;
    }
    if (options_.showHelpHint) overlay_.showHint("F1: keys", now());

    running_ = true;
    frames_ = 0;
    double last = now();
    while (running_) {
        SDL_Event event;
        if (inBackground_) {
            // Nothing is drawn in the background; wait for the window to come back.
            if (SDL_WaitEventTimeout(&event, 100)) handle(event);
            last = now();
        }
        while (running_ && SDL_PollEvent(&event)) handle(event);
        flushScreenFingerMoves();
        if (!running_ || inBackground_) continue;

        const double start = now();
        frame(std::clamp(start - last, 0.0, kMaxFrameSeconds));
        last = start;
        ++frames_;
        if (options_.onFrame && !options_.onFrame(*this)) running_ = false;
        if (Director::instance().hasEnded()) {
            log("desktop: the director ended; closing the window");
            running_ = false;
        }
        // Wait out the rest of the frame's slot (the clock may be far ahead after a stall).
        const double interval = std::max(1.0 / 240, static_cast<double>(Director::instance().animationInterval()));
        const double left = start + interval - now();
        if (left > 0.0005) SDL_Delay(static_cast<Uint32>(left * 1000));
    }
    close();
    return 0;
}

void DesktopPlatform::frame(double dt) {
    if (audio_) audio_->update();
    if (renderer_) renderer_->setPresentArea(frameArea());
    Renderer& renderer = frameRenderer();
    renderer.beginFrame(Color4B{0, 0, 0, 255});
    Director::instance().mainLoop(static_cast<float>(dt));
    overlay_.draw(renderer, *view_, now());
    renderer.endFrame();
    if (gles2_) gles2_->present(frameArea());
}

std::optional<Image> DesktopPlatform::captureFrame() {
    return renderer_ || gles2_ ? frameRenderer().captureFrame() : std::nullopt;
}

Size DesktopPlatform::outputSize() const {
    int w = 0, h = 0;
    if (!window_) return {};
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
#else
    // The renderer's output size is its target's while the frame texture is bound.
    SDL_Texture* target = sdl_ ? SDL_GetRenderTarget(sdl_) : nullptr;
    if (target) SDL_SetRenderTarget(sdl_, nullptr);
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
    if (target) SDL_SetRenderTarget(sdl_, target);
#endif
    return {float(w), float(h)};
}

Rect DesktopPlatform::frameArea() const { return Letterbox::fit(frame_, outputSize()).contentRect(frame_); }

Vec2 DesktopPlatform::outputToFramePixels(Vec2 output) const {
    return Letterbox::fit(frame_, outputSize()).toContent(output);
}

Vec2 DesktopPlatform::windowToFramePixels(float x, float y) const {
    if (!window_ || !view_) return {x, y};
    // Window coordinates are the output's pixels on a plain screen, fewer on a high-density one.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size output = outputSize();
    const float sx = ww > 0 ? output.width / float(ww) : 1, sy = wh > 0 ? output.height / float(wh) : 1;
    return outputToFramePixels({x * sx, y * sy});
}

// Events ---------------------------------------------------------------------------------------

void DesktopPlatform::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT: handleWindowEvent(event); break;
        case SDL_KEYDOWN: handleKey(event, true); break;
        case SDL_KEYUP: handleKey(event, false); break;
        case SDL_TEXTINPUT:
            if (EditBox* box = EditBox::focused()) box->insertText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN: handleMouseButton(event, true); break;
        case SDL_MOUSEBUTTONUP: handleMouseButton(event, false); break;
        case SDL_MOUSEMOTION: handleMouseMotion(event); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(event); break;
        default: break;
    }
}

void DesktopPlatform::handleWindowEvent(const SDL_Event& event) {
    if (event.window.windowID != windowId()) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        // Shown and hidden are not counted: SDL hides and shows the window while it sets up the
        // renderer, which is no trip to the background.
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        // A new window size changes nothing but where the frame shows in it (each frame
        // asks), so fingers down stay where they are on the frame.
        case SDL_WINDOWEVENT_SIZE_CHANGED: return;
        case SDL_WINDOWEVENT_CLOSE: running_ = false; return;
        default: return;
    }
    updateBackground();
}

void DesktopPlatform::updateBackground() {
    const bool background = !focused_ || minimized_;
    if (background == inBackground_ || !app_) return;
    inBackground_ = background;
    if (background) {
        cancelAllTouches();  // a finger cannot stay down on a window that went away
        log("desktop: to the background");
        app_->applicationDidEnterBackground();
    } else {
        log("desktop: to the foreground");
        app_->applicationWillEnterForeground();
    }
}

void DesktopPlatform::handleKey(const SDL_Event& event, bool down) {
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
        // Without a view there is nothing to touch, but the pivot still follows.
        const MouseTouches::Events events = mouse_.setCtrl(down);
        if (view_) touches(events);
        return;
    }
    if (!down) return;
    const bool repeat = event.key.repeat != 0;
    EditBox* typing = EditBox::focused();
    const bool ctrl = mouse_.ctrlHeld() || (event.key.keysym.mod & KMOD_CTRL) != 0;
    switch (key) {
        case SDLK_ESCAPE:
            if (!repeat) backKey();
            return;
        case SDLK_BACKSPACE:
            if (typing) typing->deleteBackward();  // held down, it goes on deleting
            else if (!repeat) backKey();
            return;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (typing && !repeat) typing->returnPressed();
            return;
        case SDLK_F1:
            if (!repeat) overlay_.toggleHelp();
            return;
        case SDLK_F2:
            if (!repeat) shake();
            return;
        case SDLK_HOME:
        case SDLK_F3:
            if (!repeat) home();
            return;
        default: break;
    }
    if (ctrl && key == SDLK_q) {
        running_ = false;
        return;
    }
    // Letters are text while an edit box has the focus.
    if (typing || repeat || ctrl) return;
    if (key == SDLK_h) overlay_.toggleHelp();
    else if (key == SDLK_s) shake();
}

void DesktopPlatform::backKey() {
    log("desktop: back key");
    view_->handleBackKey();
}

void DesktopPlatform::shake() {
    log("desktop: shake");
    view_->handleAcceleration(kShakeG, 0, 0, now());
}

void DesktopPlatform::home() {
    if (!options_.onHomeKey) {
        log("desktop: home key: nothing to send it to");
        return;
    }
    log("desktop: home key");
    options_.onHomeKey();
}

// Touches --------------------------------------------------------------------------------------

void DesktopPlatform::touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers) {
    if (view_) view_->handleTouches(phase, fingers);
}

void DesktopPlatform::touches(const MouseTouches::Events& events) {
    for (const auto& event : events) touches(event.phase, event.fingers);
}

bool DesktopPlatform::onFrame(Vec2 pixel) const {
    return pixel.x >= 0 && pixel.y >= 0 && pixel.x <= frame_.width && pixel.y <= frame_.height;
}

Vec2 DesktopPlatform::ontoFrame(Vec2 pixel) const {
    return {std::clamp(pixel.x, 0.0f, frame_.width), std::clamp(pixel.y, 0.0f, frame_.height)};
}

void DesktopPlatform::handleMouseButton(const SDL_Event& event, bool down) {
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    if (event.button.windowID != windowId()) return;
    const Vec2 pixel = windowToFramePixels(float(event.button.x), float(event.button.y));
    // A press on the bars beside the frame is off the phone's screen: no touch.
    if (down && !onFrame(pixel)) return;
    touches(down ? mouse_.press(pixel, (SDL_GetModState() & KMOD_CTRL) != 0) : mouse_.release(ontoFrame(pixel)));
}

void DesktopPlatform::handleMouseMotion(const SDL_Event& event) {
    if (event.motion.which == SDL_TOUCH_MOUSEID || event.motion.windowID != windowId()) return;
    // A finger dragged over the bars stays on the frame's edge.
    touches(mouse_.move(ontoFrame(windowToFramePixels(float(event.motion.x), float(event.motion.y)))));
}

void DesktopPlatform::handleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    if (f.touchId == SDL_MOUSE_TOUCHID) return;
    if (f.windowID != 0 && f.windowID != windowId()) return;
    const Size output = outputSize();
    const Vec2 pixel = outputToFramePixels(
        {std::clamp(f.x, 0.0f, 1.0f) * output.width, std::clamp(f.y, 0.0f, 1.0f) * output.height});
    const Vec2 p = ontoFrame(pixel);
    const ScreenFingers::Key key{static_cast<int64_t>(f.touchId), static_cast<int64_t>(f.fingerId)};
    if (event.type == SDL_FINGERMOTION) {
        // Like a device, one move event carries every finger down; moves polled together are sent
        // as one, at the end of the poll or before the next finger goes down or up.
        if (screenFingers_.move(key, p)) screenFingersMoved_ = true;
        return;
    }
    flushScreenFingerMoves();
    if (event.type == SDL_FINGERDOWN) {
        // A finger put down on the margins around the frame touches nothing.
        if (!onFrame(pixel)) return;
        if (auto id = screenFingers_.down(key, p)) touches(TouchPhase::Began, {{*id, p}});
        return;
    }
    if (auto lifted = screenFingers_.up(key, p)) touches(TouchPhase::Ended, {*lifted});
}

void DesktopPlatform::flushScreenFingerMoves() {
    if (!screenFingersMoved_) return;
    screenFingersMoved_ = false;
    touches(TouchPhase::Moved, screenFingers_.all());
}

void DesktopPlatform::cancelAllTouches() {
    if (!view_) return;
    std::vector<std::pair<int, Vec2>> down = mouse_.liftAll();
    for (const auto& finger : screenFingers_.liftAll()) down.push_back(finger);
    screenFingersMoved_ = false;  // the cancel carries the last places
    touches(TouchPhase::Cancelled, down);
}

}  // namespace engine
