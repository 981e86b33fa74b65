/*
 * Bends, shakes or breaks up a node's picture by recomputing the grid it is drawn through on each
 * update. Every kind is a row of kEffects with either a mesh function or a tile function, and
 * GridEffect finds its row and hands that function the parameters and the progress. The functions
 * work from the grid's original vertices or tiles, so one frame never builds on the last. Starting
 * gives the node a grid and clears the kept state, updating reshapes it, and stopping takes it off
 * again unless a finished effect is meant to leave the picture hidden.
 */
#include "engine/actions/GridActions.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

Size window() { return Input::instance().winSize(); }

/// The phase of a wave that runs `waves` times over the effect.
float phase(float t, unsigned waves) { return t * kPi * float(waves) * 2; }

// A range of 0 returns before drawing a random number, so an unshaken axis does not advance the
// random source.
float randomIn(int range) { return range == 0 ? 0.0f : float(range) * randomMinus1To1(); }

using MeshFn = void (*)(const GridEffectParams&, Grid3D&, float t);
using TileFn = void (*)(const GridEffectParams&, GridEffect::State&, TiledGrid3D&, float t);

/// Applies fn to every vertex: fn(original, column, row) gives its new place.
template <class F>
void eachVertex(Grid3D& g, F fn) {
    // Vertices outnumber tiles by one in each direction, hence the inclusive bounds: a grid of 4
    // by 3 has 5 by 4 vertices.
    const GridSize s = g.gridSize();
    for (int r = 0; r <= s.rows; ++r)
        for (int c = 0; c <= s.columns; ++c) g.setVertex(c, r, fn(g.originalVertex(c, r), c, r));
}

// Gives every tile a new place through fn(original, column, row). Tiles have their own four
// corners, so neighbours may come apart.
template <class F>
void eachTile(TiledGrid3D& g, F fn) {
    const GridSize s = g.gridSize();
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) g.setTile(c, r, fn(g.originalTile(c, r), c, r));
}

// Works on a copy and moves all four corners alike, so the tile keeps its shape and size.
Quad3 offsetQuad(Quad3 q, Vec3 d) {
    for (Vec3* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->x += d.x, v->y += d.y, v->z += d.z;
    return q;
}

/// The tile shrunk around its centre to a share of its size (0: gone).
Quad3 shrinkQuad(Quad3 q, float share) {
    // The fades pass shares from -1 to 2. Unclamped, a negative share would mirror the tile and
    // one above 1 would enlarge it.
    share = std::clamp(share, 0.0f, 1.0f);
    // The centre is halfway between opposite corners. With the centre at 10 and a share of 0.5, a
    // corner at 0 moves to 5; depth is left alone.
    const float cx = (q.bl.x + q.tr.x) / 2, cy = (q.bl.y + q.tr.y) / 2;
    for (Vec3* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->x = cx + (v->x - cx) * share, v->y = cy + (v->y - cy) * share;
    return q;
}

/// A flip: the picture turns by angle around the axis through the window's centre.
Vec3 flipped(Vec3 v, float angle, bool aroundVertical) {
    const Size w = window();
    if (aroundVertical) {
        // Distances are signed from the middle. In a window 480 wide, x = 100 gives d = -140: at a
        // quarter turn it lies at x = 240 with depth -140, at a half turn at x = 380, its mirrored
        // place.
        const float d = v.x - w.width / 2;
        return {w.width / 2 + d * std::cos(angle), v.y, v.z + d * std::sin(angle)};
    }
    const float d = v.y - w.height / 2;
    return {v.x, w.height / 2 + d * std::cos(angle), v.z + d * std::sin(angle)};
}

// Mesh effects -----------------------------------------------------------------------------------

void shaky3D(const GridEffectParams& p, Grid3D& g, float) {
    eachVertex(g, [&](Vec3 v, int, int) {
        // New random offsets are drawn on each update and added to the resting vertex, so the
        // shaking stays within bounds however long it runs.
        return Vec3{v.x + randomIn(p.range), v.y + randomIn(p.range), v.z + (p.shakeZ ? randomIn(p.range) : 0)};
    });
}

void waves3D(const GridEffectParams& p, Grid3D& g, float t) {
    eachVertex(g, [&](Vec3 v, int, int) {
        // The position shifts the phase, so the picture is bent from the start: at t = 0 a vertex
        // with x + y = 157 is already close to full amplitude. With a whole number of waves, t = 1
        // gives the same shape as t = 0.
        v.z += std::sin(phase(t, p.waves) + (v.x + v.y) * 0.01f) * p.amplitude;
        return v;
    });
}

void flipX3D(const GridEffectParams&, Grid3D& g, float t) {
    eachVertex(g, [&](Vec3 v, int, int) { return flipped(v, kPi * t, true); });
}

void flipY3D(const GridEffectParams&, Grid3D& g, float t) {
    eachVertex(g, [&](Vec3 v, int, int) { return flipped(v, kPi * t, false); });
}

void ripple3D(const GridEffectParams& p, Grid3D& g, float t) {
    eachVertex(g, [&](Vec3 v, int, int) {
        const float r = std::hypot(v.x - p.centre.x, v.y - p.centre.y);
        if (p.radius > 0 && r < p.radius) {
            // Squaring lets the rings die out smoothly: full height at the centre, a quarter at
            // half the radius and none at the rim, so no step shows where the untouched vertices
            // begin.
            const float rate = std::pow((p.radius - r) / p.radius, 2.0f);
            v.z += std::sin(phase(t, p.waves) + r * 0.1f) * p.amplitude * rate;
        }
        return v;
    });
}

void liquid(const GridEffectParams& p, Grid3D& g, float t) {
    const GridSize s = g.gridSize();
    eachVertex(g, [&](Vec3 v, int c, int r) {
        // A grid needs at least 2 columns and 2 rows to have an inner vertex; with fewer this
        // effect moves nothing.
        if (c == 0 || r == 0 || c == s.columns || r == s.rows) return v;  // the edges stay put
        const float a = phase(t, p.waves);
        return Vec3{v.x + std::sin(a + v.x * 0.01f) * p.amplitude, v.y + std::sin(a + v.y * 0.01f) * p.amplitude, v.z};
    });
}

void waves(const GridEffectParams& p, Grid3D& g, float t) {
    eachVertex(g, [&](Vec3 v, int, int) {
        const float a = phase(t, p.waves);
        // Both waves read the resting position. Otherwise, with both directions on, the vertical
        // shift would depend on an x that has just been moved.
        const Vec3 rest = v;
        if (p.vertical) v.x += std::sin(a + rest.y * 0.01f) * p.amplitude;
        if (p.horizontal) v.y += std::sin(a + rest.x * 0.01f) * p.amplitude;
        return v;
    });
}

void twirl(const GridEffectParams& p, Grid3D& g, float t) {
    eachVertex(g, [&](Vec3 v, int, int) {
        // The vertex is taken relative to the centre, rotated by a and moved back. The cosine
        // shifted by a quarter turn is 0 at t = 0 and at t = 1, so the picture starts and ends
        // untwisted. At r = 200 and amplitude 50 the turn swings up to 1 radian either way.
        const float dx = v.x - p.centre.x, dy = v.y - p.centre.y;
        const float r = std::hypot(dx, dy);
        // The turn grows with the distance from the centre and swings with time.
        const float a = r * std::cos(kPi / 2 + phase(t, p.waves)) * p.amplitude * 0.0001f;
        return Vec3{p.centre.x + dx * std::cos(a) - dy * std::sin(a), p.centre.y + dx * std::sin(a) + dy * std::cos(a), v.z};
    });
}

void lens3D(const GridEffectParams& p, Grid3D& g, float t) {
    // The lens grows in over the first quarter of the effect, then holds.
    const float strength = std::min(1.0f, t * 4);
    eachVertex(g, [&](Vec3 v, int, int) {
        const float r = std::hypot(v.x - p.centre.x, v.y - p.centre.y);
        if (p.radius > 0 && r < p.radius) {
            // The bulge is a parabola over the distance: at full strength the centre rises by 0.7
            // of the radius, a vertex halfway out by 0.525 of it, and the rim by nothing.
            const float k = r / p.radius;
            v.z += (1 - k * k) * p.radius * 0.7f * strength;
        }
        return v;
    });
}

// Tile effects ----------------------------------------------------------------------------------

void shakyTiles3D(const GridEffectParams& p, GridEffect::State&, TiledGrid3D& g, float) {
    // Each tile takes one offset for all its corners, so it moves as a rigid piece.
    eachTile(g, [&](Quad3 q, int, int) {
        return offsetQuad(q, {randomIn(p.range), randomIn(p.range), p.shakeZ ? randomIn(p.range) : 0});
    });
}

void shatteredTiles3D(const GridEffectParams& p, GridEffect::State& s, TiledGrid3D& g, float) {
    const GridSize gs = g.gridSize();
    // An empty list marks the first update of a run. Later updates replay the stored corners, so
    // the pieces stay still and the progress plays no part.
    if (s.thrown.empty()) {
        // Thrown apart once: every corner of every tile on its own.
        for (int r = 0; r < gs.rows; ++r)
            for (int c = 0; c < gs.columns; ++c) {
                Quad3 q = g.originalTile(c, r);
                for (Vec3* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                    v->x += randomIn(p.range), v->y += randomIn(p.range);
                    if (p.shakeZ) v->z += randomIn(p.range);
                }
                // Tiles are stored row by row, which the lookup below relies on: with 4 columns,
                // the tile in column 1 of row 2 is entry 9.
                s.thrown.push_back(q);
            }
    }
    eachTile(g, [&](Quad3, int c, int r) { return s.thrown[size_t(r) * size_t(gs.columns) + size_t(c)]; });
}

void shuffleTiles(const GridEffectParams& p, GridEffect::State& s, TiledGrid3D& g, float t) {
    const GridSize gs = g.gridSize();
    const int n = gs.columns * gs.rows;
    // The order is built on the first update of a run and then kept; a new order on each update
    // would make the tiles jump between destinations. The shuffler has its own seed, so the
    // engine's random source is not touched.
    if (int(s.order.size()) != n) {
        s.order.resize(size_t(n));
        std::iota(s.order.begin(), s.order.end(), 0);
        std::mt19937 shuffler(p.seed);
        std::shuffle(s.order.begin(), s.order.end(), shuffler);
    }
    eachTile(g, [&](Quad3 q, int c, int r) {
        // The entry is the tile's destination, also counted row by row. With 4 columns, the tile
        // in column 1 of row 0 with entry 6 heads for column 2 of row 1, one step along each axis,
        // and is halfway there at t = 0.5. Each place occurs once in the order, so the tiles fill
        // the grid again at the end.
        const int to = s.order[size_t(r * gs.columns + c)];
        const float dx = float(to % gs.columns - c) * g.step().x, dy = float(to / gs.columns - r) * g.step().y;
        return offsetQuad(q, {dx * t, dy * t, 0});
    });
}

/// Tiles fading out in the order a tile's share of the way d (0 to 1) gives: at d = 0 first.
template <class Distance>
void fadeOutTiles(TiledGrid3D& g, float t, Distance distance) {
    // Each tile shrinks over half the run, starting at d / 2: for d = 0 from t = 0 to 0.5, for d =
    // 0.5 from 0.25 to 0.75, for d = 1 from 0.5 to 1.
    eachTile(g, [&](Quad3 q, int c, int r) { return shrinkQuad(q, 1 + distance(c, r) - 2 * t); });
}

// A grid with a single row, column or tile can make n 0; the share is then 0 instead of a division
// by zero.
float share(int i, int n) { return n > 0 ? float(i) / float(n) : 0; }

void fadeOutTR(const GridEffectParams&, GridEffect::State&, TiledGrid3D& g, float t) {
    const GridSize s = g.gridSize();
    // Column plus row counts diagonals from the first tile. On a grid of 4 by 3 the opposite
    // corner has 3 + 2 = 5 out of 5, so it goes last.
    fadeOutTiles(g, t, [&](int c, int r) { return share(c + r, s.columns + s.rows - 2); });
}
void fadeOutBL(const GridEffectParams&, GridEffect::State&, TiledGrid3D& g, float t) {
    const GridSize s = g.gridSize();
    // The complement of the share reverses the order, so the tile in the last column and row goes
    // first.
    fadeOutTiles(g, t, [&](int c, int r) { return 1 - share(c + r, s.columns + s.rows - 2); });
}
void fadeOutUp(const GridEffectParams&, GridEffect::State&, TiledGrid3D& g, float t) {
    const GridSize s = g.gridSize();
    fadeOutTiles(g, t, [&](int, int r) { return share(r, s.rows - 1); });
}
void fadeOutDown(const GridEffectParams&, GridEffect::State&, TiledGrid3D& g, float t) {
    const GridSize s = g.gridSize();
    fadeOutTiles(g, t, [&](int, int r) { return 1 - share(r, s.rows - 1); });
}

void turnOffTiles(const GridEffectParams&, GridEffect::State& s, TiledGrid3D& g, float t) {
    const GridSize gs = g.gridSize();
    const int n = gs.columns * gs.rows;
    if (int(s.order.size()) != n) {
        // The order comes from the engine's random source, so a seeded run repeats it.
        s.order.resize(size_t(n));
        std::iota(s.order.begin(), s.order.end(), 0);
        // Swaps each entry, from the last down, with one at or before it; i + 1 keeps the entry
        // itself among the choices.
        for (int i = n - 1; i > 0; --i) std::swap(s.order[size_t(i)], s.order[random32() % uint32_t(i + 1)]);
    }
    // With 12 tiles, t = 0.5 switches off the first 6 in the order. An ease can hand over progress
    // outside 0 to 1, and without the clamp the loop below could read past the end of the order.
    const int off = std::clamp(int(t * float(n)), 0, n);
    // Marks are indexed by tile rather than by turn, so each tile below needs one lookup instead
    // of a search through the order.
    std::vector<bool> gone(size_t(n), false);
    for (int i = 0; i < off; ++i) gone[size_t(s.order[size_t(i)])] = true;
    eachTile(g, [&](Quad3 q, int c, int r) { return gone[size_t(r * gs.columns + c)] ? shrinkQuad(q, 0) : q; });
}

void wavesTiles3D(const GridEffectParams& p, GridEffect::State&, TiledGrid3D& g, float t) {
    eachTile(g, [&](Quad3 q, int, int) {
        // The phase comes from the bottom left corner alone and serves the whole tile, so tiles
        // move in depth without bending.
        return offsetQuad(q, {0, 0, std::sin(phase(t, p.waves) + (q.bl.x + q.bl.y) * 0.01f) * p.amplitude});
    });
}

void jumpTiles3D(const GridEffectParams& p, GridEffect::State&, TiledGrid3D& g, float t) {
    const float z = std::sin(phase(t, p.waves)) * p.amplitude;
    // Tiles alternate like a chessboard by the parity of column plus row, so side neighbours
    // always move by opposite amounts.
    eachTile(g, [&](Quad3 q, int c, int r) { return offsetQuad(q, {0, 0, (c + r) % 2 == 0 ? z : -z}); });
}

void splitRows(const GridEffectParams&, GridEffect::State&, TiledGrid3D& g, float t) {
    const float w = window().width;
    // Even rows go left and odd rows right by a whole window width at t = 1, which carries a
    // picture no wider than the window off the screen.
    eachTile(g, [&](Quad3 q, int, int r) { return offsetQuad(q, {(r % 2 == 0 ? -w : w) * t, 0, 0}); });
}

void splitCols(const GridEffectParams&, GridEffect::State&, TiledGrid3D& g, float t) {
    const float h = window().height;
    // Even columns are shifted by a positive height and odd ones by a negative height, one whole
    // window height at t = 1.
    eachTile(g, [&](Quad3 q, int c, int) { return offsetQuad(q, {0, (c % 2 == 0 ? h : -h) * t, 0}); });
}

void pageTurn3D(const GridEffectParams&, Grid3D& g, float t) {
    // A quarter turn: at the end the page stands edge-on and shows nothing.
    const float a = t * kPi / 2;
    // The hinge is at x = 0, where vertices never move. At the end the cosine brings every x to 0,
    // while depth has grown to 0.6 of the original x.
    eachVertex(g, [&](Vec3 v, int, int) { return Vec3{v.x * std::cos(a), v.y, v.z + v.x * std::sin(a) * 0.6f}; });
}

/// One row of the effects table.
struct EffectRow {
    GridEffectKind kind;
    const char* name;
    MeshFn mesh;      // set for effects on a bending grid
    TileFn tiles;     // set for effects on tiles
    bool hidesAtEnd;  // the last state shows nothing of the picture
};

// Each row must set exactly one of the two functions: update calls the tile function whenever the
// mesh function is null, and isTiled picks the grid type from the same column. Rows follow the
// order of the enumeration, because allGridEffectKinds copies the order found here.
const EffectRow kEffects[] = {
    {GridEffectKind::Shaky3D, "Shaky3D", shaky3D, nullptr, false},
    {GridEffectKind::Waves3D, "Waves3D", waves3D, nullptr, false},
    {GridEffectKind::FlipX3D, "FlipX3D", flipX3D, nullptr, false},
    {GridEffectKind::FlipY3D, "FlipY3D", flipY3D, nullptr, false},
    {GridEffectKind::Ripple3D, "Ripple3D", ripple3D, nullptr, false},
    {GridEffectKind::Liquid, "Liquid", liquid, nullptr, false},
    {GridEffectKind::Waves, "Waves", waves, nullptr, false},
    {GridEffectKind::Twirl, "Twirl", twirl, nullptr, false},
    {GridEffectKind::Lens3D, "Lens3D", lens3D, nullptr, false},
    {GridEffectKind::ShakyTiles3D, "ShakyTiles3D", nullptr, shakyTiles3D, false},
    {GridEffectKind::ShatteredTiles3D, "ShatteredTiles3D", nullptr, shatteredTiles3D, false},
    {GridEffectKind::ShuffleTiles, "ShuffleTiles", nullptr, shuffleTiles, false},
    {GridEffectKind::FadeOutTRTiles, "FadeOutTRTiles", nullptr, fadeOutTR, true},
    {GridEffectKind::FadeOutBLTiles, "FadeOutBLTiles", nullptr, fadeOutBL, true},
    {GridEffectKind::FadeOutUpTiles, "FadeOutUpTiles", nullptr, fadeOutUp, true},
    {GridEffectKind::FadeOutDownTiles, "FadeOutDownTiles", nullptr, fadeOutDown, true},
    {GridEffectKind::TurnOffTiles, "TurnOffTiles", nullptr, turnOffTiles, true},
    {GridEffectKind::WavesTiles3D, "WavesTiles3D", nullptr, wavesTiles3D, false},
    {GridEffectKind::JumpTiles3D, "JumpTiles3D", nullptr, jumpTiles3D, false},
    {GridEffectKind::SplitRows, "SplitRows", nullptr, splitRows, true},
    {GridEffectKind::SplitCols, "SplitCols", nullptr, splitCols, true},
    {GridEffectKind::PageTurn3D, "PageTurn3D", pageTurn3D, nullptr, true},
};

const EffectRow& rowOf(GridEffectKind kind) {
    for (const EffectRow& row : kEffects)
        if (row.kind == kind) return row;
    // A kind without a row falls back to the first one, so callers always get a valid reference.
    return kEffects[0];
}

}  // namespace

const std::vector<GridEffectKind>& allGridEffectKinds() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<GridEffectKind> kinds = [] {
        std::vector<GridEffectKind> all;
        for (const EffectRow& row : kEffects) all.push_back(row.kind);
        return all;
    }();
    return kinds;
}

const char* GridEffect::name(GridEffectKind kind) { return rowOf(kind).name; }
bool GridEffect::isTiled(GridEffectKind kind) { return rowOf(kind).tiles != nullptr; }
bool GridEffect::hidesAtEnd(GridEffectKind kind) { return rowOf(kind).hidesAtEnd; }

GridEffect* GridEffect::create(GridEffectKind kind, float duration, const GridEffectParams& params) {
    return createAutoreleased<GridEffect>(kind, duration, params);
}

bool GridEffect::init(GridEffectKind kind, float duration, const GridEffectParams& params) {
    kind_ = kind;
    params_ = params;
    // At least one column and one row, so 0 by 5 becomes 1 by 5. The corrected size is also the
    // one compared with a grid already on the node.
    params_.size = {std::max(1, params.size.columns), std::max(1, params.size.rows)};
    return ActionInterval::init(duration);
}

// Copies the settings only; the clone gets its grid and its random state when it is started
// itself.
GridEffect* GridEffect::clone() const { return create(kind_, duration_, params_); }

void GridEffect::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clears what the previous run kept, so shattered corners and the switch-off order are drawn
    // anew. A shuffle repeats its order, as its seed is unchanged.
    state_ = State{};
    if (!target) return;
    // A grid of the right kind and size already on the node is reused from its rest shape.
    GridBase* current = target->grid();
    // The kind must match because update casts the grid by it, and the size because the effect
    // runs over the grid's own columns and rows.
    if (current && current->isTiled() == isTiled(kind_) && current->gridSize() == params_.size) {
        grid_ = current;
        grid_->reset();
    } else if (isTiled(kind_)) {
        grid_ = TiledGrid3D::create(params_.size);
    } else {
        grid_ = Grid3D::create(params_.size);
    }
    grid_->setActive(true);
    target->setGrid(grid_.get());
}

void GridEffect::update(float t) {
    if (!grid_) return;
    // The casts below hold because startWithTarget chose or checked the grid's type through this
    // same table.
    const EffectRow& row = rowOf(kind_);
    if (row.mesh) row.mesh(params_, static_cast<Grid3D&>(*grid_), t);
    else row.tiles(params_, state_, static_cast<TiledGrid3D&>(*grid_), t);
}

void GridEffect::stop() {
    // A fade-out stopped halfway gives the picture back; only one that has run to its end leaves
    // its grid on the node. The base class's stop comes last, after the target has been read,
    // since stopping clears target_.
    Node* node = target_;
    // The node draws plainly again unless the effect took its picture away, or another effect
    // has given the node a grid of its own meanwhile.
    if (node && grid_ && node->grid() == grid_.get() && !(hidesAtEnd(kind_) && isDone())) node->setGrid(nullptr);
    grid_.reset();
    ActionInterval::stop();
}

}  // namespace engine
