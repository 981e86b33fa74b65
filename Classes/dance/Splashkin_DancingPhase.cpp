// The dance scene's set-up in its order, its touches and its chrome.
#include "Splashkin_DancingPhase.h"

#include "FeedBackForm.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebSound.h"
#include "ZebTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kAdvertDelay = 5;
/// The right speaker beats this long after the left one.
constexpr float kRightBeatDelay = 0.5f;
constexpr float kLeftBlinkPeriod = 4;
constexpr float kRightBlinkPeriod = 5;

}  // namespace

Splashkin_DancingPhase* Splashkin_DancingPhase::create() { return engine::createAutoreleased<Splashkin_DancingPhase>(); }

engine::Scene* Splashkin_DancingPhase::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Splashkin_DancingPhase* layer = create()) scene->addChild(layer);
    return scene;
}

ChromeStyle Splashkin_DancingPhase::chrome() {
    ChromeStyle style;
    // The dance plays its own tracks: the menu button and the back key bring the title music
    // back (the home message does so whatever track plays).
    style.restoreTitleMusic = true;
    return style;
}

bool Splashkin_DancingPhase::init() {
    if (!SceneChrome::init()) return false;
    ZebTimer::ZebScheduleOnce(this, &Splashkin_DancingPhase::addload, kAdvertDelay);
    beginPlayScene();
    intialization_Variable();
    FeedBackForm::addTo(this);
    winSize = Layout::winSize();

    buildFloor();
    Character_Create();

    startSpotlightSweeps();
    Light_Effect();
    Character_Step_1();
    Left_Speaker_Woofer_Effect();
    Alphabet_Effect();
    runAction(ZebSequence::applyWithTwoActions(
        ZebDelayTime::applyDelayTime(kRightBeatDelay),
        ZebCallFunc::create(this, engine::callSelector(&Splashkin_DancingPhase::Right_Speaker_Woofer_Effect))));
    ZebTimer::ZebSchedule(this, &Splashkin_DancingPhase::Left_Light_On_Off_Effect, kLeftBlinkPeriod);
    ZebTimer::ZebSchedule(this, &Splashkin_DancingPhase::Right_Light_On_Off_Effect, kRightBlinkPeriod);

    // A later visit resumes the dance and the track it left on.
    startDance(Step_No);
    ZebSound::stopMusic();
    playTrack(Music_No);

    buildChrome(chrome());
    applySoundSetting();
    ZebSound::applyMusicVolume(1.0f);
    return true;
}

void Splashkin_DancingPhase::intialization_Variable() { enjoyingPlayed = false; }

void Splashkin_DancingPhase::addload(float) { callActivityMethod("showAdDialog2"); }

// Touches --------------------------------------------------------------------------------------

void Splashkin_DancingPhase::touchesBegan(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    // The whole box counts, transparent corners included.
    if (radio && radio->boundingBox().containsPoint(touchPoint)) {
        Character_Step_Change();
        Sound_Play();
    }
}

void Splashkin_DancingPhase::touchesMoved(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void Splashkin_DancingPhase::touchesEnded(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}
