// The settings drawer, sound toggle, menu button, home message and back key of the three play
// scenes, and where the scenes differ.

#include "BathView.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "SceneChrome.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"

namespace {

using gametest::expectNear;
using gametest::GameTest;

// One row per play scene. The ChromeTest bodies read the row through GetParam() and take from it
// what differs between scenes, so a scene's special behaviour is a value here and not a branch on
// its name. The rows of kScenes fill the fields by position, so a field added in the middle shifts
// the values after it.
struct SceneCase {
    const char* name;
    engine::Scene* (*scene)();
    engine::Vec2 home;   // design point of the three buttons at creation
    // Equal to home.x in each row: the drawer moves its buttons along y only, from 920 to 780 and
    // 640.
    float restX;         // design x of the open drawer's buttons
    // The bath gives all three buttons depth 8, so there only their order among the children puts
    // the settings button on top; the other scenes have 400 over 300 as well.
    int settingZ, menuZ, soundZ;
    // Concerns switching off only; switching on is expected to click in each scene.
    bool clickWhenSwitchingOff;
    // True where the menu button and the back key must bring BGM.ogg back at volume 0.8; false
    // where the track that is playing must stay.
    bool restoresTitleMusic;
};

const SceneCase kScenes[] = {
    {"bath", &BathView::scene, {130, 920}, 130, 8, 8, 8, false, false},
    {"dress-up", &Splashkin_DressUpPhase::scene, {650, 920}, 650, 400, 300, 300, true, false},
    {"dance", &Splashkin_DancingPhase::scene, {650, 920}, 650, 400, 300, 300, true, true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SceneCase. Without it a failure would print the row as raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class ChromeTest : public GameTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    /// The scene of the case, opened over the launched game.
    SceneChrome* openScene() {
        launch();
        engine::Director::instance().replaceScene(GetParam().scene());
        driver.frame();
        SceneChrome* chrome = screen<SceneChrome>();
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure and each caller asserts on the pointer again.
        EXPECT_NE(chrome, nullptr);
        // Both calls hand over what has gathered since they were last asked. Dropping the results
        // here means a test counts only the sounds and Java calls it causes itself.
        startedEffects();
        javaCalls();
        return chrome;
    }
    void openDrawer(SceneChrome* chrome) {
        tapNode(chrome->settingItem);
        // Longer than the 0.3 s the drawer moves; isSettingOpen changes only at the end of that
        // movement.
        driver.advance(0.4);
        ASSERT_EQ(chrome->isSettingOpen, 1);
    }
};

TEST_P(ChromeTest, ButtonsStartUnderTheSettingsButtonAtTheScenesPlaceAndDepth) {
    const SceneCase& c = GetParam();
    SceneChrome* chrome = openScene();
    ASSERT_NE(chrome, nullptr);
    for (ZebButton* button : {chrome->settingButton, chrome->menuButton, chrome->soundButton})
        expectNear(button->position(), designPoint(c.home.x, c.home.y));
    EXPECT_EQ(chrome->settingButton->zOrder(), c.settingZ);
    EXPECT_EQ(chrome->menuButton->zOrder(), c.menuZ);
    EXPECT_EQ(chrome->soundButton->zOrder(), c.soundZ);
    // The settings button draws on top of the two under it.
    const auto& kids = chrome->children();
    // Position in the child list, which settles the drawing order between siblings of equal depth.
    auto at = [&](engine::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_GT(at(chrome->settingButton), at(chrome->menuButton));
    EXPECT_GT(at(chrome->settingButton), at(chrome->soundButton));
    const float m = Layout::baseScale();
    for (ZebButtonImage* item : {chrome->settingItem, chrome->menuItem, chrome->soundItem}) EXPECT_FLOAT_EQ(item->scale(), m);
    EXPECT_EQ(chrome->settingItem->pictureName(), "setting.png");
    EXPECT_EQ(chrome->menuItem->pictureName(), "menu.png");
    EXPECT_EQ(chrome->soundItem->pictureName(), "sound-on.png");
    EXPECT_EQ(chrome->isSettingOpen, 0);
    // With the drawer closed all three buttons lie on the same point, so only the top one may take
    // touches.
    EXPECT_TRUE(chrome->settingButton->fetchTouchEnable());
    EXPECT_FALSE(chrome->menuButton->fetchTouchEnable());
    EXPECT_FALSE(chrome->soundButton->fetchTouchEnable());
}

TEST_P(ChromeTest, InitTellsTheJavaSideAndTakesOverTheHomeHandler) {
    launch();
    // Drops the calls made during launch, because the check below compares the whole list and one
    // extra call would fail it. For the same reason this test does not use openScene(), which
    // would throw away the call it looks for.
    javaCalls();
    engine::Director::instance().replaceScene(GetParam().scene());
    driver.frame();
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"mainScreenFalse"});
    // Exactly one: a handler left registered by the screen before would make it 2, and a home
    // message would then have two receivers.
    EXPECT_EQ(NDKHelper::SelectorCount(kHomeSelectorGroup), 1u);
    SceneChrome* chrome = screen<SceneChrome>();
    ASSERT_NE(chrome, nullptr);
    EXPECT_TRUE(chrome->isKeypadEnabled());
    EXPECT_TRUE(chrome->isTouchEnabled());
}

TEST_P(ChromeTest, TheDrawerOpensAndClosesWithTheNudgeAndIgnoresTapsWhileItMoves) {
    const SceneCase& c = GetParam();
    SceneChrome* chrome = openScene();
    ASSERT_NE(chrome, nullptr);
    const engine::Vec2 settings = centreOf(chrome->settingItem);

    driver.tap(settings);
    EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 1);
    for (ZebButton* button : {chrome->settingButton, chrome->menuButton, chrome->soundButton})
        EXPECT_FALSE(button->fetchTouchEnable());
    driver.advance(0.1);
    driver.tap(settings);  // within 0.3 s: ignored
    EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 0);

    // With the 0.1 s above, about 0.4 s have passed since the first tap, so the movement that tap
    // began is over.
    driver.advance(0.3);
    EXPECT_EQ(chrome->isSettingOpen, 1);
    expectNear(chrome->soundButton->position(), designPoint(c.restX, 640));
    expectNear(chrome->menuButton->position(), designPoint(c.restX, 780));
    for (ZebButton* button : {chrome->settingButton, chrome->menuButton, chrome->soundButton})
        EXPECT_TRUE(button->fetchTouchEnable());

    driver.tap(settings);
    driver.advance(0.1);
    // The toggle's effect is read from the global status_sound, so an ignored tap shows as an
    // unchanged value.
    const int soundBefore = status_sound;
    tapNode(chrome->soundItem);  // a drawer button during the animation: ignored
    EXPECT_EQ(status_sound, soundBefore);
    EXPECT_EQ(chrome->isSettingOpen, 1) << "the state changes only when the animation ends";

    driver.advance(0.3);
    EXPECT_EQ(chrome->isSettingOpen, 0);
    // Back exactly under the settings button, and asleep there.
    expectNear(chrome->soundButton->position(), designPoint(c.home.x, c.home.y));
    expectNear(chrome->menuButton->position(), designPoint(c.home.x, c.home.y));
    EXPECT_TRUE(chrome->settingButton->fetchTouchEnable());
    EXPECT_FALSE(chrome->menuButton->fetchTouchEnable());
    EXPECT_FALSE(chrome->soundButton->fetchTouchEnable());
    EXPECT_NE(screen<SceneChrome>(), nullptr) << "no tap reached the menu button";
}

TEST_P(ChromeTest, TheSoundToggleSwitchesMusicEffectsAndFace) {
    const SceneCase& c = GetParam();
    SceneChrome* chrome = openScene();
    ASSERT_NE(chrome, nullptr);
    openDrawer(chrome);
    // Drops the click of opening the drawer, which plays the same tool_pickup.ogg that is counted
    // below.
    startedEffects();

    tapNode(chrome->soundItem);
    EXPECT_EQ(status_sound, 0);
    EXPECT_EQ(chrome->soundItem->pictureName(), "sound-off.png");
    EXPECT_TRUE(driver.sound().music().paused);
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    // This counts effects started, not effects heard: the effects volume is already 0 here, yet
    // two of the scenes still expect one start.
    EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), c.clickWhenSwitchingOff ? 1 : 0);

    driver.advance(0.7);  // the pulse is over
    EXPECT_NEAR(chrome->soundItem->scale(), Layout::baseScale(), 1e-4);
    tapNode(chrome->soundItem);
    EXPECT_EQ(status_sound, 1);
    EXPECT_EQ(chrome->soundItem->pictureName(), "sound-on.png");
    EXPECT_TRUE(driver.sound().music().playing);
    EXPECT_EQ(driver.sound().effectsVolume(), 1.0f);
    EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 1) << "switching on is always heard";
}

TEST_P(ChromeTest, ASceneBuiltWithTheSoundOffStaysSilent) {
    launch();
    MainScreen* title = waitFor<MainScreen>();
    ASSERT_NE(title, nullptr);
    driver.advance(1.5);
    // The sound goes off on the title, before the play scene exists, so the new scene has to take
    // its picture and its silence from status_sound.
    tapNode(title->radio);
    ASSERT_EQ(status_sound, 0);
    engine::Director::instance().replaceScene(GetParam().scene());
    driver.frame();
    SceneChrome* chrome = screen<SceneChrome>();
    ASSERT_NE(chrome, nullptr);
    EXPECT_EQ(chrome->soundItem->pictureName(), "sound-off.png");
    EXPECT_FALSE(driver.sound().music().playing);
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
}

TEST_P(ChromeTest, TheMenuButtonFadesToThePhaseSelection) {
    const SceneCase& c = GetParam();
    SceneChrome* chrome = openScene();
    ASSERT_NE(chrome, nullptr);
    openDrawer(chrome);
    // A track other than BGM.ogg is needed to tell the outcomes apart: with the title music still
    // on, restoring it and leaving it alone would look the same.
    driver.sound().playBackgroundMusic("Track3.ogg", true);  // what a phase may play instead
    // A looping effect does not end by itself, so if its handle is gone after the tap, the menu
    // button stopped it.
    const unsigned loop = driver.sound().playEffect("Partical2.ogg", true);
    startedEffects();

    tapNode(chrome->menuItem);
    EXPECT_EQ(driver.sound().effect(loop), nullptr);
    EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 1);
    EXPECT_FALSE(chrome->isTouchEnabled());
    EXPECT_EQ(driver.sound().music().file, c.restoresTitleMusic ? "BGM.ogg" : "Track3.ogg");
    if (c.restoresTitleMusic) {
        EXPECT_TRUE(driver.sound().music().loop);
        EXPECT_FLOAT_EQ(driver.sound().music().volume, 0.8f);
    }
    expectBlackFade();
    EXPECT_NE(waitFor<Level_Selection_Screen>(1), nullptr);
}

// Once the menu button has fired, nothing else of the leaving scene reacts: a second finger on
// another drawer button, lifted before the fade has begun, fires nothing.
TEST_P(ChromeTest, AfterTheMenuButtonFiresTheOtherButtonsStayQuiet) {
    for (const char* other : {"sound", "settings"}) {
        SCOPED_TRACE(other);
        SceneChrome* chrome = openScene();
        ASSERT_NE(chrome, nullptr);
        openDrawer(chrome);
        // Both points are taken before any finger goes down, so the touches do not depend on what
        // the first button does to the scene.
        const engine::Vec2 menu = centreOf(chrome->menuItem);
        const engine::Vec2 second =
            centreOf(std::string(other) == "sound" ? chrome->soundItem : chrome->settingItem);
        startedEffects();
        driver.down(1, menu);
        // Both fingers are down before either lifts, so the second button already holds its touch
        // when the menu button fires. Switching off new touches alone would not keep it quiet.
        driver.down(2, second);
        driver.frame();
        driver.up(1, menu);
        driver.up(2, second);  // same frame: the fade begins only on the next one
        driver.frame();
        // The click count below is not enough for this: in the bath, switching the sound off makes
        // no click, so only status_sound would show it.
        EXPECT_EQ(status_sound, 1) << "the sound button fired after the menu button";
        EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 1) << "one click: the menu button's";
        expectBlackFade();
        EXPECT_NE(waitFor<Level_Selection_Screen>(1), nullptr);
        EXPECT_EQ(status_sound, 1);
        // Each round launches the game anew, so the running one is stopped and the globals are put
        // back first.
        driver.stop();
        restoreInitialGameState();
    }
}

TEST_P(ChromeTest, TheHomeMessageDuringADrawerAnimationSwitchesToTheTitleAtOnce) {
    SceneChrome* chrome = openScene();
    ASSERT_NE(chrome, nullptr);
    tapNode(chrome->settingItem);
    // Stops a third of the way into the 0.3 s movement, so the message arrives while the drawer's
    // actions are still running.
    driver.advance(0.1);
    const unsigned loop = driver.sound().playEffect("Partical2.ogg", true);
    sendHome();
    // Two frames are enough because the title replaces the scene without a fade, unlike the menu
    // button's black one; hence also no running transition below.
    driver.frame();
    driver.frame();
    EXPECT_NE(screen<MainScreen>(), nullptr);
    EXPECT_EQ(engine::Director::instance().runningTransition(), nullptr);
    EXPECT_EQ(driver.sound().effect(loop), nullptr);
    EXPECT_TRUE(logContains("Tested OK"));
}

TEST_P(ChromeTest, TheBackKeyCallsTheJavaSideAndNeverLeavesTheScene) {
    const SceneCase& c = GetParam();
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        SceneChrome* chrome = openScene();
        ASSERT_NE(chrome, nullptr);
        if (sound == 0) {
            openDrawer(chrome);
            tapNode(chrome->soundItem);
            ASSERT_EQ(status_sound, 0);
        }
        driver.sound().playBackgroundMusic("Track2.ogg", true);
        // The track above was started directly on the sound driver, past the toggle, so for the
        // sound-off round it is paused by hand to match status_sound.
        if (sound == 0) driver.sound().pauseBackgroundMusic();
        const unsigned loop = driver.sound().playEffect("Partical2.ogg", true);
        startedEffects();
        javaCalls();

        driver.backKey();
        driver.advance(0.5);
        // Compares the pointer, not just the type, so a scene that was left and built again would
        // fail too.
        EXPECT_EQ(screen<SceneChrome>(), chrome);
        EXPECT_EQ(javaCalls(), std::vector<std::string>{"getInstance"});
        EXPECT_EQ(driver.sound().effect(loop), nullptr);
        EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 0);
        const engine::MusicState& music = driver.sound().music();
        EXPECT_EQ(music.file, c.restoresTitleMusic ? "BGM.ogg" : "Track2.ogg");
        // Where the title music is restored with the sound off, BGM.ogg must become the current
        // track but stay silent.
        EXPECT_EQ(music.playing, sound == 1);
        if (c.restoresTitleMusic) {
            EXPECT_FLOAT_EQ(music.volume, 0.8f);
        }
        driver.stop();
        restoreInitialGameState();
    }
}

TEST_P(ChromeTest, HiddenButtonsIgnoreTapsUntilShownAgain) {
    SceneChrome* chrome = openScene();
    ASSERT_NE(chrome, nullptr);
    // Taken while the button is still shown, so the same spot is tapped hidden and shown.
    const engine::Vec2 settings = centreOf(chrome->settingItem);
    chrome->hide_setting_button();
    for (ZebButton* button : {chrome->settingButton, chrome->menuButton, chrome->soundButton})
        EXPECT_FALSE(button->isVisible());
    driver.tap(settings);
    // Long enough for the drawer to have opened if the tap had got through, so a closed drawer
    // here means the tap was ignored.
    driver.advance(0.4);
    EXPECT_EQ(chrome->isSettingOpen, 0);
    chrome->show_setting_button();
    driver.tap(settings);
    driver.advance(0.4);
    EXPECT_EQ(chrome->isSettingOpen, 1);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ChromeTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "dress-up" becomes "dress_up".
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Where one scene differs ------------------------------------------------------------------------

TEST_F(GameTest, TheBathOpensItsDrawerOnCompletionAndPulsesTheMenuButton) {
    launch();
    BathView* bath = open<BathView>();
    ASSERT_NE(bath, nullptr);
    bath->openForCompletion();
    driver.advance(0.4);
    EXPECT_EQ(bath->isSettingOpen, 1);
    expectNear(bath->menuButton->position(), designPoint(130, 780));
    const float m = Layout::baseScale();
    // Starts at the resting scale, so with no pulse it stays at m and misses the expected 0.9 m.
    float smallest = m;
    for (int i = 0; i < 120; ++i) {
        driver.frame();
        smallest = std::min(smallest, bath->menuItem->scale());
    }
    // The scale is sampled once a frame and may miss the exact low point, hence the margin: 0.89 m
    // to 0.91 m passes.
    EXPECT_NEAR(smallest, 0.9f * m, 0.01f * m);
    EXPECT_EQ(bath->menuItem->numberOfRunningActions(), 1u) << "the pulse goes on forever";
}

TEST_F(GameTest, TheBackKeyStillStopsEffectsWhenTheJavaSideLacksTheMethod) {
    launch();
    // Makes the Java method that the back key calls unavailable. Stopping the loop and restoring
    // BGM.ogg must not depend on that call succeeding.
    driver.java()->declareMissing("", "getInstance");
    Splashkin_DancingPhase* dance = open<Splashkin_DancingPhase>();
    ASSERT_NE(dance, nullptr);
    const unsigned loop = driver.sound().playEffect("Partical2.ogg", true);
    driver.backKey();
    driver.frame();
    EXPECT_EQ(driver.sound().effect(loop), nullptr);
    EXPECT_EQ(driver.sound().music().file, "BGM.ogg");
    EXPECT_EQ(screen<Splashkin_DancingPhase>(), dance);
}

TEST_F(GameTest, TheDressUpMenuStoresTheCapStateBeforeLeaving) {
    launch();
    Splashkin_DressUpPhase* dressUp = open<Splashkin_DressUpPhase>();
    ASSERT_NE(dressUp, nullptr);
    ZebImage* cap = ZebImage::imageAdd(dressUp, "menu.png", 150, 380);
    // Scale and rotation are set away from their usual 1 and 0, so values that were never stored
    // cannot pass by chance.
    cap->setScale(0.7f);
    cap->setRotation(25);
    dressUp->setCapToStore(cap);
    tapNode(dressUp->settingItem);
    driver.advance(0.4);
    tapNode(dressUp->menuItem);
    // Read straight after the tap, before waiting for the next screen: the values must be in the
    // globals while the cap's scene is still there.
    EXPECT_FLOAT_EQ(CapScaleXY, 0.7f);
    // Compared without designPoint(), so the position is expected in the same design units that
    // imageAdd was given.
    expectNear(Cap_Pos, engine::Vec2{150, 380});
    EXPECT_FLOAT_EQ(CapRotation, 25);
    EXPECT_NE(waitFor<Level_Selection_Screen>(1), nullptr);
}

}  // namespace
