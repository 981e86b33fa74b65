/*
 * Turns a list of image file names into an Animate action by filling one Animation, whose delay is
 * shared by all its frames, and wrapping it.
 */
#include "ZebFrameAnimation.h"

#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

engine::Animate* ZebFrameAnimation::applyFrame(float delay, engine::Array* files) {
    engine::Animation* animation = engine::Animation::create();
    if (!animation) return nullptr;
    animation->setDelayPerUnit(delay);
    if (!files) engine::log("ZebFrameAnimation::applyFrame: no file list; the animation has no frames");
    else {
        for (engine::Ref* object : *files) {
            auto* name = dynamic_cast<engine::String*>(object);
            if (!name) {
                engine::log("ZebFrameAnimation::applyFrame: skipped an object that is not a string");
                // A skipped object takes no time slot: three names and one other object give at
                // most three frames.
                continue;
            }
            animation->addSpriteFrameWithFileName(name->text());
        }
    }
    return engine::Animate::create(animation);
}
