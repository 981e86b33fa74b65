// The title screen: the intro, the radio, the play button, the jingle, languages and the reset
// of the play state.

#include <algorithm>
#include <cmath>

#include "BathView.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "engine/nodes/ParticleSystem.h"

namespace {

using gametest::expectNear;
using gametest::GameTest;

// Gives the tests a title that already takes touches. Tests about the intro itself, or ones that
// time things from init, call launch() directly instead, because readyTitle() has already used up
// the first 1.5 seconds.
class TitleTest : public GameTest {
protected:
    /// The title once its intro is over.
    MainScreen* readyTitle(const std::string& language = "en") {
        // The intro ignores touches, so the helper waits it out and checks the interactive flag.
        // It uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
        // value. The pointer may therefore come back null, and callers must check it before use.
        launch(language);
        driver.advance(1.5);
        MainScreen* title = screen<MainScreen>();
        EXPECT_NE(title, nullptr);
        if (title) {
            EXPECT_TRUE(title->interactive);
        }
        return title;
    }
};

TEST_F(TitleTest, TheIntroIgnoresTouchesUntilTheShowerStarts) {
    launch();
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    driver.advance(0.5);
    EXPECT_FALSE(title->interactive);
    EXPECT_FALSE(title->showerParticles->isActive());
    tapNode(title->radio);
    driver.tap(title->playButton->position());
    tapNode(title->title);
    // Three untouched traces stand for the three taps: the sound flag is still on, the play button
    // has not been counted as pressed, and the radio's handler has not written its log line.
    EXPECT_EQ(status_sound, 1);
    EXPECT_EQ(title->playPressed, 0);
    EXPECT_FALSE(logContains(" Sound Action "));

    driver.advance(1.0);  // the play button has popped in: the shower runs
    EXPECT_TRUE(title->interactive);
    EXPECT_TRUE(title->showerParticles->isActive());
    EXPECT_NEAR(title->playButton->scale(), Layout::baseScale(), 1e-4);
}

TEST_F(TitleTest, TheRadioTogglesTheSound) {
    MainScreen* title = readyTitle();
    ASSERT_NE(title, nullptr);
    // The result is dropped on purpose. Each call hands over the effects started since the
    // previous call, so this one clears what the launch played and the counts below see just the
    // taps.
    startedEffects();

    tapNode(title->radio);
    EXPECT_TRUE(logContains(" Sound Action "));
    EXPECT_EQ(status_sound, 0);
    EXPECT_TRUE(driver.sound().music().paused);
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    // Switching the sound off must not click, while switching it back on must. The second count
    // further down covers just the second tap, because this call has emptied the list.
    EXPECT_EQ(count(startedEffects(), "shop, more button.ogg"), 0);

    driver.advance(0.7);  // the radio's bounce is over
    tapNode(title->radio);
    EXPECT_EQ(status_sound, 1);
    EXPECT_TRUE(driver.sound().music().playing);
    EXPECT_EQ(driver.sound().effectsVolume(), 1.0f);
    EXPECT_EQ(count(startedEffects(), "shop, more button.ogg"), 1);
}

TEST_F(TitleTest, NotesFlyOnlyWhileTheSoundIsOn) {
    MainScreen* title = readyTitle();
    ASSERT_NE(title, nullptr);
    // A note counts as flying while it has an action running; a note at rest has none.
    auto flying = [&] {
        int n = 0;
        for (engine::Sprite* note : title->notes) n += note->numberOfRunningActions() > 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(flying(), 0);
    EXPECT_EQ(title->notes[9]->numberOfRunningActions(), 0u) << "the tenth note never flies";

    tapNode(title->radio);
    // The wait must outlast a whole trip. The flight test below times one at 0.75 s to grow, 3 s
    // in the air and 0.75 s to come home, 4.5 s in all, so a note that left just before the tap is
    // also back.
    driver.advance(6);  // every note in flight has landed
    EXPECT_EQ(flying(), 0);
    for (engine::Sprite* note : title->notes) {
        EXPECT_EQ(note->scale(), 0.0f);
        expectNear(note->position(), designPoint(374, 153));
    }
}

TEST_F(TitleTest, ThePlayButtonStartsOneTransitionHoweverOftenItIsTapped) {
    MainScreen* title = readyTitle();
    ASSERT_NE(title, nullptr);
    javaCalls();
    // Read once, before the first tap, so that all four taps land on the same point even though
    // the button bobs.
    const engine::Vec2 play = title->playButton->position();
    int transitions = 0;
    engine::Scene* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        driver.tap(play);
        EXPECT_FALSE(title->interactive);
        EXPECT_EQ(title->playPressed, 1);
    }
    EXPECT_EQ(count(startedEffects(), "play button.ogg"), 1);
    for (int i = 0; i < 90; ++i) {
        driver.frame();
        engine::Scene* t = engine::Director::instance().runningTransition();
        // A transition lives for many frames, so it counts only when the pointer is set and
        // differs from the previous frame's. The same pointer seen thirty times is one transition;
        // a second one, or one that comes after a frame with none, would add to the count.
        if (t && t != last) ++transitions;
        last = t;
    }
    EXPECT_EQ(transitions, 1);
    EXPECT_EQ(count(javaCalls(), "hideMore"), 1);
    EXPECT_NE(waitFor<Level_Selection_Screen>(), nullptr);
}

TEST_F(TitleTest, TheSelectionFadesInHalfASecondAfterThePlayButton) {
    MainScreen* title = readyTitle();
    ASSERT_NE(title, nullptr);
    javaCalls();
    driver.tap(title->playButton->position());
    EXPECT_EQ(count(javaCalls(), "hideMore"), 0) << "the title tells the Java side only when it leaves";
    int frames = 0;
    // The cap of 120 frames, two seconds at 60 frames a second, makes a title that never leaves
    // fail the checks below rather than hang the test. With the bounds used there, a transition
    // first seen after 30, 31 or 32 frames passes, and 33 frames (0.55 s) is already too late.
    while (!engine::Director::instance().runningTransition() && frames < 120) {
        driver.frame();
        ++frames;
    }
    EXPECT_GE(frames / 60.0, 0.5);
    EXPECT_LT(frames / 60.0, 0.55);
    EXPECT_EQ(count(javaCalls(), "hideMore"), 1);
    expectBlackFade();
}

TEST_F(TitleTest, TheScreenIsLaidOutWhereItsArtBelongs) {
    MainScreen* title = readyTitle();
    ASSERT_NE(title, nullptr);
    const float w = Layout::scaleX();
    const float h = Layout::scaleY();
    const float m = Layout::baseScale();
    // A null picture means the name is not checked. Backdrop art takes separate x and y factors,
    // while the radio takes one factor for both and keeps its proportions. The note row uses the
    // tenth note because it never flies, so its zero scale and home position hold at whatever
    // moment the test looks.
    struct Case {
        const char* name;
        const engine::Node* node;
        const char* picture;
        engine::Vec2 designPoint;
        float scaleX, scaleY;
        int z;
    } cases[] = {
        {"background", title->background, "MainScreen_Bg.png", {384, 512}, w, h, 0},
        {"bubble background", title->bubbleBackground, "MainScreen_Bubble_Bg.png", {384, 512}, w, h, 0},
        {"strike", title->strike, "MainScreen_Strike.png", {291, 735}, w, h, 0},
        {"character", title->character, nullptr, {631, 604}, w, h, 0},
        {"bath", title->bath, "MainScreen_Bath.png", {431, 374}, w, h, 0},
        {"radio", title->radio, "MainScreen_Radio.png", {384, 251}, m, m, 0},
        {"note", title->notes[9], "Music12.png", {374, 153}, 0, 0, 5},
        {"blast", title->blast, "MainSceen_Blast.png", {0, 0}, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.node, nullptr);
        EXPECT_EQ(c.node->parent(), title);
        if (c.picture) {
            EXPECT_EQ(c.node->pictureName(), c.picture);
        }
        expectNear(c.node->position(), designPoint(c.designPoint.x, c.designPoint.y));
        EXPECT_NEAR(c.node->scaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(c.node->scaleY(), c.scaleY, 1e-4);
        EXPECT_EQ(c.node->zOrder(), c.z);
    }
    EXPECT_EQ(title->notes[0]->pictureName(), "Music11.png");
    expectNear(title->radio->anchorPoint(), engine::Vec2{0.51f, 0.81f}, 1e-5f);
    expectNear(title->title->anchorPoint(), engine::Vec2{0.5f, 0}, 1e-5f);
    // Being a child of the title, the soap is placed in the title picture's own coordinates and
    // moves and scales with it. The language test relies on this when it works out the soap's
    // position from the picture's size.
    EXPECT_EQ(title->soap->parent(), title->title);
    // The play button bobs 20 design units under its place; the radio rocks within 10 degrees.
    const engine::Vec2 play = designPoint(340, 422);
    // The bob moves the button up and down only, so x is exact and y is checked as a range,
    // whatever point of the bob the test happens to catch.
    EXPECT_NEAR(title->playButton->positionX(), play.x, 1e-3);
    EXPECT_LE(title->playButton->positionY(), play.y + 1e-3);
    EXPECT_GE(title->playButton->positionY(), play.y - Layout::designOffset(0, 20).y - 1e-3);
    EXPECT_LE(std::abs(title->radio->rotation()), 10.001f);
    // Steam and shower fill the canvas; the bubbles keep their proportions and float above all.
    for (const engine::ParticleSystem* system : {title->steamParticles, title->showerParticles}) {
        EXPECT_NEAR(system->scaleX(), w, 1e-4);
        EXPECT_NEAR(system->scaleY(), h, 1e-4);
    }
    for (const engine::ParticleSystem* system : {title->smallBubbles, title->bigBubbles}) {
        EXPECT_NEAR(system->scaleX(), m, 1e-4);
        EXPECT_NEAR(system->scaleY(), m, 1e-4);
        EXPECT_EQ(system->zOrder(), 100);
    }
}

TEST_F(TitleTest, TheLightBurstSpinsOnTheSameWayRound) {
    launch();
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    // The angle the burst shows: whole turns dropped (each rotate-to starts from its angle taken
    // into one turn), so each frame's change is measured the short way round.
    float previous = title->strike->rotation();
    double turned = 0;
    // Positive steps are clockwise, the wrong way here. Starting from zero and keeping the maximum
    // leaves the worst backward step of the whole run, so a single bad frame is enough to fail.
    float largestStepBack = 0;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        driver.frame();
        const float now = title->strike->rotation();
        // The remainder brings the change into -180 to 180 degrees. If the angle shown goes from
        // -359 to -1, the raw change is +358, and the remainder gives -2, the small anticlockwise
        // step that really happened.
        const float step = std::remainder(now - previous, 360.0f);
        largestStepBack = std::max(largestStepBack, step);
        turned += step;
        previous = now;
    }
    EXPECT_LE(largestStepBack, 1e-3f) << "the burst turned back (clockwise) at some point";
    // Half a turn every 3 s, anticlockwise: two whole turns in 12 s, give or take the first
    // frame each of the four rotations holds.
    EXPECT_LE(turned, -714);
    // At 60 degrees a second the 720 frames turn one degree each, -720 in all. Four held frames
    // bring that to -716, and the bound of -714 leaves two degrees to spare.
    EXPECT_GE(turned, -720.01);
}

TEST_F(TitleTest, ANoteFliesFromTheRadioOffTheLeftEdgeAndComesHome) {
    launch();
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    engine::Sprite* note = title->notes[0];  // the first to fly, at init
    driver.advance(0.75);
    EXPECT_NEAR(note->scale(), Layout::baseScale(), 1e-4) << "grown before it leaves";
    driver.advance(3.0);  // the three-second flight is over
    const engine::Vec2 away = note->position();
    // The landing x is fixed, but the height and the turn are checked as ranges. Each designPoint
    // call here is used for one axis, so its other argument does not matter.
    EXPECT_NEAR(away.x, designPoint(-100, 0).x, 0.01);
    EXPECT_GE(away.y, designPoint(0, 600).y - 0.01);
    EXPECT_LE(away.y, designPoint(0, 1200).y + 0.01);
    EXPECT_LE(std::abs(note->rotation()), 120.001f);
    driver.advance(0.75);
    EXPECT_EQ(note->numberOfRunningActions(), 0u);
    EXPECT_EQ(note->scale(), 0.0f);
    expectNear(note->position(), designPoint(374, 153));
}

// The touches fall at about 1.5, 2.1, 3.4 and 4.7 seconds after init. The jingle sounds at init,
// at 2.1 and at 4.7. The silent touch at 3.4 does not restart the two-second wait, or the last
// one, 1.3 seconds later, would be silent too.
TEST_F(TitleTest, TouchingTheTitleReplaysTheJingleAtMostEveryTwoSeconds) {
    launch();
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(count(startedEffects(), "Splashkin.ogg"), 1);  // at init
    driver.advance(1.5);
    EXPECT_FALSE(title->jingleReady);
    tapNode(title->title);
    EXPECT_EQ(count(startedEffects(), "Splashkin.ogg"), 0) << "the first jingle still plays";

    driver.advance(0.6);  // two seconds since init
    EXPECT_TRUE(title->jingleReady);
    tapNode(title->title);
    EXPECT_EQ(count(startedEffects(), "Splashkin.ogg"), 1);
    driver.advance(1.3);  // the wobble is over
    EXPECT_EQ(title->title->numberOfRunningActions(), 0u);
    tapNode(title->title);
    EXPECT_EQ(count(startedEffects(), "Splashkin.ogg"), 0);
    EXPECT_EQ(title->title->numberOfRunningActions(), 1u) << "the wobble restarts on every touch";
    driver.advance(1.3);
    // The wobble has to end on the exact resting scale; otherwise repeated touches would slowly
    // change the title's size.
    EXPECT_NEAR(title->title->scaleX(), Layout::scaleX(), 1e-4);
    EXPECT_NEAR(title->title->scaleY(), Layout::scaleY(), 1e-4);
    tapNode(title->title);
    EXPECT_EQ(count(startedEffects(), "Splashkin.ogg"), 1);
}

TEST_F(TitleTest, TheBackKeyCallsTheJavaSideAndStaysOnTheTitle) {
    MainScreen* title = readyTitle();
    ASSERT_NE(title, nullptr);
    javaCalls();
    // Started only as a probe: the handle is looked up again after the back key to see that the
    // effect is still there.
    const unsigned jingle = driver.sound().playEffect("Splashkin.ogg");
    driver.backKey();
    driver.frame();
    EXPECT_TRUE(logContains("Open Web View......"));
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"getInstance"});
    // Comparing pointers shows it is the same title object, not a new title opened in its place.
    EXPECT_EQ(screen<MainScreen>(), title);
    EXPECT_NE(driver.sound().effect(jingle), nullptr) << "the title's back key stops nothing";
}

TEST_F(TitleTest, InitTellsTheJavaSideTheTitleShows) {
    launch();
    // Nothing may empty the list of calls between the launch and this line, since the whole list
    // is compared, order included.
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"showMore", "mainScreenTrue"}));
}

TEST_F(TitleTest, TheTitlePictureAndPlaceFollowTheLanguage) {
    struct Case {
        const char* code;
        const char* picture;
        engine::Vec2 designPoint;
        float endScaleX;  // times the x-scale factor
        float soapHeightDivisor;
    } cases[] = {
        {"en", "MainScreen_Title.png", {291, 385}, 1.0f, 1.25f},
        {"zh", "MainScreen_Title.png", {291, 385}, 1.0f, 1.25f},
        {"es", "MainScreen_Title_Spanish.png", {291, 385}, 1.0f, 1.25f},
        {"ru", "MainScreen_Title_Russian.png", {270, 460}, 0.8f, 1.55f},
        {"ja", "MainScreen_Title_Japanese.png", {270, 460}, 1.0f, 1.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        launch(c.code);
        MainScreen* title = screen<MainScreen>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->title->pictureName(), c.picture);
        expectNear(title->title->position(), designPoint(c.designPoint.x, c.designPoint.y));
        // The soap's place scales with the picture. For a picture 100 high, a divisor of 1.25 puts
        // it at 80, and 1.55 puts it at about 64.5.
        expectNear(title->soap->position(), engine::Vec2{title->title->contentSize().width / 1.75f,
                                                         title->title->contentSize().height / c.soapHeightDivisor});
        driver.advance(1.5);
        EXPECT_NEAR(title->title->scaleX(), c.endScaleX * Layout::scaleX(), 1e-4);
        EXPECT_NEAR(title->title->scaleY(), Layout::scaleY(), 1e-4);
        // Each language needs a run of its own, so the app is stopped before the next launch. The
        // title pointer must not be used after this.
        driver.stop();
    }
}

TEST_F(TitleTest, BuildingTheTitleResetsThePlayStateButNotTheSound) {
    launch();
    // The flag is written directly, not by tapping the radio, so the silence checked at the end
    // has to come from building the title and not from the radio's handler.
    status_sound = 0;
    Character_Selection = 1;
    which_Item = 4;
    Dress_No = 6;
    Hair_No = 7;
    Google_No = 7;
    Cap_No = 9;
    Shooes_No = 2;
    Selection_View_Tag = true;
    CapScaleXY = 2;
    Cap_Pos = engine::Vec2{1, 2};
    CapRotation = 33;
    Music_No = 5;
    Step_No = 3;
    // Filling the whole array with ones shows which entries the reset touches: tasks go back to 0,
    // and the entries around them keep their 1.
    for (int i = 0; i < kFinishedToolCount; ++i) fully_finished_tool[i] = 1;
    Check_Open = 2;

    sendHome();  // nothing answers on the title itself: open the title again directly
    ASSERT_NE(open<MainScreen>(), nullptr);

    EXPECT_EQ(status_sound, 0);
    EXPECT_EQ(Check_Open, 2);
    EXPECT_EQ(Character_Selection, 1);
    EXPECT_EQ(which_Item, 1);
    EXPECT_EQ(Dress_No, 1);
    EXPECT_EQ(Hair_No, 1);
    EXPECT_EQ(Google_No, 1);
    EXPECT_EQ(Cap_No, 3);
    EXPECT_EQ(Shooes_No, 1);
    EXPECT_FALSE(Selection_View_Tag);
    // The mean of the two canvas factors, 0.4167 and 0.46875, is about 0.4427. The cap's position
    // uses each factor on its own axis, giving about (175.83, 402.66).
    EXPECT_NEAR(CapScaleXY, (320.0f / 768 + 480.0f / 1024) / 2, 1e-5);
    expectNear(Cap_Pos, engine::Vec2{422 * 320.0f / 768, 859 * 480.0f / 1024});
    EXPECT_EQ(CapRotation, 0.0f);
    EXPECT_EQ(Music_No, 1);
    EXPECT_EQ(Step_No, 1);
    EXPECT_EQ(fully_finished_tool[0], 1) << "entry 0 is not a task";
    for (int i = kTaskHair; i <= kLastTask; ++i) EXPECT_EQ(fully_finished_tool[i], 0) << i;
    EXPECT_EQ(fully_finished_tool[kLastTask + 1], 1);
    EXPECT_EQ(fully_finished_tool[kLastTask + 2], 1);

    // Built with the sound off, the title keeps the music paused and the effects silent.
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    EXPECT_FALSE(driver.sound().music().playing);
}

}  // namespace
