/*
 * Keeps lists of sprite frames with relative delays and plays them on a sprite as an interval
 * action. Animate::init turns the delays into slot start times between 0 and 1; on each step the
 * inherited timing calls update, which looks up the slot holding t and sets that frame on the
 * sprite. Several Animate actions can share one Animation, because the state of a run lives in the
 * action.
 */
#include "engine/actions/Animation.h"

#include <algorithm>

#include "engine/assets/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/nodes/Sprite.h"

namespace engine {

// AnimationFrame ---------------------------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    return createAutoreleased<AnimationFrame>(frame, delayUnits);
}

AnimationFrame::~AnimationFrame() { assignRetained(frame_, static_cast<SpriteFrame*>(nullptr)); }

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits) {
    if (!frame) return false;
    assignRetained(frame_, frame);
    // Negative delays become zero so that the slot starts Animate adds up never decrease, which
    // its binary search relies on.
    delayUnits_ = std::max(0.0f, delayUnits);
    return true;
}

// Animation --------------------------------------------------------------------------------------

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(Array* frames, float delayPerUnit) {
    return createAutoreleasedWith<Animation>(
        [&](Animation& a) { return a.initWithSpriteFrames(frames, delayPerUnit); });
}

Animation::~Animation() {
    for (AnimationFrame* f : frames_) f->release();
}

bool Animation::init() { return true; }

bool Animation::initWithSpriteFrames(Array* frames, float delayPerUnit) {
    delayPerUnit_ = delayPerUnit;
    // A null array still succeeds and gives an animation without frames.
    if (!frames) return true;
    for (Ref* obj : *frames) {
        if (auto* frame = dynamic_cast<SpriteFrame*>(obj)) addSpriteFrame(frame);
        else log("Animation: skipped an object that is not a sprite frame");
    }
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Animation: null sprite frame ignored");
        return;
    }
    AnimationFrame* f = AnimationFrame::create(frame, 1);
    // create returns an autoreleased object, so the list takes its own reference, given back in
    // the destructor.
    f->retain();
    frames_.push_back(f);
}

bool Animation::addSpriteFrameWithFileName(const std::string& fileName) {
    SpriteFrame* frame = SpriteFrame::createWithFile(fileName);
    if (!frame) {
        log("Animation: no frame from file '%s'", fileName.c_str());
        return false;
    }
    addSpriteFrame(frame);
    return true;
}

float Animation::totalDelayUnits() const {
    float total = 0;
    for (const AnimationFrame* f : frames_) total += f->delayUnits();
    return total;
}

// Animate ----------------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

Animate::~Animate() {
    assignRetained(originalFrame_, static_cast<SpriteFrame*>(nullptr));
    assignRetained(animation_, static_cast<Animation*>(nullptr));
}

bool Animate::init(Animation* animation) {
    if (!animation) {
        log("Animate: no animation");
        return false;
    }
    assignRetained(animation_, animation);
    // The duration is copied here: changing the animation's delay later does not alter the length
    // of this action.
    if (!ActionInterval::init(animation->duration())) return false;
    splitTimes_.clear();
    const float total = animation->totalDelayUnits();
    float acc = 0;
    for (const AnimationFrame* f : animation->frames()) {
        // The start is stored before this frame's delay is added. Delays of 1, 2 and 1 units give
        // starts 0, 0.25 and 0.75. When all delays are zero, every start is 0 and the search picks
        // the last frame.
        splitTimes_.push_back(total > 0 ? acc / total : 0);
        acc += f->delayUnits();
    }
    return true;
}

// The copy shares the Animation object, but init works out its duration and slots afresh.
Animate* Animate::clone() const { return create(animation_); }

Animate* Animate::reverse() const {
    Animation* reversed = Animation::create();
    reversed->setDelayPerUnit(animation_->delayPerUnit());
    reversed->setRestoreOriginalFrame(animation_->restoreOriginalFrame());
    const auto& frames = animation_->frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed->addSpriteFrame((*it)->spriteFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) log("Animate: the target is not a sprite; nothing will be shown");
    assignRetained(originalFrame_, static_cast<SpriteFrame*>(nullptr));
    // Read before the first update replaces the picture; after that the sprite's earlier frame
    // could no longer be found here.
    if (sprite && animation_->restoreOriginalFrame()) assignRetained(originalFrame_, sprite->displayFrame());
}

// Runs both when the action finishes and when it is removed early, so the original frame comes
// back either way. The base stop must come last, since it clears the target_ used here.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && originalFrame_) sprite->setDisplayFrame(originalFrame_);
    assignRetained(originalFrame_, static_cast<SpriteFrame*>(nullptr));
    ActionInterval::stop();
}

int Animate::frameIndexAt(float t) const {
    if (splitTimes_.empty()) return -1;
    // The last slot whose start is at or before t; t at or past the end shows the last frame.
    auto it = std::upper_bound(splitTimes_.begin(), splitTimes_.end(), t);
    // A t below 0, which an ease may pass, lands before the first slot; subtracting one would give
    // -1, the value meaning no frames. With starts 0, 0.25 and 0.75, t = 0.25 finds position 2 and
    // so returns 1, while t = 1 finds the end and returns 2.
    if (it == splitTimes_.begin()) return 0;
    return int(it - splitTimes_.begin()) - 1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    int index = frameIndexAt(t);
    if (!sprite || index < 0) return;
    // The index comes from slots counted in init. It stays valid because Animation only appends
    // frames, and a frame appended later has no slot in this action.
    SpriteFrame* frame = animation_->frames()[size_t(index)]->spriteFrame();
    // Set it again whenever another animation showed something else in between: the last one to
    // set a frame wins for that frame only.
    if (!sprite->isFrameDisplayed(frame) || sprite->shownFrame() != frame) sprite->setDisplayFrame(frame);
}

}  // namespace engine
