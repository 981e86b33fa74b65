#pragma once
// Grid effects: actions that draw their node through a grid and bend, wave, flip or break it
// into tiles over their duration. The effects are rows of one table (GridActions.cpp).

#include <vector>

#include "engine/actions/Action.h"
#include "engine/nodes/Grid.h"

namespace engine {

enum class GridEffectKind {
    Shaky3D,           // every vertex shaken at random within the range
    Waves3D,           // waves in depth across the picture
    FlipX3D,           // half a turn around the vertical axis
    FlipY3D,           // half a turn around the horizontal axis
    Ripple3D,          // rings spreading from a point within a radius
    Liquid,            // the inside of the picture wobbles
    Waves,             // flat waves along x, y or both
    Twirl,             // the picture twists around a point
    Lens3D,            // a lens bulging the picture around a point
    ShakyTiles3D,      // tiles shaken at random
    ShatteredTiles3D,  // tiles thrown apart once
    ShuffleTiles,      // tiles moving to shuffled places
    FadeOutTRTiles,    // tiles shrinking away, from the bottom left towards the top right
    FadeOutBLTiles,    // the same towards the bottom left
    FadeOutUpTiles,    // the same upwards
    FadeOutDownTiles,  // the same downwards
    TurnOffTiles,      // tiles switching off in a random order
    WavesTiles3D,      // tiles waving in depth
    JumpTiles3D,       // tiles jumping towards and away from the viewer, neighbours opposite
    SplitRows,         // rows sliding out to alternate sides
    SplitCols,         // columns sliding out up and down alternately
    PageTurn3D,        // the picture turns away towards the viewer around its left edge
};

/// What an effect is told; each kind reads the fields it needs.
struct GridEffectParams {
    GridSize size{1, 1};
    int range = 0;            // shaking, in points
    bool shakeZ = false;      // shake in depth too
    unsigned waves = 0;       // waves, twirls or jumps over the duration
    float amplitude = 0;      // in points
    Vec2 centre;              // ripple, twirl, lens (window points)
    float radius = 0;         // ripple, lens
    bool horizontal = false;  // flat waves: move vertices up and down along x
    bool vertical = false;    // flat waves: move vertices sideways along y
    unsigned seed = 0;        // shuffling
};

/// One grid effect. While it runs, its node draws through a grid of the effect's kind; when it
/// ends the node draws as usual again, except after the effects that take the picture away
/// (tiles fading out or switched off, rows and columns split), whose grid stays with its last
/// state until the node is given another grid or none.
class GridEffect : public ActionInterval {
public:
    static GridEffect* create(GridEffectKind kind, float duration, const GridEffectParams& params);
    bool init(GridEffectKind kind, float duration, const GridEffectParams& params);

    GridEffect* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    GridEffectKind kind() const { return kind_; }
    const GridEffectParams& params() const { return params_; }
    GridBase* grid() const { return grid_.get(); }
    /// The kind's name, as the effect's factory calls it.
    static const char* name(GridEffectKind kind);
    /// Whether the kind draws through separate tiles.
    static bool isTiled(GridEffectKind kind);
    /// Whether the kind's last state shows nothing of the picture.
    static bool hidesAtEnd(GridEffectKind kind);

    /// What an effect keeps between updates (shuffled orders, thrown-apart corners).
    struct State {
        std::vector<int> order;
        std::vector<Quad3> thrown;
    };

private:
    GridEffectKind kind_ = GridEffectKind::Waves3D;
    GridEffectParams params_;
    RefPtr<GridBase> grid_;
    State state_;
};

/// Every kind, in the order of the enumeration.
const std::vector<GridEffectKind>& allGridEffectKinds();

}  // namespace engine
