#include "SceneChrome.h"

#include "GameState.h"
#include "Layout.h"
#include "NDKHelper.h"
#include "Navigation.h"
#include "ZebActionEffects.h"
#include "ZebActions.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebNavigation.h"
#include "ZebSound.h"
#include "ZebTimer.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/services/SoundEngine.h"
#include "engine/services/JavaSide.h"

namespace {

constexpr const char* kActivityClass = "com/quorvel/splashkin/splashkin";
constexpr const char* kReturnsActivity = "()Lcom/quorvel/splashkin/splashkin;";
constexpr const char* kClick = "tool_pickup.ogg";

/// The sound button's picture for the current switch.
const char* soundFace() { return status_sound == 1 ? "sound-on.png" : "sound-off.png"; }

}  // namespace

void callActivityMethod(const char* method) {
    engine::JavaSide::callStaticObjectMethod(kActivityClass, method, kReturnsActivity);
}

void registerHomeHandler(engine::Node* target, engine::NodeDataSelector handler) {
    NDKHelper::RemoveSelectorsInGroup(kHomeSelectorGroup);
    NDKHelper::AddSelector(kHomeSelectorGroup, kHomeSelectorName, handler, target);
}

void claimHomeHandler(engine::Node* screen, engine::NodeDataSelector handler) {
    if (!screen) return;
    // Whatever registered during the fade (a chooser opened in the scene fading out) would
    // answer from a scene that is gone, and the message would do nothing at all.
    engine::Node* answering = NDKHelper::SelectorTarget(kHomeSelectorGroup, kHomeSelectorName);
    if (answering && screen->isAncestorOf(answering)) return;
    registerHomeHandler(screen, handler);
}

void dropPendingSteps(engine::Node* screen) {
    if (!screen) return;
    screen->unscheduleAllSelectors();
    screen->unscheduleUpdate();
    for (engine::Node* child : screen->children()) dropPendingSteps(child);
}

void goHome() {
    // A second title would call the Java side again and start its jingle over the first one's.
    if (Navigation::titleOnItsWay()) {
        engine::log("Home message: the title is already on its way");
        return;
    }
    // The title only resumes the music it finds. Another track (the dance floor's, or the one a
    // phase opening in this same frame has just started) gives way to the title music first.
    if (engine::SoundEngine::instance().music().file != kTitleMusic) restartTitleMusic();
    ZebSound::stopAllEffects();
    ZebNavigation::presentView(Navigation::titleScene());
    engine::log("Tested OK");
}

void handBackKeyToJava() {
    callActivityMethod("getInstance");
    ZebSound::stopAllEffects();
}

void applySoundSetting() {
    if (status_sound == 1) {
        ZebSound::resumeMusic();
        ZebSound::applyEffectsVolume(1.0f);
    } else {
        ZebSound::pauseMusic();
        ZebSound::applyEffectsVolume(0.0f);
    }
}

void restartTitleMusic() {
    ZebSound::stopMusic();
    ZebSound::playMusic(kTitleMusic, true);
    ZebSound::applyMusicVolume(kTitleMusicVolume);
    applySoundSetting();
}

// Building ---------------------------------------------------------------------------------------

void SceneChrome::beginPlayScene() {
    callActivityMethod("mainScreenFalse");
    registerHomeHandler(this, engine::nodeDataSelector(&SceneChrome::ChangeLabelSelector));
    setKeypadEnabled(true);
    setTouchEnabled(true);
}

void SceneChrome::buildChrome(const ChromeStyle& style) {
    style_ = style;
    const float m = Layout::baseScale();
    const engine::Vec2 at = Layout::designPoint(style.home.x, style.home.y);

    // The drawer buttons lie hidden under the settings button, which is drawn above them and
    // takes the taps there.
    menuItem = ZebButtonImage::imageAdd("menu.png", "menu.png", this, &SceneChrome::menu);
    menuItem->applyScale(m);
    menuButton = ZebButton::btnAdd(menuItem, this, at.x, at.y);
    reorderChild(menuButton, style.menuZ);

    soundItem = ZebButtonImage::imageAdd(soundFace(), soundFace(), this, &SceneChrome::sound);
    soundItem->applyScale(m);
    soundButton = ZebButton::btnAdd(soundItem, this, at.x, at.y);
    reorderChild(soundButton, style.soundZ);

    settingItem = ZebButtonImage::imageAdd("setting.png", "setting.png", this, &SceneChrome::setting);
    settingItem->applyScale(m);
    settingButton = ZebButton::btnAdd(settingItem, this, at.x, at.y);
    reorderChild(settingButton, style.settingZ);
    // The drawer buttons were registered for touches before the settings button, so at the same
    // place they would take its taps: like after a close, they sleep until the drawer opens.
    menuButton->applyTouchEnabled(false);
    soundButton->applyTouchEnabled(false);

    applySoundSetting();
}

// The drawer -------------------------------------------------------------------------------------

void SceneChrome::moveDrawerButton(ZebButton* button, float designY) {
    const engine::Vec2 target = Layout::designPoint(style_.moveTargetX, designY);
    const engine::Vec2 nudge = Layout::designOffset(kNudge, 0);
    // The move and the height-less jump add up: the button ends kNudge right of the target,
    // with a slight pull to the left first.
    button->applyAction(ZebMoveTo::applyMove(kDrawerSeconds, target.x, target.y));
    button->applyAction(ZebEaseBackIn::applyAction(ZebJumpBy::applyJump(kDrawerSeconds, nudge.x, nudge.y, 0, 1)));
}

void SceneChrome::setting() {
    ZebSound::playEffect(kClick);
    ZebTimer::ZebScheduleOnce(this, &SceneChrome::setting_Can_Be_Clicked, kDrawerSeconds);
    menuButton->stopAllActions();
    soundButton->stopAllActions();
    menuButton->applyTouchEnabled(false);
    soundButton->applyTouchEnabled(false);
    settingButton->applyTouchEnabled(false);
    if (isSettingOpen == 0) {
        moveDrawerButton(soundButton, kSoundOpenY);
        moveDrawerButton(menuButton, kMenuOpenY);
    } else {
        moveDrawerButton(soundButton, kClosedY);
        moveDrawerButton(menuButton, kClosedY);
    }
}

void SceneChrome::setting_Can_Be_Clicked(float) {
    settingButton->applyTouchEnabled(true);
    if (isSettingOpen == 1) {
        // Closed again: the drawer buttons stay asleep under the settings button.
        isSettingOpen = 0;
    } else {
        menuButton->applyTouchEnabled(true);
        soundButton->applyTouchEnabled(true);
        isSettingOpen = 1;
    }
}

void SceneChrome::openForCompletion() {
    isSettingOpen = 0;
    setting();
    const float m = Layout::baseScale();
    menuItem->applyAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
        ZebScaleTo::applyScale(0.5f, 0.9f * m), ZebScaleTo::applyScale(0.5f, m))));
}

void SceneChrome::hide_setting_button() {
    settingButton->applyHidden(true);
    menuButton->applyHidden(true);
    soundButton->applyHidden(true);
}

void SceneChrome::show_setting_button() {
    settingButton->applyHidden(false);
    menuButton->applyHidden(false);
    soundButton->applyHidden(false);
}

// Sound and exits --------------------------------------------------------------------------------

void SceneChrome::sound() {
    ZebActionEffects::ZebEntryAction(soundItem, 0.3f, Pulse);
    if (style_.clickBeforeToggle) ZebSound::playEffect(kClick);
    status_sound = status_sound != 0 ? 0 : 1;
    soundItem->changeNormalImage(soundFace());
    soundItem->changeSelectedImage(soundFace());
    applySoundSetting();
    if (status_sound == 1 && !style_.clickBeforeToggle) ZebSound::playEffect(kClick);
}

void SceneChrome::menu() {
    if (engine::Sprite* cap = capToStore_.get()) {
        CapScaleXY = cap->scale();
        Cap_Pos = cap->position();
        CapRotation = cap->rotation();
    }
    ZebSound::stopAllEffects();
    if (style_.restoreTitleMusic) {
        ZebSound::stopAllEffects();
        restartTitleMusic();
        if (status_sound == 1) ZebSound::playEffect(kClick);
    } else {
        ZebSound::playEffect(kClick);
    }
    ZebActionEffects::ZebEntryAction(menuItem, 0.3f, Pulse);
    // The scene keeps animating through the fade, but none of its steps may still happen: the
    // end of the wash would sound over the phase selection.
    dropPendingSteps(this);
    Navigation::fadeTo(Navigation::phaseSelectionScene());
    // Nothing of this scene reacts while the fade runs. (From the moment the fade is asked for,
    // the engine lets no touch reach it: a second finger lifted in this same frame from another
    // button fires nothing.)
    setTouchEnabled(false);
}

void SceneChrome::ChangeLabelSelector(engine::Node*, void*) {
    dropPendingSteps(this);
    goHome();
}

void SceneChrome::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    claimHomeHandler(this, engine::nodeDataSelector(&SceneChrome::ChangeLabelSelector));
}

void SceneChrome::keyBackClicked() {
    handBackKeyToJava();
    if (style_.restoreTitleMusic) restartTitleMusic();
}
