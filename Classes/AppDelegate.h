#pragma once
// The game's application delegate: the launch and life-cycle handlers the engine calls.

#include "engine/services/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    /// The screens' destinations (title, phase selection), 2D projection, the 320 x 480 no-border design resolution, the title without a transition,
    /// then the background music. False when there is no view to draw in.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop and pauses the music and every effect.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop; the sound comes back only while the sound switch is on.
    void applicationWillEnterForeground() override;

    static constexpr float kDesignWidth = 320;
    static constexpr float kDesignHeight = 480;
};
