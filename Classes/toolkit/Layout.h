#pragma once
// The screen conventions every scene follows: art drawn for a 768 x 1024 canvas placed on the
// 320 x 480 window, backdrops reaching the edges of screens of other shapes, touches brought
// into window points, and the image-cache purge that each scene runs when it is built.

#include <set>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Touch;
}

/// How a node of a scene's table is scaled to the window.
enum class Fit {
    PerAxis,  ///< scaleX() on x, scaleY() on y: full-canvas art
    Base,     ///< baseScale() on both axes
    Hidden,   ///< scale 0 until an effect grows it
    Keep,     ///< the node's own scale
};

/// Stateless layout helpers; every value is computed from a fresh window-size query.
class Layout {
public:
    static constexpr float kCanvasWidth = 768;
    static constexpr float kCanvasHeight = 1024;

    /// The director's window size (320 x 480 points once the design resolution is set).
    static engine::Size winSize();
    /// W / 768: design x-distances to window points, and the x-scale of full-canvas art.
    static float scaleX();
    /// H / 1024: design y-distances to window points, and the y-scale of full-canvas art.
    static float scaleY();
    /// (W / 768 + H / 1024) / 2: the uniform scale of buttons, small pictures and particles.
    static float baseScale();
    /// Scales the node as `fit` says, each axis times `factor` (Hidden and Keep ignore it).
    static void applyFit(engine::Node* node, Fit fit, engine::Vec2 factor = {1, 1});
    /// What the screen shows, in window points. The whole window always shows (the engine fits
    /// it into any frame); a screen of another shape than 2:3 shows margins beyond it, on the
    /// sides of a tablet, above and below on a tall phone, where only backdrops reach.
    static engine::Rect visibleRect();
    /// Makes a full-canvas backdrop or overlay (a sprite, or a button's pictures) reach the
    /// screen's edges through those margins (its edge rows and columns stretched), leaving the
    /// window's part as drawn.
    static void fillScreen(engine::Node* backdrop);
    /// A point off the window pushed out by the screen's margin on its side, so that a node
    /// parked there, off a 2:3 screen, is off every screen (on a 2:3 screen: the point itself).
    static engine::Vec2 offScreen(engine::Vec2 windowPoint);
    /// The window point of design point (x, y).
    static engine::Vec2 designPoint(float x, float y);
    /// A design offset (dx, dy) in window points (the same per-axis factors).
    static engine::Vec2 designOffset(float dx, float dy) { return designPoint(dx, dy); }

    /// The location of one touch of the set (any one) in window points, y up; `fallback` when
    /// the set is empty.
    static engine::Vec2 touchPoint(const std::set<engine::Touch*>& touches, engine::Vec2 fallback);
    /// A touch's view location converted to window points through the director.
    static engine::Vec2 touchPoint(const engine::Touch* touch);

    /// Drops the sprite frames and textures that only the caches still hold (frames, textures,
    /// then frames once more, since dropping textures can free frames' last users).
    static void purgeCaches();
};
