// The dress-up scene's cap under the fingers: grabbing, one-finger drags, two-finger pinches and
// twists.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Layout.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebSound.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"

namespace {

// Turns touch events into movement, scaling and rotation of the cap sprite. A touch that lands on
// the visible cap stores a grab offset; later moves either pinch and twist it, when the event
// carries two touches, or drag it with one finger. The handlers share the set of finger ids and
// the count taken from it. They also share singleDragAllowed, which a second finger clears and
// touchesEnded restores once no finger is left.
constexpr float kDegreesPerRadian = 57.29578f;

/// The touch the handlers read their point from: one of the set (any one).
engine::Touch* firstTouch(const std::set<engine::Touch*>& touches) {
    return touches.empty() ? nullptr : *touches.begin();
}

engine::Vec2 previousPoint(const engine::Touch* touch) {
    return engine::Director::instance().convertToGL(touch->previousLocationInView());
}

/// atan2 of the offset's y over its x, in degrees.
float angleOf(engine::Vec2 offset) { return std::atan2(offset.y, offset.x) * kDegreesPerRadian; }

/// A change of angle brought into [-180, 180]: passing the negative x axis is a small turn, not
/// nearly a whole one.
float shortestTurn(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

}  // namespace

bool Splashkin_DressUpPhase::capTouchable() const { return capSprite && capSprite->isVisible(); }

void Splashkin_DressUpPhase::touchesBegan(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    for (engine::Touch* t : touches)
        if (t) fingersDown_.insert(t->id());
    // Fingers may land in separate events, so the count comes from the ids gathered so far and not
    // from the size of this event's set; an id that arrives twice counts once.
    touchCount = static_cast<int>(fingersDown_.size());
    if (touchCount > 1 && capTouchable()) singleDragAllowed = false;
    if (capTouchable() && capSprite->boundingBox().containsPoint(touchPoint)) {
        capGrabbed = true;
        // Keeps the cap from jumping its centre to the finger. With the cap at (300, 700) and a
        // touch at (280, 690) the offset is (20, 10), so a drag to (330, 750) puts the cap at
        // (350, 760).
        grabOffset = capSprite->position() - touchPoint;
        ZebSound::playEffect("setting button.ogg");
        hide_setting_button();
    }
}

void Splashkin_DressUpPhase::touchesMoved(const std::set<engine::Touch*>& touches) {
    engine::Touch* touch = firstTouch(touches);
    touchPoint = Layout::touchPoint(touches, touchPoint);
    if (!touch || !capTouchable()) return;

    if (touches.size() == 2 && capSprite->boundingBox().containsPoint(touchPoint)) {
        auto it = touches.begin();
        twistTouchA = *it++;
        twistTouchB = *it;
        const engine::Vec2 nowA = Layout::touchPoint(twistTouchA), nowB = Layout::touchPoint(twistTouchB);
        const engine::Vec2 wasA = previousPoint(twistTouchA), wasB = previousPoint(twistTouchB);
        const float now = (nowA - nowB).length(), was = (wasA - wasB).length();
        // Fingers moving from 100 to 120 apart give 1.2. A zero distance, now or before, gives 1,
        // which avoids a division by zero and leaves the scale as it was.
        const float ratio = (now > 0 && was > 0) ? now / was : 1;
        const float m = Layout::baseScale();
        capSprite->setScale(std::clamp(capSprite->scale() * ratio, kMinCapScale * m, kMaxCapScale * m));

        const engine::Vec2 centre = capSprite->position();
        const float turn = angleOf(touchPoint - centre) - angleOf(previousPoint(touch) - centre);
        // Going from 179 to -179 degrees gives a raw change of -358, which shortestTurn makes 2,
        // so twistAngle drops by 2. The turn is subtracted because the sprite's rotation runs
        // opposite to the atan2 angle.
        twistAngle -= shortestTurn(turn);
        capSprite->setRotation(twistAngle);
        return;
    }

    if (touchCount == 1 && singleDragAllowed && capGrabbed) {
        capDragPos = touchPoint + grabOffset;
        capSprite->setPosition(capDragPos);
    }
}

void Splashkin_DressUpPhase::touchesEnded(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    // Lifting one finger ends the grab even if others stay down; a drag needs a new touch that
    // begins on the cap.
    capGrabbed = false;
    for (engine::Touch* t : touches)
        if (t) fingersDown_.erase(t->id());
    touchCount = static_cast<int>(fingersDown_.size());
    if (touchCount == 0) singleDragAllowed = true;
    show_setting_button();
}

void Splashkin_DressUpPhase::touchesCancelled(const std::set<engine::Touch*>& touches) {
    for (engine::Touch* t : touches)
        if (t) fingersDown_.erase(t->id());
    touchCount = static_cast<int>(fingersDown_.size());
}
