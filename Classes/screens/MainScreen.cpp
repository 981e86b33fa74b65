#include "MainScreen.h"

#include "FeedBackForm.h"
#include "GameState.h"
#include "Layout.h"
#include "Level_Selection_Screen.h"
#include "Navigation.h"
#include "SceneChrome.h"
#include "ZebActions.h"
#include "ZebImage.h"
#include "ZebSound.h"
#include "engine/actions/Animation.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/services/Application.h"

namespace {

constexpr const char* kJingle = "Splashkin.ogg";
constexpr float kJingleSeconds = 2;

}  // namespace

MainScreen* MainScreen::create() { return engine::createAutoreleased<MainScreen>(); }

engine::Scene* MainScreen::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (MainScreen* layer = create()) scene->addChild(layer);
    return scene;
}

engine::Sprite* MainScreen::frameSprite(const char* frameName) {
    return ZebImage::imageAddWithSpriteFrameName(frameName);
}

engine::ParticleSystem* MainScreen::particles(const char* file, float scaleX, float scaleY, int z) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    if (!system) {
        engine::log("MainScreen: particle file %s did not load", file);
        return nullptr;
    }
    system->setScale(scaleX, scaleY);
    addChild(system, z);
    return system;
}

void MainScreen::addBackdrop(engine::Layer* layer, engine::Sprite*& room, engine::Sprite*& bubbles) {
    const float w = Layout::scaleX();
    const float h = Layout::scaleY();
    const engine::Vec2 centre = Layout::designPoint(384, 512);
    room = ZebImage::imageAdd(layer, "MainScreen_Bg.png", centre.x, centre.y);
    if (room) {
        room->setScale(w, h);
        Layout::fillScreen(room);
    }
    if ((bubbles = ZebImage::imageAddWithSpriteFrameName("MainScreen_Bubble_Bg.png"))) {
        bubbles->setPosition(centre);
        bubbles->setScale(w, h);
        layer->addChild(bubbles);
    }
}

bool MainScreen::init() {
    if (!Layer::init()) return false;

    callActivityMethod("showMore");
    callActivityMethod("mainScreenTrue");
    setKeypadEnabled(true);
    FeedBackForm::addTo(this);

    resetPlayState();

    Layout::purgeCaches();
    frameCache = &engine::SpriteFrameCache::instance();
    frameCache->addSpriteFramesWithFile("MainScreen.plist");
    setTouchEnabled(true);
    winSize = Layout::winSize();

    const float w = Layout::scaleX();
    const float h = Layout::scaleY();
    const float m = Layout::baseScale();
    addBackdrop(this, background, bubbleBackground);

    if ((strike = frameSprite("MainScreen_Strike.png"))) {
        strike->setPosition(Layout::designPoint(291, 735));
        strike->setScale(0);
        addChild(strike);
        strike->runAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
            engine::RotateTo::create(3, -180), engine::RotateTo::create(3, -360))));
    }

    const int language = engine::Application::currentLanguage();
    switch (language) {
        case static_cast<int>(engine::Language::Russian): title = ZebImage::imageAdd("MainScreen_Title_Russian.png"); break;
        case static_cast<int>(engine::Language::Japanese): title = ZebImage::imageAdd("MainScreen_Title_Japanese.png"); break;
        case static_cast<int>(engine::Language::Spanish): title = ZebImage::imageAdd("MainScreen_Title_Spanish.png"); break;
        default: title = frameSprite("MainScreen_Title.png"); break;
    }
    if (title) {
        title->setPosition(Layout::designPoint(291, 385));
        title->setScale(0);
        addChild(title);
        title->setAnchorPoint(engine::Vec2{0.5f, 0});
        runTitleWobble();
    }

    if (strike) {
        strike->runAction(ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(0.5f),
                                                           ZebScaleTo::applyScale(0.5f, w, h)));
    }

    if (title && (soap = frameSprite("MainScreen_Soap.png"))) {
        const engine::Size t = title->contentSize();
        soap->setPosition(t.width / 1.75f, t.height / 1.25f);
        soap->setScale(w, h);
        title->addChild(soap);
    }

    const bool russian = language == static_cast<int>(engine::Language::Russian);
    if (title && (russian || language == static_cast<int>(engine::Language::Japanese))) {
        // The longer names sit lower on the title and the title moves left to make room.
        if (soap) soap->setPosition(title->contentSize().width / 1.75f, title->contentSize().height / 1.55f);
        title->setPosition(Layout::designPoint(270, 460));
        if (russian) {
            title->stopAllActions();
            runTitleWobble();
        }
    }

    if ((character = frameSprite("MainScreen_Char1_Anim_1.png"))) {
        character->setPosition(Layout::designPoint(631, 604));
        character->setScale(w, h);
        addChild(character);
    }
    if ((bath = frameSprite("MainScreen_Bath.png"))) {
        bath->setPosition(Layout::designPoint(431, 374));
        bath->setScale(w, h);
        addChild(bath);
    }

    // The shower stays dry until the intro ends.
    if ((showerParticles = particles("Partical_Shower1.plist", w, h, 0))) showerParticles->stopSystem();

    if ((playButton = frameSprite("BtnPlay.png"))) {
        playButton->setPosition(Layout::designPoint(340, 422));
        playButton->setScale(0);
        addChild(playButton);
        const engine::Vec2 down = Layout::designOffset(0, -20);
        const engine::Vec2 up = Layout::designOffset(0, 20);
        playButton->runAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
            ZebMoveBy::applyMove(2, down.x, down.y), ZebMoveBy::applyMove(2, up.x, up.y))));
        playButton->runAction(ZebSequence::applySequence(
            ZebDelayTime::applyDelayTime(1),
            ZebEaseBounce::applyEaseBounce(ZebScaleTo::applyScale(0.1f, 1.1f * m)),
            ZebEaseBounce::applyEaseBounce(ZebScaleTo::applyScale(0.1f, 0.9f * m)),
            ZebEaseBounce::applyEaseBounce(ZebScaleTo::applyScale(0.1f, m)),
            ZebCallFunc::create(this, engine::callSelector(&MainScreen::Shower_Start)), nullptr));
    }

    steamParticles = particles("Steam_Partical.plist", w, h, 0);

    if ((radio = frameSprite("MainScreen_Radio.png"))) {
        radio->setPosition(Layout::designPoint(384, 251));
        radio->setScale(m);
        addChild(radio);
        radio->setAnchorPoint(engine::Vec2{0.51f, 0.81f});
        radio->runAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
            engine::RotateTo::create(2.5f, -10), engine::RotateTo::create(2.5f, 10))));
    }

    const engine::Vec2 noteHome = Layout::designPoint(374, 153);
    for (int i = 0; i < kNoteCount; ++i) {
        notes[i] = ZebImage::imageAdd(i % 2 == 0 ? "Music11.png" : "Music12.png");
        if (!notes[i]) continue;
        notes[i]->setScale(0);
        notes[i]->setPosition(noteHome);
        addChild(notes[i], 5);
    }

    smallBubbles = particles("Splashkin_Small_Bubble_Partical.plist", m, m, 100);
    bigBubbles = particles("Splashkin_BigBubble_Parical.plist", m, m, 100);

    noteCounter = 0;
    Alphabet_Effect(0);

    if ((blast = frameSprite("MainSceen_Blast.png"))) {
        blast->setScale(0);
        addChild(blast, 100);
    }

    applySoundSetting();

    ZebSound::playEffect(kJingle);
    runAction(ZebSequence::applyWithTwoActions(
        ZebDelayTime::applyDelayTime(kJingleSeconds),
        ZebCallFunc::create(this, engine::callSelector(&MainScreen::title_Sound_Start))));
    return true;
}

void MainScreen::runTitleWobble() {
    const float w = Layout::scaleX();
    const float h = Layout::scaleY();
    // Russian ends narrower: its name is the longest.
    const bool russian = engine::Application::currentLanguage() == static_cast<int>(engine::Language::Russian);
    title->runAction(ZebSequence::applySequence(
        ZebDelayTime::applyDelayTime(0.2f), ZebScaleTo::applyScale(0.2f, 0.8f * w, h),
        ZebScaleTo::applyScale(0.2f, w, 0.8f * h), ZebScaleTo::applyScale(0.2f, 0.8f * w, h),
        ZebScaleTo::applyScale(0.2f, w, 0.8f * h), ZebScaleTo::applyScale(0.2f, russian ? 0.8f * w : w, h),
        nullptr));
}

void MainScreen::Shower_Start() {
    if (character) {
        character->stopAllActions();
        engine::Animation* washing = engine::Animation::create();
        washing->setDelayPerUnit(0.1f);
        for (int i = 1; i <= 4; ++i) {
            const std::string name = engine::format("MainScreen_Char1_Anim_%d.png", i);
            if (engine::SpriteFrame* frame = frameCache->spriteFrameByName(name)) washing->addSpriteFrame(frame);
        }
        character->runAction(engine::Animate::create(washing));
    }
    if (showerParticles) showerParticles->resetSystem();
    interactive = true;
}

void MainScreen::title_Sound_Start() { jingleReady = true; }

void MainScreen::Alphabet_Effect(float) {
    const int c = static_cast<int>(noteCounter);
    noteCounter += 1;
    if (noteCounter >= 9) noteCounter = 0;  // notes 0 to 8 take turns; the tenth never flies
    if (status_sound == 1 && notes[c]) {
        const float m = Layout::baseScale();
        const int r = 600 + static_cast<int>(engine::random32() % 601);
        const float a = static_cast<float>(static_cast<double>(engine::random32()) * 240.0 / 4294967295.0 - 120.0);
        const engine::Vec2 away = Layout::designPoint(-100, static_cast<float>(r));
        notes[c]->runAction(ZebSequence::applySequence(
            ZebScaleTo::applyScale(0.7f, m),
            ZebSpawn::applyWithTwoActions(ZebMoveTo::applyMove(3, away.x, away.y), ZebRotateTo::applyRotate(2, a)),
            ZebScaleTo::applyScale(0.7f, 0), engine::Place::create(Layout::designPoint(374, 153)), nullptr));
    }
    runAction(ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(1),
                                               ZebCallFunc::create(this, engine::callSelector(&MainScreen::nextNote))));
}

void MainScreen::touchesBegan(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    if (!interactive) return;
    const float m = Layout::baseScale();

    if (radio && radio->boundingBox().containsPoint(touchPoint)) {
        engine::log(" Sound Action ");
        radio->runAction(ZebSequence::applySequence(ZebScaleTo::applyScale(0.2f, 1.3f * m),
                                                    ZebScaleTo::applyScale(0.1f, 0.9f * m),
                                                    ZebScaleTo::applyScale(0.3f, m), nullptr));
        status_sound = status_sound != 0 ? 0 : 1;
        if (status_sound == 1) ZebSound::playEffect("shop, more button.ogg");
        applySoundSetting();
        return;
    }

    if (playButton && playButton->boundingBox().containsPoint(touchPoint)) {
        interactive = false;
        ZebSound::stopAllEffects();
        playPressed = 1;
        if (blast) blast->setPosition(playButton->position());
        playButton->runAction(ZebEaseBackOut::applyAction(ZebScaleTo::applyScale(0.1f, 0)));
        if (blast) {
            blast->runAction(ZebSequence::applyWithTwoActions(ZebScaleTo::applyScale(0.1f, 1.1f * m),
                                                              ZebScaleTo::applyScale(0.1f, m)));
        }
        ZebSound::playEffect("play button.ogg");
        runAction(ZebSequence::applyWithTwoActions(
            ZebDelayTime::applyDelayTime(0.5f),
            ZebCallFunc::create(this, engine::callSelector(&MainScreen::GoToNextPhase))));
        return;
    }

    if (title && title->boundingBox().containsPoint(touchPoint)) {
        if (jingleReady) {
            jingleReady = false;
            ZebSound::playEffect(kJingle);
            runAction(ZebSequence::applyWithTwoActions(
                ZebDelayTime::applyDelayTime(kJingleSeconds),
                ZebCallFunc::create(this, engine::callSelector(&MainScreen::title_Sound_Start))));
        }
        title->stopAllActions();
        runTitleWobble();
    }
}

void MainScreen::touchesMoved(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void MainScreen::touchesEnded(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void MainScreen::keyBackClicked() {
    Layer::keyBackClicked();
    engine::log("Open Web View......");
    callActivityMethod("getInstance");
}

void MainScreen::GoToNextPhase() {
    if (playPressed != 1) return;
    callActivityMethod("hideMore");
    Navigation::fadeTo(Level_Selection_Screen::scene());
}
