/*
 * Drives the engine from a browser page. run() installs the back ends, launches the application
 * and gives the browser a callback; each callback refits the canvas, advances and draws the game,
 * updates the sound and brings the page's hidden text field in line with the engine's focus. Input
 * comes in from the page's handlers between frames and goes through the finger trackers to the
 * view, or straight to the focused edit box when it is text. The canvas rectangle, the frame size
 * and the fingers down belong together, so a new size lifts the fingers before anything is
 * resized.
 */
#include "engine/platform/web/WebPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <jansson.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/NodeNames.h"
#include "engine/input/Letterbox.h"
#include "engine/input/View.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"
#include "engine/platform/openal/OpenAlAudioDevice.h"
#include "engine/platform/openal/VorbisDecoder.h"
#include "engine/platform/web/WebEvents.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebRenderer.h"
#include "engine/platform/web/WebServices.h"
#include "engine/services/HttpClient.h"
#include "engine/services/JavaSide.h"
#include "engine/services/SoundEngine.h"
#include "engine/services/UserDefaults.h"

namespace engine {

namespace {

// The platform whose loop the browser holds. It is set only once run() has succeeded and cleared
// by that same platform's destructor.
WebPlatform* running = nullptr;

}  // namespace

WebPlatform::WebPlatform(WebOptions options) : options_(std::move(options)) {}

WebPlatform::~WebPlatform() {
    // The loop holds a raw pointer to this object, so it is cancelled before the object goes. A
    // platform that never started must not stop another one's loop.
    if (running == this) {
        emscripten_cancel_main_loop();
        running = nullptr;
    }
}

WebPlatform* WebPlatform::current() { return running; }

// Starting -------------------------------------------------------------------------------------

void WebPlatform::launch() {
    // The console is the page's log.
    setLogSink([](const std::string& line) { splashkin_web_log(line.c_str()); });
    // The writable path comes before persistWritableFiles(), which resolves its names against it
    // and puts the stored files there. All of it is done before the application is made, so the
    // application finds them in place.
    FileUtils& files = FileUtils::instance();
    files.setAssetDirectory(options_.assetDirectory);
    files.setWritablePath(options_.writableDirectory);
    web::persistWritableFiles(options_.persistedFiles);

    FreeTypeTextRasterizer::installForNodes();
    HttpClient::instance().setTransport(web::makeFetchTransport());
    JavaSide::setBackend(std::make_unique<web::WebJavaBackend>());
    Application::setBackend(std::make_unique<web::WebAppBackend>(options_.language));
    // The browser's OpenAL on Web Audio; the page's pack holds Ogg Vorbis only (its ".m4a" is
    // converted when the pack is made). Browsers start it silent until the first gesture.
    SoundDecoders decoders;
    decoders.push_back(std::make_unique<VorbisDecoder>());
    auto device = std::make_unique<OpenAlAudioDevice>(std::move(decoders));
    // Taken before the move below, and null for a device that did not open, which is what the
    // later audio calls test. The sound engine receives the device either way.
    audio_ = device->isOpen() ? device.get() : nullptr;
    if (!audio_) log("web: no sound here (%s); the game goes on silent", device->failure().c_str());
    SoundEngine::instance().setDevice(std::move(device));

    // A starting size only: fitCanvas() replaces it once the page reports a usable viewport. The
    // fit comes before the renderer, which is then created at the fitted frame size; inside that
    // first fit renderer_ is still null and is skipped.
    view_ = std::make_unique<View>(Size{320, 480});
    fitCanvas();
    renderer_ = web::createPageRenderer(options_.canvas, view_->frameSize());
    Director& director = Director::instance();
    director.bindToCurrentThread();
    director.setOpenGLView(view_.get());
    director.setRenderer(renderer_.get());
    // The handlers go in last because they call into this object, whose view and renderer are
    // settled by now. The application does not exist yet, which is why visibility() checks for it.
    web::listenToPage(*this, options_.canvas);
}

int WebPlatform::run(const AppFactory& factory) {
    // Refuses a second start, from this platform or another, before launch() can replace the back
    // ends the running game is using.
    if (running) {
        log("web: already running; run ignored");
        return 1;
    }
    // The back ends precede the factory, so that even the application's constructor can use files,
    // services and the director.
    launch();
    app_ = factory ? factory() : nullptr;
    if (!app_) {
        log("web: the application factory gave no application");
        return 1;
    }
    // On this failure, as on the one above, running stays null: no frames are requested and
    // current() gives null.
    if (!app_->run()) {
        log("web: the application did not launch");
        return 1;
    }
    // The frame clock starts here, so the first step does not include the time the launch took.
    running = this;
    lastFrameAt_ = emscripten_get_now();
    // The browser's animation frames; main returns and the page keeps running.
    emscripten_set_main_loop_arg(&WebPlatform::frameThunk, this, 0, 0);
    return 0;
}

// Frames ---------------------------------------------------------------------------------------

void WebPlatform::frameThunk(void* self) { static_cast<WebPlatform*>(self)->frame(); }

void WebPlatform::frame() {
    const double now = emscripten_get_now();
    // A frame 16 ms after the last gives 0.016 s, a stall of 5 s gives 0.1 s, and a clock that
    // stepped back gives 0.
    const double dt = options_.fixedStep ? kFixedStepSeconds
                                         : std::clamp((now - lastFrameAt_) / 1000.0, 0.0, kMaxFrameSeconds);
    // Moved on before the early returns below, so that time spent held or not animating is not
    // added to the next step.
    lastFrameAt_ = now;
    // With holdAt_ at 3, three frames run and the fourth callback returns here, until the hold is
    // raised or set to 0.
    if (holdAt_ && frames_ >= holdAt_) return;
    Director& director = Director::instance();
    if (inBackground_ || !director.isAnimating()) return;
    fitCanvas();

    // Read before the main loop: should that change scenes, the cost still goes to the scene the
    // frame began with.
    const std::string scene = mainLayerClassName(director.runningScene());
    const double start = emscripten_get_now();
    // Without a renderer the director still advances; only the drawing around it is left out.
    if (renderer_) renderer_->beginFrame(Color4B{0, 0, 0, 255});
    director.mainLoop(static_cast<float>(dt));
    if (renderer_) renderer_->endFrame();
    if (audio_) audio_->update();
    const double end = emscripten_get_now();
    ++frames_;

    SceneFrameTimes& times = frameTimes_[scene];
    ++times.frames;
    times.totalMs += end - start;
    times.maxMs = std::max(times.maxMs, end - start);
    // Zero stands for "not yet", so this happens once. The clock counts from about the page's
    // load, so its plain reading is the elapsed time.
    if (firstFrameMs_ == 0 && renderer_) {
        firstFrameMs_ = end;
        log("web: first frame drawn %.0f ms after the page started", firstFrameMs_);
    }
    // Comes after the main loop, so that a focus change made during this frame reaches the page's
    // field at once.
    followEditFocus();
}

Rect WebPlatform::canvasArea(Size viewport) {
    // The game is portrait only: an upright viewport is all canvas, a landscape one shows the
    // design's shape in its middle, bars beside.
    if (viewport.width <= viewport.height) return {Vec2{}, viewport};
    // For example, a 1600 by 900 viewport gets a canvas 600 wide and 900 high at (500, 0).
    return Letterbox::fit(kLandscapeShape, viewport).contentRect(kLandscapeShape);
}

// Polls the viewport at launch and on each animated frame. It first places the canvas in CSS
// pixels, then works out its drawing size in device pixels, and only when that size changed do the
// fingers, view, renderer and mouse tracker follow.
void WebPlatform::fitCanvas() {
    double width = 0, height = 0;
    splashkin_web_viewport(&width, &height);
    // Negated so that NaN is turned away as well as sizes below one pixel; the last good fit then
    // stays.
    if (!(width >= 1 && height >= 1)) return;
    const Size viewport{float(width), float(height)};
    if (viewport == viewport_) return;
    viewport_ = viewport;
    canvasArea_ = canvasArea(viewport);
    splashkin_web_place_canvas(options_.canvas.c_str(), canvasArea_.origin.x, canvasArea_.origin.y,
                               canvasArea_.size.width, canvasArea_.size.height);
    // A 390 by 844 canvas at density 3 gets 1170 by 2532 pixels. A density below 1 counts as 1,
    // and neither side falls below one pixel.
    const double density = std::max(1.0, emscripten_get_device_pixel_ratio());
    const Size pixels{float(std::max(1L, std::lround(canvasArea_.size.width * density))),
                      float(std::max(1L, std::lround(canvasArea_.size.height * density)))};
    // The canvas can move while keeping its size: widening a landscape viewport from 1600 to 1700
    // at the same height only widens the bars. The fingers may then stay down.
    if (view_->frameSize() == pixels) return;
    // Fingers are in pixels of the old size; lift them rather than jump them.
    cancelAllTouches();
    // The drawing buffer, view, renderer and mouse tracker all take the same size here.
    // cssToFrame() scales by the view's size, so a view left behind would put touches in the wrong
    // place.
    emscripten_set_canvas_element_size(options_.canvas.c_str(), int(pixels.width), int(pixels.height));
    view_->setFrameSize(pixels);
    if (renderer_) web::resizePageRenderer(*renderer_, int(pixels.width), int(pixels.height));
    mouse_.newFrame(pixels);
    log("web: canvas %gx%g CSS pixels at (%g, %g), %gx%g frame pixels", double(canvasArea_.size.width),
        double(canvasArea_.size.height), double(canvasArea_.origin.x), double(canvasArea_.origin.y),
        double(pixels.width), double(pixels.height));
}

Vec2 WebPlatform::cssToFrame(double x, double y) const {
    const Size css = canvasArea_.size;
    // Without a view or a fitted canvas there is no scale to apply, so the point passes through
    // unchanged.
    if (!view_ || !(css.width > 0 && css.height > 0)) return {float(x), float(y)};
    // On a canvas 390 CSS pixels wide with a frame of 1170, x = 100 becomes 300. The point is
    // relative to the canvas's corner, so the canvas's origin plays no part.
    const Size frame = view_->frameSize();
    return {float(x * frame.width / css.width), float(y * frame.height / css.height)};
}

namespace {

/// The edit box a tap at the window point would focus: shown, touchable, under the point.
const EditBox* editBoxAt(const Node* node, Vec2 point) {
    // A hidden node rules out everything beneath it, including boxes that are themselves marked
    // visible.
    if (!node || !node->isVisible()) return nullptr;
    // Children are tried before the node itself, in the order children() gives them, and the first
    // match ends the search.
    for (const Node* child : node->children())
        if (const EditBox* box = editBoxAt(child, point)) return box;
    const auto* box = dynamic_cast<const EditBox*>(node);
    if (!box || !box->isTouchEnabled() || !box->isRunning()) return nullptr;
    // In the box's own space its rectangle starts at zero, wherever its parents have put it.
    const Vec2 p = box->convertToNodeSpace(point);
    return Rect(Vec2{}, box->contentSize()).containsPoint(p) ? box : nullptr;
}

// Gives the mode the page's text field is told: 0 for no box, 1 for an e-mail box, 2 for other
// boxes.
int keyboardModeFor(const EditBox* box) {
    return !box ? 0 : box->inputMode() == EditBoxInputMode::EmailAddress ? 1 : 2;
}

}  // namespace

void WebPlatform::focusTextFieldFor(Vec2 framePixel) {
    // Phones show their keyboard only for a field focused while the finger's touch is being
    // handled, and the box itself takes the focus a frame later: the field goes first.
    const EditBox* box = view_ ? editBoxAt(Director::instance().runningScene(), view_->convertToGL(framePixel)) : nullptr;
    const int mode = keyboardModeFor(box);
    // A tap outside the boxes does not blur the field here; followEditFocus() does that once the
    // engine's focus is gone.
    if (!mode || mode == keyboardMode_) return;
    // Remembered so that followEditFocus() does not ask the page again when the box takes the
    // focus in the same mode.
    keyboardMode_ = mode;
    splashkin_web_text_field(mode);
}

void WebPlatform::followEditFocus() {
    const int mode = keyboardModeFor(EditBox::focused());
    // Modes are compared, not boxes: going from one ordinary box to another sends the page
    // nothing, going to an e-mail box does.
    if (mode == keyboardMode_) return;
    keyboardMode_ = mode;
    splashkin_web_text_field(mode);
}

// Input ----------------------------------------------------------------------------------------

void WebPlatform::touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers) {
    if (view_) view_->handleTouches(phase, fingers);
}

void WebPlatform::mouseTouches(const MouseTouches::Events& events) {
    for (const auto& event : events) touches(event.phase, event.fingers);
}

// Turns the browser's finger identifiers into the engine's touch ids through screen_. A finger for
// which down() or up() yields nothing is left out of the event.
void WebPlatform::screenTouch(TouchPhase phase, const std::vector<std::pair<int64_t, Vec2>>& changed) {
    std::vector<std::pair<int, Vec2>> sent;
    for (const auto& [identifier, p] : changed) {
        const ScreenFingers::Key key{0, identifier};
        switch (phase) {
            case TouchPhase::Began:
                if (auto id = screen_.down(key, p)) sent.emplace_back(*id, p);
                break;
            case TouchPhase::Moved: screen_.move(key, p); break;
            case TouchPhase::Ended:
                // Only a finger that was really lifted counts as a tap on a box; a cancelled one
                // goes straight to the release below.
                focusTextFieldFor(p);
                [[fallthrough]];
            case TouchPhase::Cancelled:
                if (auto lifted = screen_.up(key, p)) sent.push_back(*lifted);
                break;
        }
    }
    // As on a device, a move carries every finger down.
    if (phase == TouchPhase::Moved) sent = screen_.all();
    touches(phase, sent);
}

// Mouse and canvas fingers are tracked apart, so both sets are lifted and sent to the view as one
// cancelled event.
void WebPlatform::cancelAllTouches() {
    if (!view_) return;
    std::vector<std::pair<int, Vec2>> down = mouse_.liftAll();
    for (const auto& finger : screen_.liftAll()) down.push_back(finger);
    touches(TouchPhase::Cancelled, down);
}

void WebPlatform::backKey() {
    log("web: back key");
    if (view_) view_->handleBackKey();
}

void WebPlatform::shake() {
    log("web: shake");
    // A single sample along x alone, its time turned from milliseconds into seconds.
    if (view_) view_->handleAcceleration(kShakeG, 0, 0, emscripten_get_now() / 1000);
}

void WebPlatform::home() {
    // Calling an empty std::function would throw, so an unset handler ends here.
    if (!options_.onHomeKey) {
        log("web: home key: nothing to send it to");
        return;
    }
    log("web: home key");
    options_.onHomeKey();
}

void WebPlatform::accelerate(double xG, double yG, double zG, double timestampSeconds) {
    // One NaN or infinite axis drops the whole sample.
    if (!view_ || !std::isfinite(xG) || !std::isfinite(yG) || !std::isfinite(zG)) return;
    view_->handleAcceleration(xG, yG, zG, timestampSeconds);
}

void WebPlatform::visibility(bool hidden) {
    // Repeated reports of the same state stop here, so the application gets its background and
    // foreground calls in turn.
    if (!app_ || hidden == inBackground_) return;
    inBackground_ = hidden;
    if (hidden) {
        cancelAllTouches();  // a finger cannot stay down on a page that went away
        log("web: to the background");
        // Called before the output is suspended, and its counterpart below after the output
        // resumes, so both calls find the sound running.
        app_->applicationDidEnterBackground();
        if (audio_) audio_->suspendOutput();
    } else {
        log("web: to the foreground");
        // Keeps the time away out of the first step after the return.
        lastFrameAt_ = emscripten_get_now();
        if (audio_) audio_->resumeOutput();
        app_->applicationWillEnterForeground();
    }
}

void WebPlatform::typed(const std::string& utf8) {
    // With no box focused the text is dropped, and so are the backspace and return below.
    if (EditBox* box = EditBox::focused()) box->insertText(utf8);
}

void WebPlatform::erased() {
    if (EditBox* box = EditBox::focused()) box->deleteBackward();
}

void WebPlatform::returned() {
    if (EditBox* box = EditBox::focused()) box->returnPressed();
}

// Diagnostics ----------------------------------------------------------------------------------

std::string WebPlatform::stateJson() const {
    // json_object_set_new() takes over the value it is given, so releasing root at the end
    // releases the whole tree.
    Director& director = Director::instance();
    json_t* root = json_object();
    const std::string scene = mainLayerClassName(director.runningScene());
    json_object_set_new(root, "scene", scene.empty() ? json_null() : json_string(scene.c_str()));
    json_object_set_new(root, "depth", json_integer(json_int_t(director.sceneStackDepth())));
    json_object_set_new(root, "frame", json_integer(json_int_t(frames_)));
    json_object_set_new(root, "background", json_boolean(inBackground_));
    json_object_set_new(root, "canvas", json_pack("[f, f, f, f]", double(canvasArea_.origin.x), double(canvasArea_.origin.y),
                                                  double(canvasArea_.size.width), double(canvasArea_.size.height)));
    json_object_set_new(root, "framePixels", json_pack("[f, f]", double(view_->frameSize().width),
                                                       double(view_->frameSize().height)));
    json_object_set_new(root, "drawing", json_boolean(renderer_ != nullptr));
    json_object_set_new(root, "sound", json_boolean(audio_ != nullptr));
    json_object_set_new(root, "firstFrameMs", json_real(firstFrameMs_));
    const MusicState& music = SoundEngine::instance().music();
    json_object_set_new(root, "music", json_pack("{s:s, s:b}", "file", music.file.c_str(), "playing", music.playing));
    // Effect ids are left out, so a file sounding twice is listed twice.
    json_t* effects = json_array();
    for (const auto& [id, effect] : SoundEngine::instance().effects())
        json_array_append_new(effects, json_string(effect.file.c_str()));
    json_object_set_new(root, "effects", effects);
    json_t* defaults = json_object();
    for (const auto& [key, entry] : UserDefaults::instance().entries())
        json_object_set_new(defaults, key.c_str(), json_string(entry.text.c_str()));
    json_object_set_new(root, "defaults", defaults);
    json_t* times = json_object();
    for (const auto& [name, t] : frameTimes_) {
        json_t* one = json_object();
        json_object_set_new(one, "frames", json_integer(json_int_t(t.frames)));
        // Three frames totalling 12 ms give a mean of 4; the test keeps a zero count from
        // dividing.
        json_object_set_new(one, "meanMs", json_real(t.frames ? t.totalMs / double(t.frames) : 0));
        json_object_set_new(one, "maxMs", json_real(t.maxMs));
        json_object_set_new(times, name.c_str(), one);
    }
    json_object_set_new(root, "frameTimes", times);
    const EditBox* box = EditBox::focused();
    json_object_set_new(root, "editing", box ? json_string(box->text().c_str()) : json_null());
    // The text is malloc'd, or null on failure, when "{}" takes its place. It is copied into out
    // before being freed.
    char* text = json_dumps(root, JSON_COMPACT | JSON_ENSURE_ASCII);
    json_decref(root);
    std::string out = text ? text : "{}";
    std::free(text);
    return out;
}

}  // namespace engine
