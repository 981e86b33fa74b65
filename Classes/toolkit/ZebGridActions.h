/*
 * Declares stateless factories, so a caller needs no object to get an action. A call only builds
 * the effect, and nothing moves until a node runs it. As the result is autoreleased, a caller that
 * keeps it for later must retain it.
 */
#pragma once
// Grid-effect factories: one class per effect, each with a static operation that returns a new
// autoreleased grid effect of the engine, not yet running. The columns and rows become the
// grid's size; the other arguments pass on unchanged. Times in seconds, points in window points.

#include "engine/actions/GridActions.h"

// Takes the same arguments as ZebShakyTiles3D and ZebShatteredTiles3D; the three differ only in
// the effect kind they ask for.
class ZebShaky3D {
public:
    static engine::GridEffect* applyShaky3D(float duration, int columns, int rows, int range, bool shakeZ);
};
// The wave count is unsigned here and in the other wave effects, so a negative int passed in would
// turn into a huge count.
class ZebWaves3D {
public:
    static engine::GridEffect* applyWaves3D(float duration, int columns, int rows, unsigned waves, float amplitude);
};
class ZebFlipX3D {
public:
    static engine::GridEffect* applyFlipX3D(float duration);
};
class ZebFlipY3D {
public:
    static engine::GridEffect* applyFlipY3D(float duration);
};
// The centre and radius come before the waves and amplitude; swapped numbers would still compile,
// since they convert silently.
class ZebRipple3D {
public:
    static engine::GridEffect* applyRipple3D(float duration, int columns, int rows, float centreX, float centreY,
                                             float radius, unsigned waves, float amplitude);
};
class ZebLiquid {
public:
    static engine::GridEffect* applyLiquid(float duration, int columns, int rows, unsigned waves, float amplitude);
};
// The two flags are independent and are passed on even when both are false.
class ZebWaves {
public:
    static engine::GridEffect* applyWaves(float duration, int columns, int rows, unsigned waves, float amplitude,
                                          bool horizontal, bool vertical);
};
// Unlike ZebRipple3D and ZebLens3D, it offers no radius.
class ZebTwirl {
public:
    static engine::GridEffect* applyTwirl(float duration, int columns, int rows, float centreX, float centreY,
                                          unsigned twirls, float amplitude);
};
class ZebShakyTiles3D {
public:
    static engine::GridEffect* applyShakyTiles3D(float duration, int columns, int rows, int range, bool shakeZ);
};
class ZebShatteredTiles3D {
public:
    static engine::GridEffect* applyShatteredTiles3D(float duration, int columns, int rows, int range, bool shakeZ);
};
// The seed is passed on as given, so it is the caller who decides whether two shuffles share one.
class ZebShuffleTiles {
public:
    static engine::GridEffect* applyShuffleTiles(float duration, int columns, int rows, unsigned seed);
};
// The four fade-out classes take the same arguments and differ only in their effect kind.
class ZebFadeOutTRTiles {
public:
    static engine::GridEffect* applyFadeOutTRTiles(float duration, int columns, int rows);
};
class ZebFadeOutBLTiles {
public:
    static engine::GridEffect* applyFadeOutBLTiles(float duration, int columns, int rows);
};
class ZebFadeOutUpTiles {
public:
    static engine::GridEffect* applyFadeOutUpTiles(float duration, int columns, int rows);
};
class ZebFadeOutDownTiles {
public:
    static engine::GridEffect* applyFadeOutDownTiles(float duration, int columns, int rows);
};
class ZebTurnOffTiles {
public:
    static engine::GridEffect* applyTurnOffTiles(float duration, int columns, int rows);
};
class ZebWavesTiles3D {
public:
    static engine::GridEffect* applyWavesTiles3D(float duration, int columns, int rows, unsigned waves, float amplitude);
};
// The jump count takes the place that the wave count has in ZebWavesTiles3D.
class ZebJumpTiles3D {
public:
    static engine::GridEffect* applyJumpTiles3D(float duration, int columns, int rows, unsigned jumps, float amplitude);
};
// Only the number of rows is the caller's choice; the grid is always one column wide.
class ZebSplitRows {
public:
    static engine::GridEffect* applySplitRows(float duration, unsigned rows);
};
// The counterpart of ZebSplitRows, with a grid that is always one row high.
class ZebSplitCols {
public:
    static engine::GridEffect* applySplitCols(float duration, unsigned columns);
};
// Takes the arguments of ZebRipple3D without the waves and amplitude.
class ZebLens3D {
public:
    static engine::GridEffect* applyLens3D(float duration, int columns, int rows, float centreX, float centreY,
                                           float radius);
};
