#pragma once
// A progress timer: a sprite revealed by a percentage, as a growing bar or a clockwise sweep.

#include <string>
#include <vector>

#include "engine/nodes/Node.h"

namespace engine {

class Sprite;

/// How a progress timer reveals its sprite.
enum class ProgressTimerType {
    /// A sweep around the midpoint, clockwise from straight up (counter-clockwise when reversed).
    Radial,
    /// A rectangle growing from the midpoint along the axes of the bar change rate.
    Bar,
};

/// Shows the part of its sprite that the percentage (0 to 100) reveals. The sprite is not a
/// child: the timer draws its picture, tint and opacity itself, over its own content size.
class ProgressTimer : public Node {
public:
    /// Null when the sprite is null.
    static ProgressTimer* create(Sprite* sprite);
    bool init(Sprite* sprite);
    /// A timer with no picture yet (it draws nothing until setSprite).
    bool init() override;
    ~ProgressTimer() override;

    const char* kind() const override { return "ProgressTimer"; }
    /// The picture of its sprite.
    std::string pictureName() const override;

    Sprite* sprite() const { return sprite_; }
    /// Shows another picture; the content size follows it. Null is ignored (logged).
    void setSprite(Sprite* sprite);

    ProgressTimerType type() const { return type_; }
    void setType(ProgressTimerType type) { type_ = type; }
    float percentage() const { return percentage_; }
    /// Kept within 0 to 100.
    virtual void setPercentage(float percentage);
    /// Where a bar grows from or a sweep turns around, 0 to 1 across the picture (y up).
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 midpoint);
    /// Per axis, how much a bar grows along it: (1, 0) grows along x only, (0, 1) along y only.
    Vec2 barChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(Vec2 rate);
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }

    /// The revealed outline in picture units (0 to 1, y up), as a fan around its first point
    /// for a sweep and as a rectangle for a bar; empty when nothing shows.
    std::vector<Vec2> revealedOutline() const;

    void draw(Renderer& renderer, const AffineTransform& toWindow) override;

private:
    std::vector<Vec2> barOutline() const;
    std::vector<Vec2> radialOutline() const;

    Sprite* sprite_ = nullptr;  // retained
    ProgressTimerType type_ = ProgressTimerType::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

}  // namespace engine
