// The dance floor's lights and speakers: the spotlights' sweeps and blinking, the wandering
// glows and the two woofers' beats with the floor throbbing to the left one.
#include <iterator>

#include "DanceFloor.h"
#include "Layout.h"
#include "Splashkin_DancingPhase.h"
#include "ZebActions.h"
#include "ZebFrameAnimation.h"
#include "ZebString.h"
#include "ZebTimer.h"
#include "engine/actions/Animation.h"
#include "engine/base/Value.h"
#include "engine/nodes/Sprite.h"

using S = Splashkin_DancingPhase;

/// A spotlight: where it swings to and back, and its two pictures.
struct DanceSpotlight {
    engine::Sprite* S::*sprite;
    engine::Vec2 home;  // design point, lifted up
    engine::Vec2 far;   // design point, lifted up
    float farAngle;     // degrees, clockwise
    const char* still;
    const char* lit;
    void (S::*off)(float);
};

/// One part of a speaker's beat: a node that pumps to `peak` times the base scale and shakes.
struct WooferBeat {
    engine::Sprite* S::*sprite;
    float peak;
    /// Three quick pumps (the cones' bottom and the floor), else one swell.
    bool triple;
    /// The shake's first step in design units; the steps then go back and forth.
    engine::Vec2 shake;
    /// Called when this part's pumping ends: the next beat. Only one part of a beat calls.
    void (S::*again)();
};

namespace {

constexpr float kSweepHalf = 2.5f;
constexpr float kBlinkFrameSeconds = 0.1f;
/// A blink ends this long after it began.
constexpr float kBlinkSeconds = 2;

const DanceSpotlight kLeftLight{&S::leftSpotlight, dancefloor::kLeftSpotlightHome, {768, 1045}, 80,
                                "Light_1.png", "Light_12.png", &S::Left_Light_Off_Effect};
const DanceSpotlight kRightLight{&S::rightSpotlight, dancefloor::kRightSpotlightHome, {0, 1030}, -60,
                                 "Light_2.png", "Light_22.png", &S::Right_Light_Off_Effect};

constexpr float kGlowMoveSeconds = 3;
/// The glows' targets: from -200 design units (of the width, on both axes) up to these many
/// design units of the height.
constexpr float kGlowLow = -200;
constexpr float kGlowHighX = 900;
constexpr float kGlowHighY = 1200;

const WooferBeat kRightBeat[] = {
    {&S::rightWooferBottom, 1.15f, true, {2, 2}, &S::Right_Speaker_Woofer_Effect},
    {&S::rightWooferTop, 1.02f, false, {0, -2}, nullptr},
};
const WooferBeat kLeftBeat[] = {
    {&S::leftWooferBottom, 1.15f, true, {2, -2}, &S::Left_Speaker_Woofer_Effect},
    {&S::leftWooferTop, 1.02f, false, {0, -2}, nullptr},
    {&S::pulsingBackground, 1.025f, true, {2, -2}, nullptr},
};
constexpr float kPump = 0.1f;
constexpr float kFirstRest = 0.2f;
constexpr float kSwellHold = 0.6f;
constexpr float kSettle = 0.5f;
constexpr float kShakeStep = 0.05f;
constexpr int kShakeSteps = 12;

/// A frame animation of the pictures, kBlinkFrameSeconds each.
engine::Animate* pictures(std::initializer_list<const char*> files) {
    engine::Array* list = engine::Array::create();
    for (const char* file : files) list->addObject(ZebString::stringWithFormat("%s", file));
    return ZebFrameAnimation::applyFrame(kBlinkFrameSeconds, list);
}

engine::ActionInterval* bounced(engine::ActionInterval* action) { return ZebEaseBounceOut::applyEaseBounceOut(action); }

}  // namespace

// Spotlights ---------------------------------------------------------------------------------

void Splashkin_DancingPhase::startSpotlightSweeps() {
    for (const DanceSpotlight* light : {&kLeftLight, &kRightLight}) {
        engine::Sprite* sprite = this->*light->sprite;
        if (!sprite) continue;
        const engine::Vec2 far = dancefloor::floorPoint(light->far, dancefloor::Lift::Up);
        const engine::Vec2 home = dancefloor::floorPoint(light->home, dancefloor::Lift::Up);
        // The engine's rotate-to turns to the angle itself, so each round ends upright.
        sprite->runAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
            ZebSpawn::applyWithTwoActions(ZebMoveTo::applyMove(kSweepHalf, far.x, far.y),
                                          engine::RotateTo::create(kSweepHalf, light->farAngle)),
            ZebSpawn::applyWithTwoActions(ZebMoveTo::applyMove(kSweepHalf, home.x, home.y),
                                          engine::RotateTo::create(kSweepHalf, 0)))));
    }
}

void Splashkin_DancingPhase::blink(const DanceSpotlight& light) {
    engine::Sprite* sprite = this->*light.sprite;
    if (!sprite) return;
    // The blink before this one has been ended by its off call; should one still run, this
    // replaces it, so a spotlight carries its sweep and at most one blink.
    sprite->stopActionByTag(kBlinkTag);
    if (engine::Animate* flicker = pictures({light.still, light.lit})) {
        engine::Action* blinking = ZebRepeatForever::applyRepeatForever(flicker);
        blinking->setTag(kBlinkTag);
        sprite->runAction(blinking);
    }
    ZebTimer::ZebScheduleOnce(this, light.off, kBlinkSeconds);
}

void Splashkin_DancingPhase::blinkOff(const DanceSpotlight& light) {
    engine::Sprite* sprite = this->*light.sprite;
    if (!sprite) return;
    sprite->stopActionByTag(kBlinkTag);
    // Back to the still picture; the one-picture animation ends at once rather than running on.
    if (engine::Animate* still = pictures({light.still})) {
        still->setTag(kBlinkTag);
        sprite->runAction(still);
    }
}

void Splashkin_DancingPhase::Left_Light_On_Off_Effect(float) { blink(kLeftLight); }
void Splashkin_DancingPhase::Right_Light_On_Off_Effect(float) { blink(kRightLight); }
void Splashkin_DancingPhase::Left_Light_Off_Effect(float) { blinkOff(kLeftLight); }
void Splashkin_DancingPhase::Right_Light_Off_Effect(float) { blinkOff(kRightLight); }

// Glows ----------------------------------------------------------------------------------------

void Splashkin_DancingPhase::Light_Effect() {
    const float low = kGlowLow * Layout::scaleX();
    const float highX = kGlowHighX * Layout::scaleY();
    const float highY = kGlowHighY * Layout::scaleY();
    auto target = [&] {
        const auto x = static_cast<float>(low + dancefloor::unitRandom() * (highX - low));
        const auto y = static_cast<float>(low + dancefloor::unitRandom() * (highY - low));
        return engine::Vec2{x, y};
    };
    for (engine::Sprite* glow : glowLights) {
        if (!glow) continue;
        const engine::Vec2 first = target();
        const engine::Vec2 second = target();
        glow->runAction(ZebSequence::applyWithTwoActions(ZebMoveTo::applyMove(kGlowMoveSeconds, first.x, first.y),
                                                         ZebMoveTo::applyMove(kGlowMoveSeconds, second.x, second.y)));
    }
    // New targets just as these moves end.
    runAction(ZebSequence::applyWithTwoActions(
        ZebDelayTime::applyDelayTime(2 * kGlowMoveSeconds),
        ZebCallFunc::create(this, engine::callSelector(&Splashkin_DancingPhase::Light_Effect))));
}

// Speakers ---------------------------------------------------------------------------------------

void Splashkin_DancingPhase::beat(const WooferBeat* beats, int count) {
    const float m = Layout::baseScale();
    for (int i = 0; i < count; ++i) {
        const WooferBeat& part = beats[i];
        engine::Sprite* sprite = this->*part.sprite;
        if (!sprite) continue;

        engine::Array* pumping = engine::Array::create();
        const float peak = part.peak * m;
        if (part.triple) {
            pumping->addObject(bounced(ZebScaleTo::applyScale(kPump, peak)));
            pumping->addObject(ZebDelayTime::applyDelayTime(kFirstRest));
            pumping->addObject(bounced(ZebScaleTo::applyScale(kPump, m)));
            pumping->addObject(bounced(ZebScaleTo::applyScale(kPump, peak)));
            pumping->addObject(bounced(ZebScaleTo::applyScale(kPump, m)));
            pumping->addObject(bounced(ZebScaleTo::applyScale(kPump, peak)));
        } else {
            pumping->addObject(bounced(ZebScaleTo::applyScale(kPump, peak)));
            pumping->addObject(ZebDelayTime::applyDelayTime(kSwellHold));
        }
        pumping->addObject(ZebScaleTo::applyScale(kSettle, m));
        if (part.again) pumping->addObject(ZebCallFunc::create(this, engine::callSelector(part.again)));
        sprite->runAction(ZebSequence::applyWithArray(pumping));

        engine::Array* shaking = engine::Array::create();
        shaking->addObject(ZebDelayTime::applyDelayTime(kPump));
        const engine::Vec2 step = Layout::designOffset(part.shake.x, part.shake.y);
        for (int s = 0; s < kShakeSteps; ++s) {
            const engine::Vec2 by = s % 2 == 0 ? step : -step;
            shaking->addObject(ZebMoveBy::applyMove(kShakeStep, by.x, by.y));
        }
        sprite->runAction(ZebSequence::applyWithArray(shaking));
    }
}

void Splashkin_DancingPhase::Left_Speaker_Woofer_Effect() { beat(kLeftBeat, static_cast<int>(std::size(kLeftBeat))); }

void Splashkin_DancingPhase::Right_Speaker_Woofer_Effect() {
    beat(kRightBeat, static_cast<int>(std::size(kRightBeat)));
}
