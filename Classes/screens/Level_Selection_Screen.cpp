#include "Level_Selection_Screen.h"

#include <string>

#include "BathView.h"
#include "FeedBackForm.h"
#include "Layout.h"
#include "MainScreen.h"
#include "Navigation.h"
#include "SceneChrome.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebActions.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "ZebSound.h"
#include "engine/actions/IntervalActions.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/services/Application.h"

namespace {

constexpr float kEntranceSeconds = 1;
constexpr float kDriftSeconds = 1.5f;
constexpr float kChoiceSeconds = 1.5f;
/// Drifts by the design offset and back, forever.
engine::Action* drift(float dx, float dy) {
    const engine::Vec2 there = Layout::designOffset(dx, dy);
    return ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
        ZebMoveBy::applyMove(kDriftSeconds, there.x, there.y), ZebMoveBy::applyMove(kDriftSeconds, -there.x, -there.y)));
}

}  // namespace

/// One phase button: its frame, where it flies from and to, and how it drifts.
struct Level_Selection_Screen::PhaseButton {
    const char* frame;
    void (Level_Selection_Screen::*action)();
    engine::Vec2 finalPoint;
    engine::Vec2 startPoint;
    float startRotation;
    engine::Vec2 drift;
};

Level_Selection_Screen* Level_Selection_Screen::create() {
    return engine::createAutoreleased<Level_Selection_Screen>();
}

engine::Scene* Level_Selection_Screen::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Level_Selection_Screen* layer = create()) scene->addChild(layer);
    return scene;
}

bool Level_Selection_Screen::init() {
    if (!Layer::init()) return false;

    callActivityMethod("mainScreenFalse");
    registerHomeHandler(this, engine::nodeDataSelector(&Level_Selection_Screen::ChangeLabelSelector));
    setKeypadEnabled(true);
    FeedBackForm::addTo(this);

    engine::Application::openURL(std::string("admob") + kAdUnitId);

    selectedPhase = 0;
    Layout::purgeCaches();
    frameCache = &engine::SpriteFrameCache::instance();
    frameCache->addSpriteFramesWithFile("MainScreen.plist");
    setTouchEnabled(true);
    winSize = Layout::winSize();

    const float w = Layout::scaleX();
    const float h = Layout::scaleY();
    const float m = Layout::baseScale();
    MainScreen::addBackdrop(this, background, bubbleBackground);

    if ((smallBubbles = engine::ParticleSystem::create("Splashkin_Small_Bubble_Partical.plist"))) {
        smallBubbles->setScale(w, h);
        addChild(smallBubbles);
    }

    const PhaseButton phases[] = {
        {"bath-view.png", &Level_Selection_Screen::Phase1Action, {225, 555}, {39, 282}, -45, {20, -20}},
        {"dress-up-view.png", &Level_Selection_Screen::Phase2Action, {535, 555}, {739, 282}, 45, {20, 20}},
        {"music-view.png", &Level_Selection_Screen::Phase3Action, {383, 255}, {221, 30}, 0, {20, 0}},
    };
    buildPhaseButton(phases[0], bathItem, bathMenu);
    buildPhaseButton(phases[1], dressUpItem, dressUpMenu);
    buildPhaseButton(phases[2], danceItem, danceMenu);

    backItem = ZebButtonImage::imageAdd("BTN_Previous.png", "BTN_Previous.png", this, &Level_Selection_Screen::BackAction);
    if (backItem) {
        backItem->applyScale(0);
        backItem->setRotation(45);
        const engine::Vec2 at = Layout::designPoint(759, 741);
        backMenu = ZebButton::btnAdd(backItem, this, at.x, at.y);
    }

    if ((blast = ZebImage::imageAddWithSpriteFrameName("MainSceen_Blast.png"))) {
        blast->setScale(0);
        addChild(blast);
    }

    // The entrances, all at once.
    if (backMenu) {
        const engine::Vec2 to = Layout::designPoint(613, 886);
        backMenu->runAction(ZebMoveTo::applyMove(kEntranceSeconds, to.x, to.y));
        backMenu->runAction(drift(0, -20));
        backItem->runAction(ZebSpawn::applyWithTwoActions(ZebScaleTo::applyScale(kEntranceSeconds, m),
                                                          ZebRotateBy::applyRotate(kEntranceSeconds, -45)));
    }
    struct Entrance {
        const PhaseButton& button;
        engine::MenuItemSprite* item;
        ZebButton* menu;
    };
    for (const Entrance& e : {Entrance{phases[0], bathItem, bathMenu}, Entrance{phases[1], dressUpItem, dressUpMenu},
                              Entrance{phases[2], danceItem, danceMenu}}) {
        if (!e.menu) continue;
        const engine::Vec2 to = Layout::designPoint(e.button.finalPoint.x, e.button.finalPoint.y);
        engine::FiniteTimeAction* flyIn = ZebMoveTo::applyMove(kEntranceSeconds, to.x, to.y);
        // The dance button's landing wakes all four.
        if (e.menu == danceMenu) {
            flyIn = ZebSequence::applyWithTwoActions(
                flyIn, ZebCallFunc::create(this, engine::callSelector(&Level_Selection_Screen::Button_Enable)));
        }
        e.menu->runAction(flyIn);
        e.menu->runAction(drift(e.button.drift.x, e.button.drift.y));
        engine::FiniteTimeAction* grow = ZebScaleTo::applyScale(kEntranceSeconds, m);
        if (e.button.startRotation != 0) {
            grow = ZebSpawn::applyWithTwoActions(grow, ZebRotateBy::applyRotate(kEntranceSeconds, -e.button.startRotation));
        }
        e.item->runAction(grow);
    }

    Button_Disble();
    return true;
}

void Level_Selection_Screen::buildPhaseButton(const PhaseButton& button, engine::MenuItemSprite*& item, ZebButton*& menu) {
    engine::Sprite* normal = ZebImage::imageAddWithSpriteFrameName(button.frame);
    engine::Sprite* selected = ZebImage::imageAddWithSpriteFrameName(button.frame);
    if (!normal || !selected) return;
    auto action = button.action;
    item = engine::MenuItemSprite::create(normal, selected, nullptr, [this, action](engine::Ref*) { (this->*action)(); });
    if (!item) return;
    item->setScale(0.2f * Layout::baseScale());
    item->setRotation(button.startRotation);
    const engine::Vec2 at = Layout::designPoint(button.startPoint.x, button.startPoint.y);
    menu = ZebButton::btnAdd(item, this, at.x, at.y);
}

void Level_Selection_Screen::setButtonsEnabled(bool enabled) {
    for (ZebButton* menu : {bathMenu, dressUpMenu, danceMenu, backMenu})
        if (menu) menu->applyEnabled(enabled);
}

void Level_Selection_Screen::Button_Enable() { setButtonsEnabled(true); }

void Level_Selection_Screen::Button_Disble() { setButtonsEnabled(false); }

void Level_Selection_Screen::choosePhase(int phase, engine::MenuItemSprite* item, ZebButton* menu) {
    ZebSound::playEffect("setting button.ogg");
    ZebSound::playEffect("Partical2.ogg");
    Button_Disble();
    item->runAction(ZebEaseBackOut::applyAction(ZebScaleTo::applyScale(0.1f, 0)));
    if ((sparkles = engine::ParticleSystem::create("Glodstar.plist"))) {
        sparkles->setScale(Layout::scaleX(), Layout::scaleY());
        sparkles->setPosition(menu->position());
        addChild(sparkles, 1000);
    }
    selectedPhase = phase;
    runAction(ZebSequence::applyWithTwoActions(
        ZebDelayTime::applyDelayTime(kChoiceSeconds),
        ZebCallFunc::create(this, engine::callSelector(&Level_Selection_Screen::GoToNextPhase))));
}

void Level_Selection_Screen::Phase1Action() { choosePhase(1, bathItem, bathMenu); }

void Level_Selection_Screen::Phase2Action() { choosePhase(2, dressUpItem, dressUpMenu); }

void Level_Selection_Screen::Phase3Action() { choosePhase(3, danceItem, danceMenu); }

void Level_Selection_Screen::GoToNextPhase() {
    ZebSound::stopAllEffects();
    engine::Scene* next = nullptr;
    switch (selectedPhase) {
        case 1: next = BathView::scene(); break;
        case 2: next = Splashkin_DressUpPhase::scene(); break;
        case 3: next = Splashkin_DancingPhase::scene(); break;
        default: return;
    }
    Navigation::fadeTo(next);
}

void Level_Selection_Screen::BackAction() {
    Button_Disble();
    ZebSound::playEffect("setting button.ogg");
    backMenu->stopAllActions();
    backItem->runAction(ZebEaseBackOut::applyAction(ZebScaleTo::applyScale(0.1f, 0)));
    if (blast) {
        const float m = Layout::baseScale();
        blast->setPosition(backMenu->position());
        blast->runAction(ZebSequence::applyWithTwoActions(ZebScaleTo::applyScale(0.1f, 0.9f * m),
                                                          ZebScaleTo::applyScale(0.1f, 0.8f * m)));
    }
    Navigation::fadeTo(MainScreen::scene());
}

void Level_Selection_Screen::ChangeLabelSelector(engine::Node*, void*) { goHome(); }

void Level_Selection_Screen::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    claimHomeHandler(this, engine::nodeDataSelector(&Level_Selection_Screen::ChangeLabelSelector));
}

void Level_Selection_Screen::keyBackClicked() { handBackKeyToJava(); }

void Level_Selection_Screen::touchesBegan(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void Level_Selection_Screen::touchesMoved(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void Level_Selection_Screen::touchesEnded(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}
