/*
 * Runs a progress timer that swaps its sprite by percentage range. addState files one picture per
 * range, and setPercentage searches those states only when the value leaves the cached current
 * range, then hands the value to the engine timer. addProgressBar builds a bar with a single state
 * on top of this.
 */
#include "ZebProgressTimerMulti.h"

#include "Layout.h"
#include "engine/base/Log.h"

ZebProgressTimerMulti* ZebProgressTimerMulti::create() { return engine::createAutoreleased<ZebProgressTimerMulti>(); }

void ZebProgressTimerMulti::addState(float minimum, float maximum, const std::string& file, int opacity) {
    engine::Sprite* picture = engine::Sprite::create(file);
    if (!picture) {
        engine::log("ZebProgressTimerMulti::addState: \"%s\" does not load; no state added", file.c_str());
        return;
    }
    // Only the low 8 bits count: 255 stays 255, while 256 becomes 0.
    picture->setOpacity(static_cast<uint8_t>(opacity & 0xFF));
    if (states_.empty()) {
        // The timer itself shows a sprite of its own made from the same file.
        engine::Sprite* shown = engine::Sprite::create(file);
        if (shown) setSprite(shown);
        currentState_ = 0;
        currentMinimum_ = minimum;
        currentMaximum_ = maximum;
    }
    // States are never removed, so the keys run from 0 without gaps and the size is the next free
    // key.
    const int key = static_cast<int>(states_.size());
    states_[key] = ProgressStates{engine::RefPtr<engine::Sprite>(picture), minimum, maximum};
}

void ZebProgressTimerMulti::setPercentage(float percentage) {
    // The current state is kept as long as its range holds the value, even if another range does
    // too. With 0..60 and 40..100, going up to 50 keeps the first picture, 70 switches to the
    // second, and going back to 50 keeps the second.
    if (percentage < currentMinimum_ || percentage > currentMaximum_) {
        // There is no early exit: keys ascend, so the last matching state has the final word.
        for (const auto& [key, state] : states_) {
            if (state.minimum <= percentage && percentage <= state.maximum) {
                currentState_ = key;
                currentMinimum_ = state.minimum;
                currentMaximum_ = state.maximum;
                setSprite(state.sprite.get());
            }
        }
    }
    engine::ProgressTimer::setPercentage(percentage);
}

engine::RefPtr<ZebProgressTimerMulti> ZebProgressBar::addProgressBar(const std::string& file, float minimum,
                                                                      float maximum, float percentage,
                                                                      engine::Vec2 position) {
    engine::RefPtr<ZebProgressTimerMulti> bar(ZebProgressTimerMulti::create());
    if (!bar) return bar;
    bar->setPosition(position);
    bar->addState(minimum, maximum, file, 255);
    // addState returns nothing, so an empty state map is the sign that the file did not load.
    if (bar->states().empty()) return {};
    bar->setType(engine::ProgressTimerType::Bar);
    bar->setRotation(90);
    bar->setBarChangeRate({1, 0});
    bar->setMidpoint({1, 1});
    bar->setPercentage(percentage);
    bar->setScale(Layout::baseScale());
    return bar;
}
