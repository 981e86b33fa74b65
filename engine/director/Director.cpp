#include "engine/director/Director.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/actions/ActionManager.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/director/DecodingProbe.h"
#include "engine/director/Transition.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/Input.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/View.h"
#include "engine/nodes/Scheduler.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"

namespace engine {

namespace {
constexpr float kDefaultInterval = 1.0f / 60;

// A scene's whole entry or exit when no transition stands in between.
void enterFully(Scene* scene) {
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void exitFully(Scene* scene) {
    scene->cancelHeldTouches();
    scene->onExitTransitionDidStart();
    scene->onExit();
    scene->cleanup();
}

/// Stops (or lets go on) the timers and actions of every node of the tree.
void haltTree(Node* node) {
    node->pauseSchedulerAndActions();
    for (Node* child : node->children()) haltTree(child);
}

void resumeTree(Node* node) {
    node->resumeSchedulerAndActions();
    for (Node* child : node->children()) resumeTree(child);
}
}  // namespace

struct Director::Request {
    enum Kind { Replace, Push, Pop, PopToRoot, End } kind;
    RefPtr<Scene> scene;
    /// The scenes this request takes away or covers, as they were when it was made: from then
    /// on they hear no input. Halted: a change without a transition, so they also run nothing
    /// more (timers, actions) until they go, or until the request is refused.
    std::vector<WeakRef<Scene>> leaving;
    bool halted = false;
};

struct Director::State {
    Renderer* renderer = nullptr;
    Projection projection = Projection::ThreeD;
    std::vector<RefPtr<Scene>> stack;         // bottom to top
    RefPtr<TransitionScene> transition;       // runs in place of the top while it lasts
    std::vector<Request> requests;            // applied at the start of the next frame
    bool paused = false;
    bool animating = true;
    bool ended = false;
    unsigned long frames = 0;
    float interval = kDefaultInterval;
    unsigned heldFrames = 0;   // frames in a row not drawn: their pictures were still decoding
    bool sceneLeft = false;    // a scene was let go this frame: what only it used can go

    Scheduler& scheduler = Scheduler::shared();
    ActionManager actionManager;
    Input& input = Input::instance();

    Scene* top() const { return stack.empty() ? nullptr : stack.back().get(); }
    bool inStack(const Scene* s) const {
        return std::any_of(stack.begin(), stack.end(), [s](const auto& r) { return r.get() == s; });
    }
    void enterOnTop(Scene* scene) {
        stack.emplace_back(scene);
        enterFully(scene);
    }
    /// Takes the top scene off the stack, then runs its whole exit; it is released last.
    void dropTop() {
        RefPtr<Scene> old = stack.back();
        stack.pop_back();
        exitFully(old.get());
        sceneLeft = true;
    }
};

Director& Director::instance() {
    // Never destroyed: nodes released during static destruction still reach the scheduler.
    static Director* director = new Director();
    return *director;
}

Director::Director() : s_(std::make_unique<State>()) {
    ActionRunner::install(&s_->actionManager);
    // During a transition only the incoming scene hears the back key and feels the device move:
    // the outgoing one is leaving.
    auto staying = [this](const Ref* owner) { return !isInLeavingScene(owner); };
    s_->input.keypadDispatcher().setAudience(staying);
    s_->input.accelerometer().setAudience(staying);
    s_->input.touchDispatcher().setAudience(staying);
}

// Defined here because deleting the State needs its full type, which the header only declares.
Director::~Director() = default;

// Reset ---------------------------------------------------------------------------------------

void Director::reset() { instance().resetState(); }

void Director::resetState() {
    State& s = *s_;
    // Take everything out of the state first, so life-cycle calls made during the teardown (a
    // layer unregistering its handlers) see an empty director and cannot re-enter the stack.
    std::vector<RefPtr<Scene>> scenes;
    if (s.transition) {
        scenes.emplace_back(s.transition.get());
        if (s.transition->outScene() && !s.inStack(s.transition->outScene()))
            scenes.emplace_back(s.transition->outScene());
    }
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) scenes.push_back(*it);
    RefPtr<TransitionScene> transition = std::move(s.transition);
    s.transition.reset();
    s.stack.clear();
    s.requests.clear();

    for (auto& scene : scenes)
        if (scene->isRunning()) scene->onExit();
    for (auto& scene : scenes) scene->cleanup();
    if (transition) transition->releaseScenes();
    transition.reset();
    scenes.clear();

    s.scheduler.unscheduleAll();
    s.actionManager.removeAllActions();
    s.input.reset();
    s.renderer = nullptr;
    s.paused = false;
    s.animating = true;
    s.ended = false;
    s.frames = 0;
    s.heldFrames = 0;
    s.sceneLeft = false;
    s.interval = kDefaultInterval;
    s.projection = Projection::ThreeD;

    runEngineResetHooks();
    AutoreleasePool::current().drain();
}

// View and coordinates ------------------------------------------------------------------------

View* Director::openGLView() const { return s_->input.view(); }

void Director::setOpenGLView(View* view) { s_->input.setView(view); }

Size Director::winSize() const { return s_->input.winSize(); }

Rect Director::visibleRect() const { return s_->input.visibleRect(); }

Vec2 Director::convertToGL(Vec2 viewPoint) const { return s_->input.convertToGL(viewPoint); }

Vec2 Director::convertToUI(Vec2 glPoint) const { return s_->input.convertToUI(glPoint); }

void Director::setProjection(Projection p) { s_->projection = p; }

Projection Director::projection() const { return s_->projection; }

// Scene requests ------------------------------------------------------------------------------

const char* Director::refusalOf(const Scene* scene) const {
    // Gives the reason as the tail of canEnter's log line; null means the scene may enter.
    if (!scene) return "without a scene";
    const TransitionScene* running = s_->transition.get();
    const Scene* target = scene;
    if (auto* t = dynamic_cast<const TransitionScene*>(scene)) {
        if (t == running) return "of the transition that is running";
        // Its scenes were let go when it ended: a transition runs once.
        if (t->hasBegun()) return "of a transition that has already run";
        // What would land on the stack is the in-scene, so the remaining checks look at that and
        // not at the transition.
        target = t->inScene();
        if (!target) return "of a transition without a scene";
    }
    if (s_->inStack(target)) return "of a scene that is already on the stack";
    // Catches the out-scene of a replacing transition, which is off the stack but has not had its
    // onExit yet.
    if (running && running->outScene() == target) return "of the scene that is leaving";
    return nullptr;
}

bool Director::canEnter(Scene* scene, const char* what) const {
    if (const char* why = refusalOf(scene)) {
        log("Director: %s %s ignored", what, why);
        return false;
    }
    return true;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director: runWithScene without a scene ignored");
        return;
    }
    // Only an empty director enters a scene at once; otherwise the call becomes a queued request,
    // so the running scene is not torn down in the middle of its own code.
    if (s_->top() || s_->transition) {
        log("Director: runWithScene while a scene runs; replacing it instead");
        replaceScene(scene);
        return;
    }
    if (!canEnter(scene, "runWithScene")) return;
    enterFirst(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director: replaceScene without a scene ignored");
        return;
    }
    queue({Request::Replace, scene, {}, false});
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director: pushScene without a scene ignored");
        return;
    }
    queue({Request::Push, scene, {}, false});
}

void Director::popScene() { queue({Request::Pop, nullptr, {}, false}); }

void Director::popToRootScene() { queue({Request::PopToRoot, nullptr, {}, false}); }

void Director::end() { queue({Request::End, nullptr, {}, false}); }

void Director::queue(Request r) {
    // The scene in view is on its way out (or under) from this moment: it hears no more input,
    // and, when nothing fades between the two, nothing of it runs in the rest of this frame (a
    // timer of a scene replaced by an action would otherwise still play over its successor).
    if (Scene* top = s_->top()) r.leaving.emplace_back(top);
    if (s_->transition && s_->transition->outScene()) r.leaving.emplace_back(s_->transition->outScene());
    const bool entering = r.kind == Request::Replace || r.kind == Request::Push;
    r.halted = !(entering && (dynamic_cast<TransitionScene*>(r.scene.get()) || refusalOf(r.scene.get())));
    if (r.halted)
        for (auto& leaving : r.leaving) haltTree(leaving.get());
    s_->requests.push_back(std::move(r));
}

Scene* Director::runningScene() const {
    if (s_->transition) return s_->transition.get();
    return s_->top();
}

TransitionScene* Director::runningTransition() const { return s_->transition.get(); }

Scene* Director::incomingScene() const {
    if (!s_->requests.empty()) {
        // Only the last request counts: with a replace followed by a pop in the queue the answer
        // is null, even while a transition runs.
        const Request& last = s_->requests.back();
        if (last.kind != Request::Replace && last.kind != Request::Push) return nullptr;
        if (auto* t = dynamic_cast<TransitionScene*>(last.scene.get())) return t->inScene();
        return last.scene.get();
    }
    return s_->transition ? s_->transition->inScene() : nullptr;
}

bool Director::isInLeavingScene(const Ref* owner) const {
    const auto* node = dynamic_cast<const Node*>(owner);
    if (!node) return false;
    if (s_->transition && s_->transition->outScene() && s_->transition->outScene()->isAncestorOf(node)) return true;
    for (const Request& r : s_->requests)
        for (const auto& leaving : r.leaving)
            if (const Scene* scene = leaving.get(); scene && scene->isAncestorOf(node)) return true;
    return false;
}

size_t Director::sceneStackDepth() const { return s_->stack.size(); }

bool Director::hasPendingSceneChange() const { return !s_->requests.empty(); }

bool Director::hasEnded() const { return s_->ended; }

// Applying changes ----------------------------------------------------------------------------

void Director::applyRequests() {
    // A life-cycle call may make a new request; it waits for the next frame.
    std::vector<Request> batch;
    batch.swap(s_->requests);
    for (const Request& r : batch) {
        // A request that cannot apply changes nothing: it does not cut a running transition short.
        const bool entering = r.kind == Request::Replace || r.kind == Request::Push;
        if (entering && !canEnter(r.scene.get(), r.kind == Request::Push ? "pushScene" : "replaceScene")) {
            if (r.halted)
                for (const auto& leaving : r.leaving)
                    if (Scene* scene = leaving.get(); scene && scene->isRunning()) resumeTree(scene);
            continue;
        }
        if (s_->transition) finishTransition();
        apply(r);
    }
}

void Director::apply(const Request& r) {
    switch (r.kind) {
        case Request::Replace:
        case Request::Push: {
            const bool push = r.kind == Request::Push;
            // On an empty stack replace and push are the same. An end followed by a replace in one
            // batch therefore clears the stack and then starts the new scene here.
            if (!s_->top()) enterFirst(r.scene.get());
            else if (push) pushNow(r.scene.get());
            else replaceNow(r.scene.get());
            break;
        }
        case Request::Pop: popNow(); break;
        case Request::PopToRoot: popToRootNow(); break;
        case Request::End: endNow(); break;
    }
}

// Both callers pass the scene through canEnter first, so a transition that gets here has an
// in-scene.
void Director::enterFirst(Scene* scene) {
    // Nothing to fade from: a transition given as the first scene runs its in-scene directly.
    RefPtr<Scene> keep(scene);
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) scene = t->inScene();
    s_->ended = false;
    s_->enterOnTop(scene);
}

void Director::replaceNow(Scene* scene) {
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) {
        startTransition(t, true);
        return;
    }
    // The old scene has exited and been cleaned up before the new one enters; during that exit
    // runningScene gives the scene below, or null.
    s_->dropTop();
    s_->enterOnTop(scene);
}

void Director::pushNow(Scene* scene) {
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) {
        startTransition(t, false);
        return;
    }
    Scene* covered = s_->top();
    covered->cancelHeldTouches();
    covered->onExit();
    s_->enterOnTop(scene);
}

void Director::popNow() {
    if (s_->stack.empty()) {
        log("Director: popScene with no scene ignored");
        return;
    }
    // Popping the only scene would leave nothing to enter, so it ends the director instead.
    if (s_->stack.size() == 1) {
        endNow();
        return;
    }
    s_->dropTop();
    enterFully(s_->top());
}

void Director::popToRootNow() {
    if (s_->stack.size() <= 1) return;
    // Only the top is running, so only it gets the full exit. With four scenes stacked, the top
    // exits, the two in between are just cleaned up, and the root enters again.
    s_->dropTop();
    // The scenes in between exited when they were covered; they only need their cleanup.
    while (s_->stack.size() > 1) {
        RefPtr<Scene> covered = s_->stack.back();
        s_->stack.pop_back();
        covered->cleanup();
    }
    enterFully(s_->top());
}

void Director::endNow() {
    std::vector<RefPtr<Scene>> scenes(s_->stack.rbegin(), s_->stack.rend());
    s_->stack.clear();
    if (!scenes.empty()) {
        scenes.front()->cancelHeldTouches();
        scenes.front()->onExitTransitionDidStart();
        scenes.front()->onExit();
    }
    for (auto& scene : scenes) scene->cleanup();
    s_->ended = true;
}

void Director::startTransition(TransitionScene* transition, bool replacing) {
    RefPtr<TransitionScene> keep(transition);
    Scene* in = transition->inScene();
    RefPtr<Scene> out = s_->stack.back();
    if (replacing) s_->stack.pop_back();
    s_->stack.emplace_back(in);
    s_->transition = transition;
    transition->begin(out.get(), replacing);
    // The outgoing scene hears no touch during the fade: those it holds end now.
    out->cancelHeldTouches();
    s_->input.touchDispatcher().setDispatchEvents(false);
    transition->onEnter();
    out->onExitTransitionDidStart();
    in->onEnter();
}

void Director::finishTransition() {
    RefPtr<TransitionScene> t = std::move(s_->transition);
    s_->transition.reset();
    if (!t) return;
    if (Scene* out = t->outScene()) {
        out->onExit();
        if (t->replacesOutScene()) out->cleanup();
    }
    t->onExit();
    t->cleanup();
    s_->input.touchDispatcher().setDispatchEvents(true);
    if (Scene* in = t->inScene()) in->onEnterTransitionDidFinish();
    t->releaseScenes();
    s_->sceneLeft = true;
}

// Running -------------------------------------------------------------------------------------

void Director::pause() { s_->paused = true; }

void Director::resume() { s_->paused = false; }

bool Director::isPaused() const { return s_->paused; }

void Director::stopAnimation() { s_->animating = false; }

void Director::startAnimation() { s_->animating = true; }

bool Director::isAnimating() const { return s_->animating; }

void Director::mainLoop(float dt) {
    State& s = *s_;
    if (!s.animating) return;
    if (!(dt >= 0)) dt = 0;  // negative or NaN from a confused clock

    // (1) input queued since the previous frame
    if (View* view = s.input.view())
        view->deliverQueuedEvents(s.input.touchDispatcher(), s.input.keypadDispatcher(), s.input.accelerometer());
    // (2) scene changes
    applyRequests();
    // (3) functions posted from other threads
    s.scheduler.runPendingFunctions();
    // (4) update: actions, per-frame updates, timed calls, then the transition's clock
    if (!s.paused) {
        s.actionManager.update(dt);
        s.scheduler.update(dt);
        if (s.transition) {
            s.transition->step(dt);
            if (s.transition->isDone()) finishTransition();
        }
    }
    // (5) draw, in window points; the renderer maps them to the frame
    Texture::collectAllDecoded();
    FileUtils::instance().finishBackgroundWrites();
    if (s.renderer) {
        if (Scene* scene = runningScene()) {
            if (holdsFrame(*scene)) {
                s.renderer->holdFrame();
                ++s.heldFrames;
            } else {
                s.heldFrames = 0;
                scene->visit(*s.renderer, AffineTransform::identity());
            }
        }
        s.renderer->prepareTextures(Texture::awaitingUpload());
    }
    // (6)
    AutoreleasePool::current().drain();
    if (s.sceneLeft) {
        // The scene that left is gone now: its pictures go too, not at the next scene's purge.
        s.sceneLeft = false;
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
    }
    ++s.frames;
}

bool Director::holdsFrame(Scene& scene) const {
    // A frame that would draw a picture still being decoded is not drawn, when the renderer can
    // show its last one again: the screen waits a frame or two, the game does not.
    const State& s = *s_;
    return Texture::decodingTextures() > 0 && s.heldFrames < kMostHeldFrames && s.renderer->canHoldFrame() &&
           drawsPictureStillDecoding(scene);
}

bool Director::isHoldingFrame() const { return s_->heldFrames > 0; }

unsigned long Director::frameCount() const { return s_->frames; }

float Director::animationInterval() const { return s_->interval; }

void Director::setAnimationInterval(float seconds) {
    ENGINE_ASSERT(seconds > 0, "animation interval must be positive");
    // Tested again so that zero, a negative value or NaN never replaces the stored interval, even
    // if execution goes on past the assert.
    if (seconds > 0) s_->interval = seconds;
}

// Services ------------------------------------------------------------------------------------

Scheduler& Director::scheduler() { return s_->scheduler; }

ActionManager& Director::actionManager() { return s_->actionManager; }

TouchDispatcher& Director::touchDispatcher() { return s_->input.touchDispatcher(); }

KeypadDispatcher& Director::keypadDispatcher() { return s_->input.keypadDispatcher(); }

Accelerometer& Director::accelerometer() { return s_->input.accelerometer(); }

// Held as a bare pointer, like the view; the caller keeps ownership.
void Director::setRenderer(Renderer* renderer) { s_->renderer = renderer; }

Renderer* Director::renderer() const { return s_->renderer; }

// The engine's thread -------------------------------------------------------------------------

namespace {
// Read from any thread (a bridge message, a notification posted by a worker); a default id
// means no platform bound one.
std::atomic<std::thread::id> g_engineThread{};
}  // namespace

void Director::bindToCurrentThread() { g_engineThread.store(std::this_thread::get_id()); }

bool Director::isOnEngineThread() const {
    // Read once, so both comparisons below use the same id even if another thread binds in
    // between.
    const std::thread::id bound = g_engineThread.load();
    return bound == std::thread::id() || bound == std::this_thread::get_id();
}

}  // namespace engine
