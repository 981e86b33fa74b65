#include "AppDelegate.h"

#include "GameState.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "Navigation.h"
#include "SceneChrome.h"
#include "ZebSound.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/View.h"
#include "engine/services/SoundEngine.h"

bool AppDelegate::applicationDidFinishLaunching() {
    Navigation::setDestinations({
        .title = &MainScreen::scene,
        .phaseSelection = &Level_Selection_Screen::scene,
        .isTitleLayer = [](const engine::Node* child) { return dynamic_cast<const MainScreen*>(child) != nullptr; },
    });
    engine::Director& director = engine::Director::instance();
    engine::View* view = director.openGLView();
    if (!view) {
        engine::log("AppDelegate: no view to draw in; the game cannot start");
        return false;
    }
    director.setProjection(engine::Projection::TwoD);
    director.setOpenGLView(view);
    // The whole window shows on every screen, so nothing a child touches or reads is ever cut;
    // on a 2:3 screen that is exactly the no-border fit, elsewhere the backdrops fill the margins.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);

    director.runWithScene(MainScreen::scene());

    ZebSound::applyMusicVolume(kTitleMusicVolume);
    ZebSound::playMusic(kTitleMusic, true);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    ZebSound::pauseMusic();
    ZebSound::pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    // Going to the background pauses the sound whatever the switch says, so with a value other
    // than 1 the music and effects stay paused after the return.
    if (status_sound == 1) {
        ZebSound::resumeMusic();
        ZebSound::resumeAllEffects();
    }
}
