/*
 * Builds grid-effect actions by packing the arguments into one GridEffectParams. A factory picks
 * its effect kind, fills the fields it has arguments for through shaking(), waving() or around(),
 * or by hand, and passes them to effect(), which adds the grid size and creates the action. Fields
 * that are not set keep the defaults of GridEffectParams, so a new factory needs only its kind and
 * its own fields.
 */
#include "ZebGridActions.h"

using engine::GridEffect;
using engine::GridEffectKind;
using engine::GridEffectParams;

namespace {

GridEffect* effect(GridEffectKind kind, float duration, int columns, int rows, GridEffectParams p = {}) {
    // The size is written here for all the factories, over whatever p held; p is a copy, so the
    // caller's parameters stay as they were.
    p.size = {columns, rows};
    return GridEffect::create(kind, duration, p);
}

GridEffectParams shaking(int range, bool shakeZ) {
    GridEffectParams p;
    p.range = range;
    p.shakeZ = shakeZ;
    return p;
}

// The waves field also carries the twirl count of applyTwirl and the jump count of
// applyJumpTiles3D.
GridEffectParams waving(unsigned waves, float amplitude) {
    GridEffectParams p;
    p.waves = waves;
    p.amplitude = amplitude;
    return p;
}

// Builds on waving(), so waves and amplitude are written even when left out: applyLens3D sends 0
// for both instead of the struct's defaults.
GridEffectParams around(float x, float y, float radius, unsigned waves = 0, float amplitude = 0) {
    GridEffectParams p = waving(waves, amplitude);
    p.centre = {x, y};
    p.radius = radius;
    return p;
}

}  // namespace

GridEffect* ZebShaky3D::applyShaky3D(float d, int c, int r, int range, bool shakeZ) {
    return effect(GridEffectKind::Shaky3D, d, c, r, shaking(range, shakeZ));
}
GridEffect* ZebWaves3D::applyWaves3D(float d, int c, int r, unsigned waves, float amplitude) {
    return effect(GridEffectKind::Waves3D, d, c, r, waving(waves, amplitude));
}
// A flip takes no grid size from the caller; it is fixed at one column and one row.
GridEffect* ZebFlipX3D::applyFlipX3D(float d) { return effect(GridEffectKind::FlipX3D, d, 1, 1); }
GridEffect* ZebFlipY3D::applyFlipY3D(float d) { return effect(GridEffectKind::FlipY3D, d, 1, 1); }
GridEffect* ZebRipple3D::applyRipple3D(float d, int c, int r, float x, float y, float radius, unsigned waves,
                                       float amplitude) {
    return effect(GridEffectKind::Ripple3D, d, c, r, around(x, y, radius, waves, amplitude));
}
GridEffect* ZebLiquid::applyLiquid(float d, int c, int r, unsigned waves, float amplitude) {
    return effect(GridEffectKind::Liquid, d, c, r, waving(waves, amplitude));
}
GridEffect* ZebWaves::applyWaves(float d, int c, int r, unsigned waves, float amplitude, bool horizontal,
                                 bool vertical) {
    // Starts from the shared wave fields and adds the two direction flags, which no other factory
    // here sets.
    GridEffectParams p = waving(waves, amplitude);
    p.horizontal = horizontal;
    p.vertical = vertical;
    return effect(GridEffectKind::Waves, d, c, r, p);
}
GridEffect* ZebTwirl::applyTwirl(float d, int c, int r, float x, float y, unsigned twirls, float amplitude) {
    // A twirl has a centre but no radius argument, so 0 fills that place; the twirls go in as
    // waves.
    return effect(GridEffectKind::Twirl, d, c, r, around(x, y, 0, twirls, amplitude));
}
GridEffect* ZebShakyTiles3D::applyShakyTiles3D(float d, int c, int r, int range, bool shakeZ) {
    return effect(GridEffectKind::ShakyTiles3D, d, c, r, shaking(range, shakeZ));
}
GridEffect* ZebShatteredTiles3D::applyShatteredTiles3D(float d, int c, int r, int range, bool shakeZ) {
    return effect(GridEffectKind::ShatteredTiles3D, d, c, r, shaking(range, shakeZ));
}
GridEffect* ZebShuffleTiles::applyShuffleTiles(float d, int c, int r, unsigned seed) {
    // The seed has no helper because only this effect sets it.
    GridEffectParams p;
    p.seed = seed;
    return effect(GridEffectKind::ShuffleTiles, d, c, r, p);
}
GridEffect* ZebFadeOutTRTiles::applyFadeOutTRTiles(float d, int c, int r) {
    return effect(GridEffectKind::FadeOutTRTiles, d, c, r);
}
GridEffect* ZebFadeOutBLTiles::applyFadeOutBLTiles(float d, int c, int r) {
    return effect(GridEffectKind::FadeOutBLTiles, d, c, r);
}
GridEffect* ZebFadeOutUpTiles::applyFadeOutUpTiles(float d, int c, int r) {
    return effect(GridEffectKind::FadeOutUpTiles, d, c, r);
}
GridEffect* ZebFadeOutDownTiles::applyFadeOutDownTiles(float d, int c, int r) {
    return effect(GridEffectKind::FadeOutDownTiles, d, c, r);
}
GridEffect* ZebTurnOffTiles::applyTurnOffTiles(float d, int c, int r) {
    return effect(GridEffectKind::TurnOffTiles, d, c, r);
}
GridEffect* ZebWavesTiles3D::applyWavesTiles3D(float d, int c, int r, unsigned waves, float amplitude) {
    return effect(GridEffectKind::WavesTiles3D, d, c, r, waving(waves, amplitude));
}
GridEffect* ZebJumpTiles3D::applyJumpTiles3D(float d, int c, int r, unsigned jumps, float amplitude) {
    return effect(GridEffectKind::JumpTiles3D, d, c, r, waving(jumps, amplitude));
}
GridEffect* ZebSplitRows::applySplitRows(float d, unsigned rows) {
    // The count becomes the grid's second dimension, so 8 rows give a size of {1, 8}. The size
    // takes ints, hence the cast; the count must fit in an int.
    return effect(GridEffectKind::SplitRows, d, 1, static_cast<int>(rows));
}
GridEffect* ZebSplitCols::applySplitCols(float d, unsigned columns) {
    // Mirrors applySplitRows: 8 columns give a size of {8, 1}.
    return effect(GridEffectKind::SplitCols, d, static_cast<int>(columns), 1);
}
GridEffect* ZebLens3D::applyLens3D(float d, int c, int r, float x, float y, float radius) {
    return effect(GridEffectKind::Lens3D, d, c, r, around(x, y, radius));
}
