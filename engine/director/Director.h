#pragma once
// The director: the scene stack and the frame loop, which drives the input, the scheduler and the
// action manager below it (and hands them out to code above).

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionManager;
class Accelerometer;
class KeypadDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;
class TransitionScene;
class View;

enum class Projection { TwoD, ThreeD };

/// Runs scenes: one running scene, a stack of pushed ones, and the frame loop that updates and draws.
class Director {
public:
    static Director& instance();
    /// Tears down every scene, handler, timer, action, cache entry and queued event so that the
    /// next test or run starts from nothing. The view is kept.
    static void reset();

    // The view and coordinates -------------------------------------------------------------------
    View* openGLView() const;
    void setOpenGLView(View* view);
    /// The window size in points: the design resolution (320 x 480) once it is set.
    Size winSize() const;
    /// What the screen shows, in window points: more than the window where the frame's shape
    /// leaves margins around it (show-all), less where it crops (no-border).
    Rect visibleRect() const;
    /// View pixels (origin top left) to window points (origin bottom left).
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;
    void setProjection(Projection p);
    Projection projection() const;

    // Scenes -------------------------------------------------------------------------------------
    // Every change but the first runWithScene is a request applied at the start of the next frame
    // (step 2), in the order made; requests made by input handlers in step 1 apply in that same
    // frame. A request made while a transition runs first ends the transition as if it had run
    // to its end. A transition (TransitionScene) may be given to replaceScene or pushScene.
    // A request that cannot apply (no scene, a scene already on the stack or leaving it, the
    // running transition or one that already ran) is refused with a log line and changes
    // nothing, not even a running transition.

    /// Runs the first scene at once (entered before this returns). With a scene already running
    /// it is logged and treated as replaceScene.
    void runWithScene(Scene* scene);
    /// The replaced scene exits and is cleaned up and released.
    void replaceScene(Scene* scene);
    /// The scene under the pushed one exits (no cleanup) and enters again when it is popped.
    void pushScene(Scene* scene);
    /// Popping the last scene ends the director.
    void popScene();
    void popToRootScene();
    /// Ends every scene; nothing runs until runWithScene is called again.
    void end();
    /// The scene being run: a transition while one lasts, else the top of the stack.
    Scene* runningScene() const;
    /// The transition in progress, or null.
    TransitionScene* runningTransition() const;
    /// The scene on its way in: that of the last pending replace or push (a transition's
    /// in-scene), else the running transition's in-scene; null when none is coming.
    Scene* incomingScene() const;
    /// True when the owner is a node of a scene on its way out: the one a running transition
    /// takes away, or one a pending request replaces, covers or pops. Touches, the back key and
    /// accelerometer samples no longer reach it.
    bool isInLeavingScene(const Ref* owner) const;
    /// Scenes on the stack (a transition is not counted; its in-scene is).
    size_t sceneStackDepth() const;
    bool hasPendingSceneChange() const;
    bool hasEnded() const;

    void pause();
    void resume();
    bool isPaused() const;
    /// Background: mainLoop does nothing at all until startAnimation (platforms may skip calling it).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;

    /// One frame of dt seconds: input, scene change, posted functions, update, draw, pool drain.
    /// A frame that would draw a picture still being decoded is held instead (the renderer
    /// shows its last frame again), kMostHeldFrames in a row at most; then it waits for it.
    void mainLoop(float dt);
    static constexpr unsigned kMostHeldFrames = 30;
    /// True when the last frame was held.
    bool isHoldingFrame() const;
    unsigned long frameCount() const;
    /// Seconds per frame the platforms aim for (1/60 s by default).
    float animationInterval() const;
    void setAnimationInterval(float seconds);

    // Services -----------------------------------------------------------------------------------
    Scheduler& scheduler();
    ActionManager& actionManager();
    TouchDispatcher& touchDispatcher();
    KeypadDispatcher& keypadDispatcher();
    Accelerometer& accelerometer();
    /// Where frames are drawn; null draws nothing (headless runs without pictures).
    void setRenderer(Renderer* renderer);
    Renderer* renderer() const;

    // The engine's thread ----------------------------------------------------------------------
    /// Makes the calling thread the engine's, the one frames, input and notifications run on. A
    /// platform calls it when its renderer starts, and again when the renderer comes back on a
    /// new thread. An engine reset keeps it, like the view.
    void bindToCurrentThread();
    /// True on the engine's thread, and on every thread while none is bound (single-threaded hosts).
    bool isOnEngineThread() const;

private:
    Director();
    ~Director();
    struct State;
    struct Request;
    void resetState();
    /// Queues a request and marks the scenes it takes away.
    void queue(Request request);
    void applyRequests();
    void apply(const Request& request);
    void enterFirst(Scene* scene);
    void replaceNow(Scene* scene);
    void pushNow(Scene* scene);
    void popNow();
    void popToRootNow();
    void endNow();
    void startTransition(TransitionScene* transition, bool replacing);
    bool holdsFrame(Scene& scene) const;
    void finishTransition();
    /// Why the scene (or transition) cannot be entered now, or null when it can.
    const char* refusalOf(const Scene* scene) const;
    bool canEnter(Scene* scene, const char* what) const;
    std::unique_ptr<State> s_;
};

}  // namespace engine
