/*
 * Draws a scene change of a chosen kind by looking the kind up in one table and calling that row's
 * drawing function with both scenes, the current progress and a small number that picks the
 * variant. Those functions work out a transform or a percentage and draw through drawScene,
 * drawFaded or drawRevealed. Kinds drawn by tiles() also need a grid effect on the old scene,
 * which is made on first use, moved along by onProgress and taken off again in onExit. One capture
 * is shared by the fading and wiping helpers.
 */
#include "engine/director/Transitions.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/GridActions.h"
#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCapture.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Sprite.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

/// Shapes of the wipes (drawRevealed).
enum Wipe { kSweepCW, kSweepCCW, kFromLeft, kFromBottom, kFromCentre };

Size window() { return Director::instance().winSize(); }
float easeOut(float t) { return 1 - (1 - t) * (1 - t); }

AffineTransform scaled(float sx, float sy) { return AffineTransform::scaling(sx, sy); }
AffineTransform moved(float x, float y) { return AffineTransform::translation(x, y); }
/// A squash across the diagonal: s along it, full length across it.
AffineTransform diagonalSquash(float s) {
    // The second rotation undoes the first, so at s = 1 the scene is back upright and unchanged.
    return AffineTransform::rotationDegrees(-45).then(scaled(s, 1)).then(AffineTransform::rotationDegrees(45));
}

using Draw = void (*)(TransitionEffect&, Scene* out, Scene* in, Renderer&, const AffineTransform&, float t, int arg);

// The old scene stays at full strength underneath. Only the new one changes opacity, so nothing
// behind the two shows through halfway.
void crossFade(TransitionEffect& tr, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int) {
    TransitionEffect::drawScene(out, r, p, {});
    tr.drawFaded(in, r, p, t);
}

/// Flips: arg 0 around the vertical axis, 1 the horizontal one, 2 the diagonal; +10 zooms out.
void flip(TransitionEffect&, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int arg) {
    const bool zoom = arg >= 10;
    const int axis = arg % 10;
    Scene* shown = t < 0.5f ? out : in;
    // The cosine runs 1, 0, -1 over the transition, and its absolute value keeps the second half
    // from being mirrored. The scene is edge-on (s = 0) at t = 0.5, exactly where shown changes,
    // so the swap can't be seen.
    const float s = std::abs(std::cos(kPi * t));
    AffineTransform m = axis == 0 ? scaled(s, 1) : axis == 1 ? scaled(1, s) : diagonalSquash(s);
    if (zoom) {
        // Full size at both ends and half size at t = 0.5, where the sine peaks at 1.
        const float z = 1 - 0.5f * std::sin(kPi * t);
        m = m.then(scaled(z, z));
    }
    TransitionEffect::drawScene(shown, r, p, m);
}

// A parabola that is 0 at f = 0 and f = 1 and peaks at f = 0.5 with a quarter of the window
// height, for example 120 for a height of 480.
float jumpHeight(float f) { return window().height * 0.25f * 4 * f * (1 - f); }

// Four equal stages: the old scene shrinks to half size, jumps out to the left, then the new one
// jumps in from the right and grows. Each half rescales t to u from 0 to 1, and the min and max
// calls hold one motion still while the other runs. At t = 0.25 the old scene has scale 0.5 and f
// = 0. At t = 0.375 it is half a window to the left, at the top of its jump.
void jumpZoom(TransitionEffect&, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int) {
    const float w = window().width;
    if (t < 0.5f) {
        const float u = t * 2;
        const float f = std::max(0.0f, u - 0.5f) * 2;
        const float scale = 1 - 0.5f * std::min(1.0f, u * 2);
        TransitionEffect::drawScene(out, r, p, scaled(scale, scale).then(moved(-w * f, jumpHeight(f))));
    } else {
        const float u = (t - 0.5f) * 2;
        const float f = std::min(1.0f, u * 2);
        // Stays at 0.5 until the jump has landed at u = 0.5, then reaches 1 at u = 1. It starts at
        // the size the old scene left with.
        const float scale = 0.5f + 0.5f * std::max(0.0f, u - 0.5f) * 2;
        TransitionEffect::drawScene(in, r, p, scaled(scale, scale).then(moved(w * (1 - f), jumpHeight(f))));
    }
}

/// The direction a scene comes in from: 0 bottom, 1 left, 2 right, 3 top, as a window offset.
Vec2 fromSide(int side) {
    const Size w = window();
    switch (side) {
        case 0: return {0, -w.height};
        case 1: return {-w.width, 0};
        case 2: return {w.width, 0};
        default: return {0, w.height};
    }
}

void moveIn(TransitionEffect&, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int side) {
    const Vec2 d = fromSide(side);
    const float e = easeOut(t);
    TransitionEffect::drawScene(out, r, p, {});
    TransitionEffect::drawScene(in, r, p, moved(d.x * (1 - e), d.y * (1 - e)));
}

// Both scenes use the same eased value, so their offsets always differ by exactly d. They stay
// edge to edge with no gap or overlap.
void slideIn(TransitionEffect&, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int side) {
    const Vec2 d = fromSide(side);
    const float e = easeOut(t);
    TransitionEffect::drawScene(out, r, p, moved(-d.x * e, -d.y * e));
    TransitionEffect::drawScene(in, r, p, moved(d.x * (1 - e), d.y * (1 - e)));
}

void rotoZoom(TransitionEffect&, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int) {
    // Two turns and a shrink to nothing for the old scene, the reverse for the new one.
    const float u = t < 0.5f ? t * 2 : (1 - t) * 2;
    // u rises from 0 to 1 and falls back, so the scale is 0 at t = 0.5, where the scenes change
    // places unseen. At t = 0.25 the old scene has made one full turn at half size. The new scene
    // ends at angle 0 and scale 1.
    const float scale = 1 - u;
    const AffineTransform m = AffineTransform::rotationDegrees((t < 0.5f ? 720 : -720) * u).then(scaled(scale, scale));
    TransitionEffect::drawScene(t < 0.5f ? out : in, r, p, m);
}

// The two scales add up to 1. The new scene is drawn last and so covers the old one around the
// centre: at t = 0.5 the old is at 0.25 and the new at 0.75.
void shrinkGrow(TransitionEffect&, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int) {
    const float e = easeOut(t);
    TransitionEffect::drawScene(out, r, p, scaled(1 - e, 1 - e));
    TransitionEffect::drawScene(in, r, p, scaled(e, e));
}

/// Wipes: the old scene's remaining part shrinks over the new one (the centre wipe of arg +10
/// instead grows the new scene over the old one).
void wipe(TransitionEffect& tr, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float t, int arg) {
    // The tens digit picks which scene is cut and the rest is the Wipe shape: 14 is kFromCentre
    // with the new scene growing, 4 the same shape with the old one shrinking. At t = 0.25 the
    // first shows 25 percent of the new scene, the second 75 percent of the old.
    if (arg >= 10) {
        TransitionEffect::drawScene(out, r, p, {});
        tr.drawRevealed(in, r, p, arg - 10, t * 100);
        return;
    }
    TransitionEffect::drawScene(in, r, p, {});
    tr.drawRevealed(out, r, p, arg, (1 - t) * 100);
}

/// The old scene through the transition's grid effect, over the new one.
void tiles(TransitionEffect& tr, Scene* out, Scene* in, Renderer& r, const AffineTransform& p, float, int) {
    TransitionEffect::drawScene(in, r, p, {});
    // Called for its side effect: it puts the grid on the old scene if a draw comes before the
    // first onProgress. It has to run before the old scene is drawn, or that frame would show it
    // whole.
    tr.outEffect();
    TransitionEffect::drawScene(out, r, p, {});
}

// What arg means depends on draw: the axis for flip, the side for moveIn and slideIn, the shape
// for wipe. The other drawing functions ignore it.
struct TransitionRow {
    TransitionKind kind;
    const char* name;
    Draw draw;
    int arg;
    GridEffectKind grid;  // the old scene's effect, for the rows drawn by tiles()
    GridSize gridSize;
};

// The row order is free except for the first row, which rowOf falls back on. The empty grid values
// are never read, because outEffect turns away rows whose draw isn't tiles.
const TransitionRow kTransitions[] = {
    {TransitionKind::CrossFade, "TransitionCrossFade", crossFade, 0, {}, {}},
    {TransitionKind::FadeBL, "TransitionFadeBL", tiles, 0, GridEffectKind::FadeOutBLTiles, {12, 16}},
    {TransitionKind::FadeDown, "TransitionFadeDown", tiles, 0, GridEffectKind::FadeOutDownTiles, {12, 16}},
    {TransitionKind::FadeTR, "TransitionFadeTR", tiles, 0, GridEffectKind::FadeOutTRTiles, {12, 16}},
    {TransitionKind::FadeUp, "TransitionFadeUp", tiles, 0, GridEffectKind::FadeOutUpTiles, {12, 16}},
    {TransitionKind::FlipAngular, "TransitionFlipAngular", flip, 2, {}, {}},
    {TransitionKind::FlipX, "TransitionFlipX", flip, 0, {}, {}},
    {TransitionKind::FlipY, "TransitionFlipY", flip, 1, {}, {}},
    {TransitionKind::JumpZoom, "TransitionJumpZoom", jumpZoom, 0, {}, {}},
    {TransitionKind::MoveInB, "TransitionMoveInB", moveIn, 0, {}, {}},
    {TransitionKind::MoveInL, "TransitionMoveInL", moveIn, 1, {}, {}},
    {TransitionKind::MoveInR, "TransitionMoveInR", moveIn, 2, {}, {}},
    {TransitionKind::MoveInT, "TransitionMoveInT", moveIn, 3, {}, {}},
    {TransitionKind::PageTurn, "TransitionPageTurn", tiles, 0, GridEffectKind::PageTurn3D, {16, 12}},
    {TransitionKind::Progress, "TransitionProgress", wipe, kSweepCW, {}, {}},
    {TransitionKind::ProgressHorizontal, "TransitionProgressHorizontal", wipe, kFromLeft, {}, {}},
    {TransitionKind::ProgressInOut, "TransitionProgressInOut", wipe, 10 + kFromCentre, {}, {}},
    {TransitionKind::ProgressOutIn, "TransitionProgressOutIn", wipe, kFromCentre, {}, {}},
    {TransitionKind::ProgressRadialCCW, "TransitionProgressRadialCCW", wipe, kSweepCCW, {}, {}},
    {TransitionKind::ProgressRadialCW, "TransitionProgressRadialCW", wipe, kSweepCW, {}, {}},
    {TransitionKind::ProgressVertical, "TransitionProgressVertical", wipe, kFromBottom, {}, {}},
    {TransitionKind::RotoZoom, "TransitionRotoZoom", rotoZoom, 0, {}, {}},
    {TransitionKind::ShrinkGrow, "TransitionShrinkGrow", shrinkGrow, 0, {}, {}},
    {TransitionKind::SlideInB, "TransitionSlideInB", slideIn, 0, {}, {}},
    {TransitionKind::SlideInL, "TransitionSlideInL", slideIn, 1, {}, {}},
    {TransitionKind::SlideInR, "TransitionSlideInR", slideIn, 2, {}, {}},
    {TransitionKind::SlideInT, "TransitionSlideInT", slideIn, 3, {}, {}},
    {TransitionKind::SplitCols, "TransitionSplitCols", tiles, 0, GridEffectKind::SplitCols, {3, 1}},
    {TransitionKind::SplitRows, "TransitionSplitRows", tiles, 0, GridEffectKind::SplitRows, {1, 3}},
    {TransitionKind::TurnOffTiles, "TransitionTurnOffTiles", tiles, 0, GridEffectKind::TurnOffTiles, {12, 16}},
    {TransitionKind::ZoomFlipAngular, "TransitionZoomFlipAngular", flip, 12, {}, {}},
    {TransitionKind::ZoomFlipX, "TransitionZoomFlipX", flip, 10, {}, {}},
    {TransitionKind::ZoomFlipY, "TransitionZoomFlipY", flip, 11, {}, {}},
};

const TransitionRow& rowOf(TransitionKind kind) {
    for (const TransitionRow& row : kTransitions)
        if (row.kind == kind) return row;
    // A kind without a row is drawn and named as the first one, the cross-fade, so callers always
    // get a valid row.
    return kTransitions[0];
}

}  // namespace

TransitionEffect* TransitionEffect::create(TransitionKind kind, float duration, Scene* scene) {
    return createAutoreleased<TransitionEffect>(kind, duration, scene);
}

// The base class checks the scene first. On failure nothing of this class has been set up.
bool TransitionEffect::init(TransitionKind kind, float duration, Scene* scene) {
    if (!TransitionScene::init(duration, scene)) return false;
    effect_ = kind;
    capture_ = std::make_unique<NodeCapture>();
    return true;
}

// Defined here rather than in the header because the unique_ptr needs the complete NodeCapture
// type to delete it, and the header only declares that class.
TransitionEffect::~TransitionEffect() = default;

const char* TransitionEffect::name(TransitionKind kind) { return rowOf(kind).name; }

void TransitionEffect::drawScene(Scene* scene, Renderer& renderer, const AffineTransform& parentToWindow,
                                 const AffineTransform& m) {
    if (!scene) return;
    const Size w = window();
    // Moves the window's centre to the origin, applies m and moves back, so scales and turns keep
    // the centre in place. In a 480 by 320 window a scale of 0.5 takes the corner (0, 0) to (-240,
    // -160), then (-120, -80), then (120, 80). Plain translations come through unchanged.
    const AffineTransform aroundCentre = moved(-w.width / 2, -w.height / 2).then(m).then(moved(w.width / 2, w.height / 2));
    scene->visit(renderer, aroundCentre.then(parentToWindow));
}

void TransitionEffect::drawFaded(Scene* scene, Renderer& renderer, const AffineTransform& parentToWindow,
                                 float opacity) {
    if (!scene) return;
    // Captured without parentToWindow, since that is applied when the quad is drawn and would
    // otherwise count twice. Without a picture the scene is drawn directly and the opacity is
    // ignored.
    Texture* picture = capture_->take(*scene, AffineTransform::identity());
    if (!picture) return drawScene(scene, renderer, parentToWindow, {});
    const Size w = window();
    TexturedQuad quad;
    quad.texture = picture;
    quad.pixelRect = Rect{0, 0, float(picture->pixelsWide()), float(picture->pixelsHigh())};
    quad.size = w;
    // The picture is premultiplied, so the opacity scales every channel.
    const auto a = static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
    quad.tint = Color4B{a, a, a, a};
    quad.blend = BlendFunc::alphaPremultiplied();
    renderer.drawQuad(parentToWindow, quad);
}

// Captures the scene and lets a progress timer show part of the picture: 100 shows all of it, 0
// none. Without a picture the whole scene is drawn, whatever the percentage.
void TransitionEffect::drawRevealed(Scene* scene, Renderer& renderer, const AffineTransform& parentToWindow,
                                    int shape, float percentage) {
    if (!scene) return;
    Texture* picture = capture_->take(*scene, AffineTransform::identity());
    if (!picture) return drawScene(scene, renderer, parentToWindow, {});
    const Size pictureSize = picture->contentSize();
    // The timer is kept from frame to frame and built anew only when there is none yet or the
    // picture's size has changed.
    if (!wipe_ || !wipe_->sprite() || wipe_->sprite()->textureRect().size != pictureSize)
        wipe_ = ProgressTimer::create(Sprite::createWithTexture(picture));
    if (!wipe_) return;
    const Size w = window();
    wipe_->setPosition({w.width / 2, w.height / 2});
    // Fits the picture to the window by width: a picture 960 wide in a window 480 wide gets 0.5.
    // The same factor serves the height.
    wipe_->setScale(w.width / pictureSize.width);
    switch (shape) {
        case kSweepCW:
        case kSweepCCW:
            wipe_->setType(ProgressTimerType::Radial);
            // What remains of the old scene sweeps back the other way round.
            wipe_->setReverseDirection(shape == kSweepCW);
            wipe_->setMidpoint({0.5f, 0.5f});
            break;
        case kFromLeft:
            wipe_->setType(ProgressTimerType::Bar);
            // The midpoint is the edge the bar shrinks toward. With x = 1 the old scene's rest
            // keeps to the right, so the new one appears from the left. The zero rate in y keeps
            // the full height.
            wipe_->setMidpoint({1, 0});
            wipe_->setBarChangeRate({1, 0});
            break;
        case kFromBottom:
            wipe_->setType(ProgressTimerType::Bar);
            // The same on the other axis: the rest keeps to the top and the wipe rises from the
            // bottom.
            wipe_->setMidpoint({0, 1});
            wipe_->setBarChangeRate({0, 1});
            break;
        default:
            wipe_->setType(ProgressTimerType::Bar);
            wipe_->setMidpoint({0.5f, 0.5f});
            wipe_->setBarChangeRate({1, 1});
            break;
    }
    wipe_->setPercentage(percentage);
    wipe_->visit(renderer, parentToWindow);
}

// Returns null for kinds that use no grid and before the transition has an out-scene. Otherwise
// the effect is made once and kept until onExit.
GridEffect* TransitionEffect::outEffect() {
    const TransitionRow& row = rowOf(effect_);
    if (row.draw != tiles || !outScene()) return nullptr;
    if (!outEffect_) {
        GridEffectParams params;
        params.size = row.gridSize;
        outEffect_ = GridEffect::create(row.grid, duration(), params);
        // Holds its own reference, so onExit can still reach the scene that carries the grid.
        gridScene_ = outScene();
        outEffect_->startWithTarget(outScene());
        // Brings the new grid to the current progress at once, so the first frame is right even
        // when the effect is made partway through.
        outEffect_->update(progress());
    }
    return outEffect_.get();
}

void TransitionEffect::onProgress(float t) {
    // The grid follows the transition's own time, not the old scene's actions.
    if (GridEffect* e = outEffect()) e->update(t);
}

void TransitionEffect::visit(Renderer& renderer, const AffineTransform& parentToWindow) {
    if (!isVisible()) return;
    const TransitionRow& row = rowOf(effect_);
    row.draw(*this, outScene(), inScene(), renderer, parentToWindow, progress(), row.arg);
}

void TransitionEffect::onExit() {
    // Takes the grid off only if it is still this effect's own, leaving one that something else
    // has set since. The comparison needs outEffect_, so it comes before the resets.
    if (outEffect_ && gridScene_ && gridScene_->grid() == outEffect_->grid()) gridScene_->setGrid(nullptr);
    outEffect_.reset();
    gridScene_.reset();
    wipe_.reset();
    TransitionScene::onExit();
}

}  // namespace engine
