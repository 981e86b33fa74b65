// The dress-up scene as it is entered: the boy's parts, the stored cap, the panel sliding in, and
// the cap state kept by the menu button but not by the home message.

#include "SceneChrome.h"
#include "dressup_support.h"
#include "engine/services/JavaSide.h"

namespace {

using dressuptest::DressUpTest;
using gametest::expectNear;

// Compares a freshly entered scene with the globals it is built from and checks what each way of
// leaving writes back. The worn numbers and the cap's place, scale and turn live in globals that
// outlast the scene, and a new scene object reads them on entry. A visit that comes by the title
// starts from reset values, while one that comes back from the selection finds those the menu
// button stored. Tests therefore have to set a global before opening the scene, and fetch the new
// scene pointer after every change of screen.
TEST_F(DressUpTest, TheFirstVisitAfterTheTitleShowsTheBoyInHisFirstOutfit) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    const float sx = Layout::scaleX(), sy = Layout::scaleY(), m = Layout::baseScale();
    struct Part {
        engine::Sprite* sprite;
        const char* picture;
        int z;
        float x, y;
        bool baseScale;
    };
    // The parts are stacked by z order from the shadow up to the cap. Goggles and cap keep their
    // proportions through the single base scale, while the others stretch with x and y separately.
    const Part parts[] = {
        {s->shadowSprite, "Character_Shadow.png", 1, 482, 381, false},
        {s->bodySprite, "Boy_Body.png", 2, 376, 350, false},
        {s->shoesSprite, "Boy_Shoes1.png", 4, 416, 163, false},
        {s->dressSprite, "Boy_Dress1.png", 5, 398, 371, false},
        {s->faceSprite, "Boy_Face.png", 6, 397, 715, false},
        {s->hairSprite, "Boy_Hair1.png", 7, 395, 723, false},
        {s->googlesSprite, "Googles1.png", 8, 407, 672, true},
        {s->capSprite, "Boy_Cap3.png", 9, 422, 859, true},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.picture);
        ASSERT_NE(p.sprite, nullptr);
        EXPECT_EQ(p.sprite->pictureName(), p.picture);
        EXPECT_EQ(p.sprite->zOrder(), p.z);
        EXPECT_TRUE(p.sprite->isVisible());
        expectNear(p.sprite->position(), designPoint(p.x, p.y));
        EXPECT_FLOAT_EQ(p.sprite->scaleX(), p.baseScale ? m : sx);
        EXPECT_FLOAT_EQ(p.sprite->scaleY(), p.baseScale ? m : sy);
    }
    EXPECT_FLOAT_EQ(s->capSprite->rotation(), 0);
    EXPECT_EQ(s->playAreaBg->pictureName(), "PlayAreaBg.jpg");
    EXPECT_FLOAT_EQ(s->playAreaBg->scaleX(), sx);
    EXPECT_FLOAT_EQ(s->playAreaBg->scaleY(), sy);
    EXPECT_EQ(s->shownCapNo, 3);
    // The entry numbers are what later picks are compared with for the praise. Cap 3 is the first
    // cap, the one behind button 1.
    EXPECT_EQ(s->entryCapNo, 3);
    EXPECT_EQ(s->entryDressNo, 1);
    // Dragging with one finger is not yet allowed on entry; the visit's first touch is spent
    // before the cap follows a finger.
    EXPECT_FALSE(s->singleDragAllowed);
    // The scene is the home handler.
    EXPECT_EQ(NDKHelper::SelectorCount(kHomeSelectorGroup), 1u);
    EXPECT_EQ(Character_Selection, 1);
}

// Opens the scene directly to catch the slide at its start, then checks halfway and after landing
// that the buttons and the panel agree.
TEST_F(DressUpTest, ThePanelSlidesInAndItsButtonsWakeOnlyWhenItLands) {
    launch();
    ASSERT_NE(open<Splashkin_DressUpPhase>(), nullptr);
    Splashkin_DressUpPhase* s = screen<Splashkin_DressUpPhase>();
    // The panel starts 200 to the left of its resting place, at x -75, which is off the screen.
    expectNear(s->panelSprite->position(), designPoint(125 - 200, 506));
    EXPECT_FALSE(categoryButtonsEnabled(s));

    driver.advance(0.5);
    tapNode(s->clothItem);  // mid-slide: nothing opens
    EXPECT_TRUE(choosers(s).empty());
    EXPECT_FALSE(Selection_View_Tag);
    EXPECT_FALSE(categoryButtonsEnabled(s));

    // About 1.1 s after the start in all, by which time the panel has landed.
    driver.advance(0.6);
    EXPECT_TRUE(categoryButtonsEnabled(s));
    expectNear(s->panelSprite->position(), designPoint(125, 506));
    EXPECT_EQ(s->panelSprite->zOrder(), 10);
    // Top to bottom: clothes, hair, goggles, cap, shoes, all at x 130.
    const std::pair<ZebButton*, float> rows[] = {
        {s->clothMenu, 799}, {s->hairMenu, 665}, {s->glassMenu, 534}, {s->capMenu, 403}, {s->shoesMenu, 273}};
    for (const auto& [menu, y] : rows) {
        expectNear(menu->position(), designPoint(130, y));
        EXPECT_EQ(menu->zOrder(), 10);
    }
}

// Opens the scene twice for each part, with the none number and then with the usual one, so a part
// that is hidden for another reason fails the second check.
TEST_F(DressUpTest, PartsStoredAsNoneAreNotShown) {
    struct Case {
        int* global;
        int none;
        // A pointer to member, because each opening makes a new scene and the sprite must be
        // looked up in the current one.
        engine::Sprite* Splashkin_DressUpPhase::*sprite;
    };
    // None is the number stored by button 7: 7 for goggles and shoes, but 9 for the cap, whose
    // numbers run two ahead.
    const Case cases[] = {
        {&Google_No, 7, &Splashkin_DressUpPhase::googlesSprite},
        {&Shooes_No, 7, &Splashkin_DressUpPhase::shoesSprite},
        {&Cap_No, 9, &Splashkin_DressUpPhase::capSprite},
    };
    launch();
    for (const Case& c : cases) {
        const int kept = *c.global;
        *c.global = c.none;
        // The global is already changed at this point; the scene decides on entry what to show.
        Splashkin_DressUpPhase* s = open<Splashkin_DressUpPhase>();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE((s->*c.sprite)->isVisible()) << c.none;
        *c.global = kept;
        s = open<Splashkin_DressUpPhase>();
        EXPECT_TRUE((s->*c.sprite)->isVisible()) << c.none;
    }
}

// Gives the cap a place, size and turn that all differ from the defaults, leaves by the menu
// button and returns through the selection. A return through the title would reset the values.
TEST_F(DressUpTest, TheMenuButtonStoresTheCapAndTheNextVisitRestoresIt) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    const float m = Layout::baseScale();
    s->capSprite->setPosition(designPoint(300, 700));
    s->capSprite->setScale(1.3f * m);
    s->capSprite->setRotation(-25);

    tapNode(s->settingItem);
    // The menu button lies in the settings drawer and answers once the drawer has opened.
    driver.advance(0.4);
    tapNode(s->menuItem);
    // Read straight after the tap, so the values are stored when the button fires and not when the
    // fade ends.
    EXPECT_FLOAT_EQ(CapScaleXY, 1.3f * m);
    expectNear(Cap_Pos, designPoint(300, 700));
    EXPECT_FLOAT_EQ(CapRotation, -25);

    s = enterFromSelection();
    ASSERT_NE(s, nullptr);
    expectNear(s->capSprite->position(), designPoint(300, 700));
    EXPECT_FLOAT_EQ(s->capSprite->scale(), 1.3f * m);
    EXPECT_FLOAT_EQ(s->capSprite->rotation(), -25);
    // The turn is the sprite's; a new twist still starts from no angle of its own.
    EXPECT_FLOAT_EQ(s->twistAngle, 0);
}

// The counterpart of leaving by the menu button. Cap button 5 stores 7, so finding 3 at the end
// shows a real reset and not an untouched number.
TEST_F(DressUpTest, TheHomeMessageLeavesWithoutStoringTheCapAndTheTitleResetsIt) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    const float m = Layout::baseScale();
    pick(s, kCapCategory, 5);
    s->capSprite->setPosition(designPoint(300, 700));
    s->capSprite->setRotation(40);

    sendHome();
    // Too short for a fade to finish, so the title must have replaced the scene directly.
    driver.advance(0.05);
    EXPECT_NE(screen<MainScreen>(), nullptr);  // at once, no fade
    EXPECT_EQ(Cap_No, 3);
    EXPECT_FLOAT_EQ(CapScaleXY, m);
    expectNear(Cap_Pos, designPoint(422, 859));
    EXPECT_FLOAT_EQ(CapRotation, 0);
}

// With no chooser open the scene alone reports the key, so the list must hold exactly one call.
TEST_F(DressUpTest, TheBackKeyTellsTheJavaSideAndTheSceneStays) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    // Drops the calls made while entering, which would otherwise stand in the list compared below.
    javaCalls();
    driver.backKey();
    driver.frame();
    EXPECT_EQ(javaCalls(), std::vector<std::string>{"getInstance"});
    // The same pointer as before: the scene was neither left nor built again.
    EXPECT_EQ(screen<Splashkin_DressUpPhase>(), s);
}

}  // namespace
