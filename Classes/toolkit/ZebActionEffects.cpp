/*
 * Builds one engine action per preset and starts it on the node. The typed overloads only fill in
 * missing times and pass on to run, which reads the node's position, picks the preset and calls
 * runAction once. Moves are measured from the position at the call, so an effect started while
 * another is still moving the node takes the halfway point as its base.
 */
#include "ZebActionEffects.h"

#include <vector>

#include "Layout.h"
#include "engine/actions/Eases.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"

namespace {

// Design offsets of the shake, in order; the last brings the node back where it started.
constexpr engine::Vec2 kShakeOffsets[16] = {{3, 3},  {0, -4}, {-5, 0}, {3, 1}, {3, 3},  {0, -5},
                                            {-5, 0}, {3, 3},  {0, -4}, {-5, 0}, {3, 3}, {3, 3},
                                            {0, -4}, {-5, 0}, {3, 3},  {0, 0}};

// One window height and width, as the design distances 1024 and 768.
engine::Vec2 windowSpan() { return Layout::designOffset(768, 1024); }

// The delay sits outside the eased move, so the easing curve shapes only the move and not the
// wait.
engine::Sequence* afterDelay(float delay, engine::FiniteTimeAction* action) {
    return engine::Sequence::createWithTwoActions(engine::DelayTime::create(delay), action);
}

}  // namespace

void ZebActionEffects::run(engine::Node* node, float duration, float delay, int effect) {
    if (!node) {
        engine::log("ZebActionEffects::ZebEntryAction: no node; effect %d not run", effect);
        return;
    }
    // Values outside the presets stop here; past this point one of the cases below always sets the
    // action.
    if (effect < EnterFromTop || effect > Squash) return;

    // Must be read before the entry presets displace the node, since it is the point they return
    // to.
    const engine::Vec2 start = node->position();
    const engine::Vec2 span = windowSpan();
    const float m = Layout::baseScale();
    engine::FiniteTimeAction* action = nullptr;

    // The node jumps to its starting point at once, not after the delay, so it waits out of place
    // until the move begins.
    auto moveBackOut = [&](engine::Vec2 from) {
        node->setPosition(from);
        return afterDelay(delay, engine::EaseBackOut::create(engine::MoveTo::create(duration, start)));
    };
    // Exits leave the node where it is during the delay and do not bring it back afterwards; a
    // later effect starts from the exit point.
    auto moveBackIn = [&](engine::Vec2 to) {
        return afterDelay(delay, engine::EaseBackIn::create(engine::MoveTo::create(duration, to)));
    };

    switch (effect) {
        // In a window 480 high, a node at y = 100 is put at y = 580 and comes back down to 100.
        case EnterFromTop: action = moveBackOut(start + engine::Vec2{0, span.y}); break;
        case EnterFromBottom: action = moveBackOut(start - engine::Vec2{0, span.y}); break;
        case EnterFromLeft: action = moveBackOut(start - engine::Vec2{span.x, 0}); break;
        // The one entry that lands with a bounce instead of a back ease, hence not built by
        // moveBackOut.
        case EnterFromRight:
            node->setPosition(start + engine::Vec2{span.x, 0});
            action = afterDelay(delay, engine::EaseBounceOut::create(engine::MoveTo::create(duration, start)));
            break;
        case ExitToTop: action = moveBackIn(start + engine::Vec2{0, span.y}); break;
        case ExitToBottom: action = moveBackIn(start - engine::Vec2{0, span.y}); break;
        case ExitToLeft: action = moveBackIn(start - engine::Vec2{span.x, 0}); break;
        case ExitToRight: action = moveBackIn(start + engine::Vec2{span.x, 0}); break;
        // Takes delay plus twice the duration, as each half lasts the full duration. It ends at
        // the base scale whatever scale the node had before.
        case Pulse:
            action = engine::Sequence::create({engine::DelayTime::create(delay),
                                               engine::ScaleTo::create(duration, 0.8f * m),
                                               engine::ScaleTo::create(duration, m)});
            break;
        // Each offset is added to the start point, not to the previous step, so errors cannot
        // build up. At 320 x 480 the offset (3, 3) is (1.25, 1.40625) points. The sixteen steps
        // take 16 * 0.03 = 0.48 s after the delay, and duration is not used.
        case Shake: {
            std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(delay)};
            for (const engine::Vec2& offset : kShakeOffsets)
                steps.push_back(engine::MoveTo::create(
                    kShakeStep, start + Layout::designOffset(offset.x, offset.y)));
            action = engine::Sequence::create(steps);
            break;
        }
        // Three scalings of one duration each: narrower in x, then shorter in y, then even at the
        // base scale.
        case Squash:
            action = engine::Sequence::create({engine::ScaleTo::create(duration, 0.9f * m, m),
                                               engine::ScaleTo::create(duration, m, 0.9f * m),
                                               engine::ScaleTo::create(duration, m, m)});
            break;
    }
    node->runAction(action);
}

// The conversion to Node needs the full class definitions, which is why the node headers are
// included above. A null pointer stays null and is caught in run.
void ZebActionEffects::ZebEntryAction(engine::Sprite* node, float duration, float delay, int effect) {
    run(node, duration, delay, effect);
}
void ZebActionEffects::ZebEntryAction(engine::MenuItem* node, float duration, float delay, int effect) {
    run(node, duration, delay, effect);
}
void ZebActionEffects::ZebEntryAction(engine::Menu* node, float duration, float delay, int effect) {
    run(node, duration, delay, effect);
}

// With three arguments the float is the duration, not the delay.
void ZebActionEffects::ZebEntryAction(engine::Sprite* node, float duration, int effect) {
    run(node, duration, 0, effect);
}
void ZebActionEffects::ZebEntryAction(engine::MenuItem* node, float duration, int effect) {
    run(node, duration, 0, effect);
}
void ZebActionEffects::ZebEntryAction(engine::Menu* node, float duration, int effect) {
    run(node, duration, 0, effect);
}

// Shake still takes its 0.48 s here, because its steps do not depend on the duration.
void ZebActionEffects::ZebEntryAction(engine::Sprite* node, int effect) { run(node, 0, 0, effect); }
void ZebActionEffects::ZebEntryAction(engine::MenuItem* node, int effect) { run(node, 0, 0, effect); }
void ZebActionEffects::ZebEntryAction(engine::Menu* node, int effect) { run(node, 0, 0, effect); }
