/*
 * Turns a percentage into an outline in unit coordinates and draws that part of a sprite's picture
 * as a triangle fan. draw asks revealedOutline for the points, which come from barOutline or
 * radialOutline, and maps each one to a place in the node and to a texel of the sprite's frame.
 * The setters keep percentage, midpoint and rate in range, and the outline code relies on that.
 * Tint, frame and blend function are read from the sprite at each draw, so changes to them need no
 * call here.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Sprite.h"

namespace engine {

namespace {

constexpr float kTurn = 6.28318530717958647692f;

Vec2 clamp01(Vec2 v) { return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)}; }

/// Where the ray from `from` at clockwise angle a (0 = straight up) leaves the unit square.
Vec2 edgePoint(Vec2 from, float a) {
    const float dx = std::sin(a), dy = std::cos(a);
    // The ray ends at the nearest side it heads for, so the smallest t wins. Sine and cosine are
    // never both near zero, so at least one test below replaces the 1e9. From (0.5, 0.5) at a
    // quarter turn, t is 0.5 and the point is (1, 0.5).
    float t = 1e9f;
    // A direction within 1e-6 of an axis skips the sides it runs along, which avoids dividing by
    // almost zero.
    if (dx > 1e-6f) t = std::min(t, (1 - from.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -from.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - from.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -from.y / dy);
    return clamp01({from.x + dx * t, from.y + dy * t});
}

/// Clockwise angle of the point seen from `from`, in [0, turn), 0 straight up.
float clockwiseAngle(Vec2 from, Vec2 to) {
    // Passing x before y makes atan2 measure clockwise from straight up. The corner (0, 0) seen
    // from the centre gives -135 degrees, which becomes 225.
    float a = std::atan2(to.x - from.x, to.y - from.y);
    if (a < 0) a += kTurn;
    return a;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) { return createAutoreleased<ProgressTimer>(sprite); }

ProgressTimer::~ProgressTimer() { assignRetained(sprite_, static_cast<Sprite*>(nullptr)); }

bool ProgressTimer::init(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: no sprite to show");
        return false;
    }
    if (!init()) return false;
    setSprite(sprite);
    return true;
}

bool ProgressTimer::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer::setSprite: no sprite given; the picture stays");
        return;
    }
    assignRetained(sprite_, sprite);
    // The size is copied once: if the sprite's size changes later, the timer follows only after
    // another setSprite.
    setContentSize(sprite->contentSize());
}

std::string ProgressTimer::pictureName() const { return sprite_ ? sprite_->pictureName() : std::string(); }

void ProgressTimer::setPercentage(float percentage) {
    // NaN would pass through std::clamp unchanged and spoil the outline, so a value that is not
    // finite leaves the old percentage.
    if (!std::isfinite(percentage)) return;
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) { midpoint_ = clamp01(midpoint); }
void ProgressTimer::setBarChangeRate(Vec2 rate) { barChangeRate_ = clamp01(rate); }

std::vector<Vec2> ProgressTimer::revealedOutline() const {
    if (percentage_ <= 0) return {};
    return type_ == ProgressTimerType::Bar ? barOutline() : radialOutline();
}

std::vector<Vec2> ProgressTimer::barOutline() const {
    // Along an axis with rate r the bar shows 1 - r + r * alpha of the picture, spread around the
    // midpoint in proportion to where it lies: from the left edge at 0, the right edge at 1.
    const float alpha = percentage_ / 100;
    // With midpoint (0.5, 0) and rate (1, 0) at 25 percent, sx is 0.25 and sy is 1, so the bar
    // spans (0.375, 0) to (0.625, 1). A rate of 0 on both axes shows the whole picture at anything
    // above 0 percent.
    const float sx = 1 - barChangeRate_.x + barChangeRate_.x * alpha;
    const float sy = 1 - barChangeRate_.y + barChangeRate_.y * alpha;
    const Vec2 lo{midpoint_.x * (1 - sx), midpoint_.y * (1 - sy)};
    const Vec2 hi{lo.x + sx, lo.y + sy};
    return {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
}

std::vector<Vec2> ProgressTimer::radialOutline() const {
    const float sweep = kTurn * percentage_ / 100;
    // A reversed sweep is the clockwise one of the mirrored picture, mirrored back.
    auto mirror = [this](Vec2 p) { return reverse_ ? Vec2{1 - p.x, p.y} : p; };
    const Vec2 from = mirror(midpoint_);
    // At 50 percent around the centre the fan is the midpoint, (0.5, 1), the corners (1, 1) and
    // (1, 0) at 45 and 135 degrees, and the end (0.5, 0).
    std::vector<Vec2> fan{midpoint_, mirror(edgePoint(from, 0))};
    const Vec2 corners[] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    std::vector<std::pair<float, Vec2>> passed;
    for (Vec2 c : corners) {
        const float a = clockwiseAngle(from, c);
        // A corner exactly at the start or end of the sweep is left out, because edgePoint already
        // yields it.
        if (a > 0 && a < sweep) passed.emplace_back(a, c);
    }
    std::sort(passed.begin(), passed.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    for (const auto& [a, c] : passed) fan.push_back(mirror(c));
    fan.push_back(mirror(edgePoint(from, std::min(sweep, kTurn))));
    return fan;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& toWindow) {
    if (!sprite_ || !sprite_->texture()) return;
    const std::vector<Vec2> outline = revealedOutline();
    // At 0 percent the outline is empty and drawing stops here.
    if (outline.size() < 3) return;
    const Texture* texture = sprite_->texture();
    const float tw = static_cast<float>(texture->pixelsWide()), th = static_cast<float>(texture->pixelsHigh());
    if (tw <= 0 || th <= 0) return;
    const Rect& r = sprite_->textureRect();
    const Vec2 offset = sprite_->offsetPosition();
    const bool rotated = sprite_->isTextureRectRotated();
    // The two opacities multiply: 128 and 128 give 64. The colour is the sprite's alone.
    const Color4B tint{sprite_->color().r, sprite_->color().g, sprite_->color().b,
                       static_cast<uint8_t>(opacity_ * sprite_->opacity() / 255)};

    std::vector<Vertex2D> vertices;
    vertices.reserve(outline.size());
    for (Vec2 p : outline) {
        Vertex2D v;
        v.position = {offset.x + p.x * r.size.width, offset.y + p.y * r.size.height};
        // Texture pixels run top down; a rotated picture is stored turned a quarter clockwise.
        const float down = 1 - p.y;
        // The rect's size is that of the upright picture, so a rotated one spans its height across
        // the texture. With origin (10, 20) and size 40 x 60, the upright top left corner reads
        // texel (70, 20).
        const Vec2 texel = rotated ? Vec2{r.origin.x + (1 - down) * r.size.height, r.origin.y + p.x * r.size.width}
                                   : Vec2{r.origin.x + p.x * r.size.width, r.origin.y + down * r.size.height};
        v.texCoord = {texel.x / tw, texel.y / th};
        v.color = tint;
        vertices.push_back(v);
    }
    std::vector<int> indices;
    // Each triangle joins point 0 to two neighbouring outline points: five points give (0, 1, 2),
    // (0, 2, 3) and (0, 3, 4).
    for (size_t i = 1; i + 1 < vertices.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    renderer.drawTriangles(toWindow, texture, sprite_->blendFunc(), vertices.data(), vertices.size(), indices.data(),
                           indices.size());
}

}  // namespace engine
