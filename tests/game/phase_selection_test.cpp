// The phase selection: the entrance, choosing each phase, the back button, the back key and the
// home message.

#include "BathView.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ParticleSystem.h"

namespace {

using gametest::expectNear;
using gametest::GameTest;

// Drives the phase selection from its entrance to the scene it leads to, through taps, the back
// key and the home message. The fixture's helpers build on each other: one reaches the selection
// by way of the title, the next waits until its buttons accept touches, and the last measures how
// long the screen stays after a choice. Tests read the selection's own members for its state, and
// the recorded sounds, Java calls and logs for its effects. Those records are emptied just before
// the step under test, so that the counts belong to that step alone. Tests that loop over cases
// stop the driver and restore the game state after each case.
class PhaseSelectionTest : public GameTest {
protected:
    /// The selection reached through the title's play button.
    Level_Selection_Screen* enterSelection() {
        launch();
        driver.advance(1.5);
        MainScreen* title = screen<MainScreen>();
        if (!title) return nullptr;
        driver.tap(title->playButton->position());
        // The wait covers the change of scene after the tap. A null from here or from the missing
        // title is passed on, so callers assert on the result before they use it.
        return waitFor<Level_Selection_Screen>();
    }
    /// The selection once its buttons have flown in.
    Level_Selection_Screen* readySelection() {
        Level_Selection_Screen* selection = enterSelection();
        // The flight lasts one second, so 1.1 s leaves a small margin after which the buttons are
        // enabled.
        driver.advance(1.1);
        return selection;
    }
    /// Runs frames while the selection stays on screen, at most `seconds`.
    double secondsUntilItLeaves(double seconds) {
        int frames = 0;
        // A frame is a sixtieth of a second, so a limit of 3 stops after 180 frames and returns
        // 3.0. A selection that never leaves therefore fails the callers' upper bound instead of
        // hanging the test. The count ends as soon as the fade begins, not when the next scene has
        // arrived.
        while (screen<Level_Selection_Screen>() && frames < seconds * 60) {
            driver.frame();
            ++frames;
        }
        return frames / 60.0;
    }
};

TEST_F(PhaseSelectionTest, InitTellsTheJavaSideAndAsksForTheAdvert) {
    launch();
    // Empties the record of calls made by the launch and the title, so that the exact comparison
    // below sees just those of the selection.
    javaCalls();
    ASSERT_NE(open<Level_Selection_Screen>(), nullptr);
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"mainScreenFalse"});
    ASSERT_FALSE(driver.appBackend()->urls().empty());
    EXPECT_EQ(driver.appBackend()->urls().back(), std::string("admob") + Level_Selection_Screen::kAdUnitId);
    // One registered handler is expected: the home message must find the selection, and find it
    // once.
    EXPECT_EQ(NDKHelper::SelectorCount(kHomeSelectorGroup), 1u);
}

TEST_F(PhaseSelectionTest, ButtonsFlyInAndIgnoreTouchesMeanwhile) {
    Level_Selection_Screen* selection = enterSelection();
    ASSERT_NE(selection, nullptr);
    // At 0.4 s the one-second flight is still under way. Both taps land on disabled menus, so no
    // phase is chosen and the screen stays.
    driver.advance(0.4);
    for (ZebButton* menu : {selection->bathMenu, selection->dressUpMenu, selection->danceMenu, selection->backMenu})
        EXPECT_FALSE(menu->fetchEnable());
    tapNode(selection->bathItem);
    tapNode(selection->backItem);
    EXPECT_EQ(selection->selectedPhase, 0);
    EXPECT_EQ(screen<Level_Selection_Screen>(), selection);

    // This brings the total to 1.1 s, just past the flight. The items must then be upright and at
    // the base scale, whatever tilt and size they started with.
    driver.advance(0.7);
    for (ZebButton* menu : {selection->bathMenu, selection->dressUpMenu, selection->danceMenu, selection->backMenu})
        EXPECT_TRUE(menu->fetchEnable());
    const float m = Layout::baseScale();
    for (engine::MenuItem* item : {static_cast<engine::MenuItem*>(selection->bathItem),
                                   static_cast<engine::MenuItem*>(selection->dressUpItem),
                                   static_cast<engine::MenuItem*>(selection->danceItem),
                                   static_cast<engine::MenuItem*>(selection->backItem)}) {
        EXPECT_NEAR(item->scale(), m, 1e-4);
        EXPECT_NEAR(item->rotation(), 0, 1e-3);
    }
}

TEST_F(PhaseSelectionTest, ButtonsFlyInFromTheirStartPointsToTheirPlaces) {
    launch();
    // The selection is opened directly instead of through the title, because the start values must
    // be read before any of the flight has run.
    Level_Selection_Screen* selection = open<Level_Selection_Screen>();
    ASSERT_NE(selection, nullptr);
    const float m = Layout::baseScale();
    // The flight is split between two nodes: the menu carries the position, while the item inside
    // it carries the rotation and scale. Points are in design units, so the bath menu starts at
    // (39, 282), which is (16.25, 132.19) in the window, and settles at (225, 555), which is
    // (93.75, 260.16). The first three items start at a fifth of the base scale, about 0.0885, and
    // the back item at zero.
    struct Case {
        const char* name;
        engine::MenuItem* item;
        ZebButton* menu;
        const char* picture;
        engine::Vec2 start;
        float startRotation;
        float startScale;
        engine::Vec2 place;
    } cases[] = {
        {"bath", selection->bathItem, selection->bathMenu, "bath-view.png", {39, 282}, -45, 0.2f * m, {225, 555}},
        {"dress-up", selection->dressUpItem, selection->dressUpMenu, "dress-up-view.png", {739, 282}, 45, 0.2f * m,
         {535, 555}},
        {"dance", selection->danceItem, selection->danceMenu, "music-view.png", {221, 30}, 0, 0.2f * m, {383, 255}},
        {"back", selection->backItem, selection->backMenu, "BTN_Previous.png", {759, 741}, 45, 0, {613, 886}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.item, nullptr);
        ASSERT_NE(c.menu, nullptr);
        EXPECT_EQ(c.item->parent(), c.menu);
        EXPECT_EQ(c.menu->parent(), selection);
        EXPECT_EQ(c.item->pictureName(), c.picture);
        expectNear(c.menu->position(), designPoint(c.start.x, c.start.y));
        EXPECT_NEAR(c.item->rotation(), c.startRotation, 1e-3);
        EXPECT_NEAR(c.item->scale(), c.startScale, 1e-5);
    }
    // Three seconds in, the one-second flight is over and the drift has swung out and back.
    driver.advance(3.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drift never stops, so the places are compared at a moment when it passes through its
        // centre, with 0.2 points of tolerance. Changing the wait above would catch the buttons
        // off their places.
        expectNear(c.menu->position(), designPoint(c.place.x, c.place.y), 0.2f);
        EXPECT_GT(c.menu->numberOfRunningActions(), 0u) << "it keeps drifting";
    }
    EXPECT_EQ(selection->blast->scale(), 0.0f);
}

TEST_F(PhaseSelectionTest, WithTheSoundOffAChoiceIsSilentButLooksAndLeadsTheSame) {
    launch();
    driver.advance(1.5);
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    // The title's radio item is the sound switch; the assertion confirms it is off before the
    // selection is entered, so the setting has to survive the change of scene.
    tapNode(title->radio);
    ASSERT_EQ(status_sound, 0);
    driver.tap(title->playButton->position());
    Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>();
    ASSERT_NE(selection, nullptr);
    driver.advance(1.1);
    startedEffects();

    tapNode(selection->dressUpItem);
    EXPECT_EQ(selection->selectedPhase, 2);
    EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 1) << "effects are started, only silenced";
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    ASSERT_NE(selection->sparkles, nullptr);
    EXPECT_TRUE(selection->sparkles->isActive());
    const double shown = secondsUntilItLeaves(3);
    // The bounds allow 90 to 95 frames: 90 / 60 is 1.5, while 96 / 60 is already 1.6 and fails.
    // The wait is thus the same as with the sound on.
    EXPECT_GE(shown, 1.5);
    EXPECT_LT(shown, 1.6);
    expectBlackFade();
    EXPECT_NE(waitFor<Splashkin_DressUpPhase>(1), nullptr);
    EXPECT_EQ(status_sound, 0);
}

TEST_F(PhaseSelectionTest, EachPhaseButtonOpensItsPhase) {
    struct Case {
        const char* name;
        int phase;
        const char* scene;
    } cases[] = {{"bath", 1, "BathView"}, {"dress-up", 2, "Splashkin_DressUpPhase"}, {"dance", 3, "Splashkin_DancingPhase"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level_Selection_Screen* selection = readySelection();
        ASSERT_NE(selection, nullptr);
        engine::MenuItem* items[] = {selection->bathItem, selection->dressUpItem, selection->danceItem};
        ZebButton* menus[] = {selection->bathMenu, selection->dressUpMenu, selection->danceMenu};
        startedEffects();

        // Phases count from 1 and the arrays from 0, so dress-up, phase 2, uses index 1.
        tapNode(items[c.phase - 1]);
        EXPECT_EQ(selection->selectedPhase, c.phase);
        const auto effects = startedEffects();
        EXPECT_EQ(count(effects, "setting button.ogg"), 1);
        EXPECT_EQ(count(effects, "Partical2.ogg"), 1);
        // A choice disables all four menus, the back button included, so nothing else can be
        // chosen while the sparkles run.
        for (ZebButton* menu : {selection->bathMenu, selection->dressUpMenu, selection->danceMenu, selection->backMenu})
            EXPECT_FALSE(menu->fetchEnable());
        ASSERT_NE(selection->sparkles, nullptr);
        EXPECT_EQ(selection->sparkles->zOrder(), 1000);
        expectNear(selection->sparkles->position(), menus[c.phase - 1]->position(), 2);

        // 1.5 s of sparkles, then the half-second fade into the phase.
        const double shown = secondsUntilItLeaves(3);
        EXPECT_GE(shown, 1.5);
        EXPECT_LT(shown, 1.6);
        expectBlackFade();
        engine::Node* next = nullptr;
        // Sixty frames give the half-second fade one second to finish. The scene is recognised by
        // the kind of its first child, since the expected class differs from case to case and a
        // typed lookup would not fit the table.
        for (int i = 0; i < 60 && !next; ++i) {
            driver.frame();
            engine::Scene* scene = driver.runningScene();
            if (!engine::Director::instance().runningTransition() && scene && !scene->children().empty())
                next = scene->children().front();
        }
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->kind(), c.scene);
        driver.stop();
        restoreInitialGameState();
    }
}

TEST_F(PhaseSelectionTest, TheBackButtonFadesToTheTitleAtOnce) {
    Level_Selection_Screen* selection = readySelection();
    ASSERT_NE(selection, nullptr);
    startedEffects();
    tapNode(selection->backItem);
    EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 1);
    // Unlike a phase button, Back has no 1.5 s of sparkles before its fade.
    EXPECT_NE(engine::Director::instance().runningTransition(), nullptr) << "the fade starts at once";
    expectBlackFade();
    EXPECT_NE(waitFor<MainScreen>(1), nullptr);
}

TEST_F(PhaseSelectionTest, TheBackKeyAfterAChoiceStillOpensThePhase) {
    Level_Selection_Screen* selection = readySelection();
    ASSERT_NE(selection, nullptr);
    tapNode(selection->danceItem);
    // Emptied after the tap, so that the list below holds the back key's call alone.
    javaCalls();
    driver.backKey();
    driver.frame();
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"getInstance"});
    EXPECT_TRUE(driver.sound().effects().empty()) << "the back key stops every effect";
    // The choice survives the key: 1.5 s of sparkles and the half-second fade need about 2 s,
    // within the 3 s allowed.
    EXPECT_NE(waitFor<Splashkin_DancingPhase>(3), nullptr);
}

TEST_F(PhaseSelectionTest, TheHomeMessageJumpsToTheTitleEvenDuringTheEntrance) {
    Level_Selection_Screen* selection = enterSelection();
    ASSERT_NE(selection, nullptr);
    driver.advance(0.3);
    // A looping effect does not end by itself, so its absence later shows that the message stopped
    // it.
    const unsigned loop = driver.sound().playEffect("Partical2.ogg", true);
    sendHome();
    driver.frame();
    driver.frame();
    EXPECT_NE(screen<MainScreen>(), nullptr);
    EXPECT_EQ(engine::Director::instance().runningTransition(), nullptr) << "no fade";
    EXPECT_EQ(driver.sound().effect(loop), nullptr) << "every effect was stopped";
    EXPECT_TRUE(logContains("Tested OK"));
    // The title registers no handler: a second message finds nobody and changes nothing.
    MainScreen* title = screen<MainScreen>();
    sendHome();
    driver.advance(0.1);
    EXPECT_EQ(screen<MainScreen>(), title);
}

// Two fingers on two buttons: the first lifted fires and switches the other buttons off, so the
// second, lifted a moment later, fires nothing.
TEST_F(PhaseSelectionTest, TwoFingersOnTwoButtonsFireOnlyTheFirstLifted) {
    struct Case {
        const char* name;
        int first, second;  // 0 bath, 1 dress-up, 2 dance, 3 back
        int phase;
        const char* lands;
    } cases[] = {
        {"bath then dress-up", 0, 1, 1, "BathView"},
        {"dress-up then bath", 1, 0, 2, "Splashkin_DressUpPhase"},
        {"dance then back", 2, 3, 3, "Splashkin_DancingPhase"},
        {"bath then back", 0, 3, 1, "BathView"},
        {"back then dance", 3, 2, 0, "MainScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level_Selection_Screen* selection = readySelection();
        ASSERT_NE(selection, nullptr);
        const engine::Node* items[] = {selection->bathItem, selection->dressUpItem, selection->danceItem,
                                       selection->backItem};
        // Both centres are taken before any finger goes down, so each finger is lifted at the
        // point where it was pressed even though the buttons drift.
        const engine::Vec2 first = centreOf(items[c.first]);
        const engine::Vec2 second = centreOf(items[c.second]);
        startedEffects();
        javaCalls();

        driver.down(1, first);
        driver.down(2, second);
        driver.advance(0.2);
        // Lifting, not pressing, fires a button. In "back then dance" this starts the fade to the
        // title with the phase still 0; the dance button is then disabled, so the second lift adds
        // neither a click nor sparkles.
        driver.up(1, first);
        driver.advance(0.1);
        driver.up(2, second);
        driver.frame();
        EXPECT_EQ(selection->selectedPhase, c.phase);
        const auto effects = startedEffects();
        EXPECT_EQ(count(effects, "setting button.ogg"), 1) << "one button pressed, one click";
        EXPECT_EQ(count(effects, "Partical2.ogg"), c.phase != 0 ? 1 : 0);

        // Wherever it leads, it leads there once: one new scene is built, and no title on the way.
        engine::Node* next = nullptr;
        // Four seconds cover the sparkles and the fade. During the sparkles the selection runs
        // without a transition, so it has to be excluded here or it would be taken for the
        // destination.
        for (int i = 0; i < 4 * 60 && !next; ++i) {
            driver.frame();
            engine::Scene* scene = driver.runningScene();
            if (!engine::Director::instance().runningTransition() && scene && !scene->children().empty() &&
                scene->children().front() != selection)
                next = scene->children().front();
        }
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->kind(), c.lands);
        const auto calls = javaCalls();
        // A title on the way would add a "showMore", and a phase scene built twice would add a
        // second "mainScreenFalse". The two counts therefore reveal a detour even when the final
        // scene is right.
        EXPECT_EQ(count(calls, "showMore"), c.phase == 0 ? 1 : 0);
        EXPECT_EQ(count(calls, "mainScreenFalse"), c.phase == 0 ? 0 : 1);
        driver.advance(1);
        EXPECT_EQ(driver.runningScene()->children().front(), next) << "and stays there";
        driver.stop();
        restoreInitialGameState();
    }
}

TEST_F(PhaseSelectionTest, TheBackKeyDuringTheFadeIntoAPhaseCallsTheJavaSideOnce) {
    Level_Selection_Screen* selection = readySelection();
    ASSERT_NE(selection, nullptr);
    tapNode(selection->bathItem);
    // The returned time is not needed; the call just runs the sparkles out, and the assertion
    // below confirms that the fade has begun.
    secondsUntilItLeaves(3);
    ASSERT_NE(engine::Director::instance().runningTransition(), nullptr);
    javaCalls();
    for (double at : {0.1, 0.3}) {  // the old scene showing, then the new one
        SCOPED_TRACE(at);
        driver.advance(0.1);
        driver.backKey();
        driver.frame();
        ASSERT_NE(engine::Director::instance().runningTransition(), nullptr);
        EXPECT_EQ(javaCalls(), std::vector<std::string>{"getInstance"});
    }
    EXPECT_NE(waitFor<BathView>(1), nullptr);
}

// The home message while the title is already on its way changes nothing: no second title, no
// second notice to the Java side, no jingle over the jingle.
TEST_F(PhaseSelectionTest, TheHomeMessageWhileTheTitleIsOnItsWayChangesNothing) {
    struct Case {
        const char* name;
        bool afterBack;  // during the fade after the back button; else two messages in one frame
    } cases[] = {{"during the fade after Back", true}, {"two in one frame", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level_Selection_Screen* selection = readySelection();
        ASSERT_NE(selection, nullptr);
        startedEffects();
        // The launch has already shown one title. Emptying the sounds, calls and logs here means
        // the counts of one below belong to the title that is on its way.
        javaCalls();
        logs.clear();
        if (c.afterBack) {
            tapNode(selection->backItem);
            driver.advance(0.1);
            ASSERT_NE(engine::Director::instance().runningTransition(), nullptr);
            // Both messages fall inside the half-second fade: the first after 0.1 s, the second a
            // frame later.
            sendHome();
            driver.frame();
            sendHome();
            driver.advance(0.1);
        } else {
            // No frame runs between the two, so the second arrives before the first one's scene
            // change can be seen on screen.
            sendHome();
            sendHome();
            driver.frame();
        }
        MainScreen* title = waitFor<MainScreen>(1);
        ASSERT_NE(title, nullptr);
        driver.advance(0.5);
        EXPECT_EQ(screen<MainScreen>(), title) << "a second title replaced the first";
        const auto calls = javaCalls();
        EXPECT_EQ(count(calls, "showMore"), 1);
        EXPECT_EQ(count(calls, "mainScreenTrue"), 1);
        const auto effects = startedEffects();
        // The two jingle checks differ: this one counts starts, so a restart would make it 2,
        // while the loop below counts what is still playing, so a jingle that was cut off would
        // make it 0.
        EXPECT_EQ(count(effects, "Splashkin.ogg"), 1);
        int jingles = 0;
        for (const auto& [id, effect] : driver.sound().effects()) jingles += effect.file == "Splashkin.ogg";
        EXPECT_EQ(jingles, 1) << "the jingle plays on, once";
        // The handler's log line tells whether a message was acted on: not at all once Back has
        // begun the fade, and once for two messages in the same frame.
        EXPECT_EQ(std::count(logs.begin(), logs.end(), "Tested OK"), c.afterBack ? 0 : 1);
        driver.stop();
        restoreInitialGameState();
    }
}

}  // namespace
