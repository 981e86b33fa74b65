#pragma once
// The drawn scene transitions beyond the fade: moves, slides, flips, zooms, wipes, tiles and a
// page turn. Each kind is a row of one table (Transitions.cpp) naming how both scenes are drawn.

#include <memory>

#include "engine/director/Transition.h"

namespace engine {

class GridEffect;
class NodeCapture;
class ProgressTimer;
class Sprite;

enum class TransitionKind {
    CrossFade,           // the scenes cross-fade
    FadeBL,              // the old scene's tiles shrink away toward the bottom left
    FadeDown,            // ... downwards
    FadeTR,              // ... toward the top right
    FadeUp,              // ... upwards
    FlipAngular,         // half a flip on the diagonal each
    FlipX,               // around the vertical axis
    FlipY,               // around the horizontal axis
    JumpZoom,            // the old scene shrinks and jumps away, the new one jumps in and grows
    MoveInB,             // the new scene moves in over the old from the bottom
    MoveInL,
    MoveInR,
    MoveInT,
    PageTurn,            // the old scene turns away like a page around its left edge
    Progress,            // the old scene is wiped away by a sweep from the top
    ProgressHorizontal,  // wiped away from the left
    ProgressInOut,       // the new scene grows from the centre
    ProgressOutIn,       // the old scene shrinks into the centre
    ProgressRadialCCW,   // a counter-clockwise sweep
    ProgressRadialCW,    // a clockwise sweep
    ProgressVertical,    // wiped away from the bottom
    RotoZoom,            // the old scene spins and shrinks away, the new one spins in
    ShrinkGrow,          // the old scene shrinks as the new one grows
    SlideInB,            // the new scene slides in from the bottom, pushing the old one out
    SlideInL,
    SlideInR,
    SlideInT,
    SplitCols,           // the old scene's columns slide apart
    SplitRows,           // the old scene's rows slide apart
    TurnOffTiles,        // the old scene's tiles switch off at random
    ZoomFlipAngular,     // flips that zoom out at the middle
    ZoomFlipX,
    ZoomFlipY,
};

/// A transition of one of the kinds above. The director drives it as any transition: the new
/// scene enters when it starts, the old one leaves when it ends; both keep animating meanwhile.
class TransitionEffect : public TransitionScene {
public:
    /// Null (logged) when the scene is null or a transition.
    static TransitionEffect* create(TransitionKind kind, float duration, Scene* scene);
    using TransitionScene::init;
    bool init(TransitionKind kind, float duration, Scene* scene);
    ~TransitionEffect() override;

    const char* kind() const override { return "TransitionEffect"; }
    TransitionKind effect() const { return effect_; }
    static const char* name(TransitionKind kind);

    void visit(Renderer& renderer, const AffineTransform& parentToWindow) override;
    /// The transition is over (or cut short): the old scene draws plainly again.
    void onExit() override;

    // What the table's drawing functions use ------------------------------------------------------
    /// Draws the scene with m applied around the window's centre; nothing for a null scene.
    static void drawScene(Scene* scene, Renderer& renderer, const AffineTransform& parentToWindow,
                          const AffineTransform& m);
    /// Draws the scene captured, at an opacity (0 to 1).
    void drawFaded(Scene* scene, Renderer& renderer, const AffineTransform& parentToWindow, float opacity);
    /// Draws the part of the scene a progress timer of that shape reveals at the percentage.
    void drawRevealed(Scene* scene, Renderer& renderer, const AffineTransform& parentToWindow, int shape,
                      float percentage);
    /// The old scene through the grid effect the transition drives (made on first use).
    GridEffect* outEffect();

protected:
    void onProgress(float t) override;

private:
    TransitionKind effect_ = TransitionKind::CrossFade;
    std::unique_ptr<NodeCapture> capture_;
    RefPtr<ProgressTimer> wipe_;
    RefPtr<GridEffect> outEffect_;
    RefPtr<Scene> gridScene_;  // the scene the grid effect was given to
};

}  // namespace engine
