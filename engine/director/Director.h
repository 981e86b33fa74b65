#pragma once
// The director: the scene stack, the frame loop and the services every node reaches.

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class ActionManager;
class Accelerometer;
class KeypadDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;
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
    /// View pixels (origin top left) to window points (origin bottom left).
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;
    void setProjection(Projection p);
    Projection projection() const;

    // Scenes -------------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void end();
    Scene* runningScene() const;
    size_t sceneStackDepth() const;
    bool hasEnded() const;

    void pause();
    void resume();
    bool isPaused() const;
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;

    /// One frame of dt seconds: input, scene change, posted functions, update, draw, pool drain.
    void mainLoop(float dt);
    unsigned long frameCount() const;
    float animationInterval() const;

    // Services -----------------------------------------------------------------------------------
    Scheduler& scheduler();
    ActionManager& actionManager();
    TouchDispatcher& touchDispatcher();
    KeypadDispatcher& keypadDispatcher();
    Accelerometer& accelerometer();
    /// Where frames are drawn; null draws nothing (headless runs without pictures).
    void setRenderer(Renderer* renderer);
    Renderer* renderer() const;

private:
    Director();
    ~Director();
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine
