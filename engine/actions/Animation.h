#pragma once
// Frame animation: a list of sprite frames with a delay each, and the action that shows them.

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"

namespace engine {

class Array;
class SpriteFrame;

/// One frame of an animation: a sprite frame shown for delayUnits times the animation's delay.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits = 1);
    AnimationFrame() = default;
    ~AnimationFrame() override;
    bool init(SpriteFrame* frame, float delayUnits);

    SpriteFrame* spriteFrame() const { return frame_; }
    float delayUnits() const { return delayUnits_; }

private:
    SpriteFrame* frame_ = nullptr;  // retained
    float delayUnits_ = 1;
};

/// An ordered list of frames and the seconds each delay unit lasts.
class Animation : public Ref {
public:
    static Animation* create();
    /// Frames from an array of SpriteFrame objects (other objects are skipped with a log line).
    static Animation* createWithSpriteFrames(Array* frames, float delayPerUnit = 0);
    Animation() = default;
    ~Animation() override;
    bool init();
    bool initWithSpriteFrames(Array* frames, float delayPerUnit);

    void addSpriteFrame(SpriteFrame* frame);
    /// A frame showing the whole picture of the file; false (logged) when it does not load.
    bool addSpriteFrameWithFileName(const std::string& fileName);

    float delayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float totalDelayUnits() const;
    /// Seconds for the whole list: total delay units * delay per unit.
    float duration() const { return totalDelayUnits() * delayPerUnit_; }
    const std::vector<AnimationFrame*>& frames() const { return frames_; }
    /// When true the sprite gets back the frame it showed before the animation; off by default.
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }

private:
    std::vector<AnimationFrame*> frames_;  // retained
    float delayPerUnit_ = 0;
    bool restoreOriginalFrame_ = false;
};

/// Shows an animation's frames on a sprite: at progress t, the frame whose time slot holds t.
/// The last frame stays once it ends (unless the animation asks to restore the original).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate() = default;
    ~Animate() override;
    bool init(Animation* animation);

    Animate* clone() const override;
    /// The same frames in the opposite order.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* animation() const { return animation_; }
    /// The index of the frame shown at progress t (-1 when there are no frames).
    int frameIndexAt(float t) const;

private:
    Animation* animation_ = nullptr;     // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running, for restoreOriginalFrame
    std::vector<float> splitTimes_;      // start of each frame's slot, as a fraction of the whole
};

}  // namespace engine
