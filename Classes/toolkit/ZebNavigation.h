#pragma once
// One-call access to the director's scene stack.

namespace engine {
class Scene;
class TransitionScene;
}

/// The scene transitions presentView can make, numbered 0 to 33.
enum class ZebTransition : int {
    TransitionCrossFade = 0,
    TransitionFade = 1,
    TransitionFadeBL = 2,
    TransitionFadeDown = 3,
    TransitionFadeTR = 4,
    TransitionFadeUp = 5,
    TransitionFlipAngular = 6,
    TransitionFlipX = 7,
    TransitionFlipY = 8,
    TransitionJumpZoom = 9,
    TransitionMoveInB = 10,
    TransitionMoveInL = 11,
    TransitionMoveInR = 12,
    TransitionMoveInT = 13,
    TransitionPageTurn = 14,
    TransitionProgress = 15,
    TransitionProgressHorizontal = 16,
    TransitionProgressInOut = 17,
    TransitionProgressOutIn = 18,
    TransitionProgressRadialCCW = 19,
    TransitionProgressRadialCW = 20,
    TransitionProgressVertical = 21,
    TransitionRotoZoom = 22,
    TransitionShrinkGrow = 23,
    TransitionSlideInB = 24,
    TransitionSlideInL = 25,
    TransitionSlideInR = 26,
    TransitionSlideInT = 27,
    TransitionSplitCols = 28,
    TransitionSplitRows = 29,
    TransitionTurnOffTiles = 30,
    TransitionZoomFlipAngular = 31,
    TransitionZoomFlipX = 32,
    TransitionZoomFlipY = 33,
};

/// Stateless forwarding to the director. Scene changes take effect at the start of the next frame.
class ZebNavigation {
public:
    /// Replaces the running scene through the transition numbered `transition`, lasting `duration`
    /// seconds. A number outside 0 to 33 changes nothing.
    static void presentView(engine::Scene* scene, int transition, float duration);
    static void presentView(engine::Scene* scene, ZebTransition transition, float duration);
    /// Replaces the running scene at once.
    static void presentView(engine::Scene* scene);
    /// Pushes the scene over the running one, which pauses until it is popped.
    static void pushView(engine::Scene* scene);
    /// Pops the top scene (popping the last one ends the director).
    static void popView();
    /// Pops back to the first scene.
    static void popToRootView();
    static void end();
    static void pause();
    static void resume();

    /// The transition of that kind to the scene, not yet running; null for a number outside
    /// 0 to 33 or no scene.
    static engine::TransitionScene* transitionFor(engine::Scene* scene, ZebTransition transition, float duration);

    /// The highest transition number.
    static constexpr int kLastTransition = static_cast<int>(ZebTransition::TransitionZoomFlipY);
};
