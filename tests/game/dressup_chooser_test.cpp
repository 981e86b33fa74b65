// The item chooser: its catalogue per category, the fly-in and fly-out, a pick and a close, and
// several choosers in one visit of which only the newest reacts.

#include "SceneChrome.h"
#include "dressup_support.h"

namespace {

using dressuptest::DressUpTest;
using gametest::expectNear;

// Opens the dress-up scene through the shared fixture and drives the chooser with taps and timed
// waits, reading its public items and the global item numbers. Each test enters the scene, opens a
// category and compares what a tap changed at once with what has changed after the closing. The
// catalogue and pick tests run several categories in one visit, so each round has to close its
// chooser before the next can open. Sounds are counted since the last query, which is why a bare
// query often precedes the step under test. Button k sits at index k - 1 of these design points:
// three columns, with button 7 alone in the lowest row.
const engine::Vec2 kButtonPoints[10] = {{167, 855}, {167, 632}, {167, 409}, {378, 855}, {378, 632},
                                        {378, 409}, {378, 186}, {589, 855}, {589, 632}, {589, 409}};

// Runs through the five categories in a single visit and compares pictures, tags and places while
// each chooser is fully open. Buttons 1, 7 and 10 stand for the catalogue: its two ends and the
// place where the none button goes.
TEST_F(DressUpTest, EachCategoryShowsItsCatalogueWithTheNoneButtonWhereItHasOne) {
    struct Case {
        int code;
        const char* thumb1;
        const char* thumb7;
        const char* thumb10;
    };
    // Cap pictures run two ahead of the buttons: button 1 shows thumb 3 and button 10 shows thumb
    // 12. Dress and hair have an ordinary item on button 7, so they cannot be taken off.
    const Case cases[] = {
        {kDressCategory, "Boy_Dress_Thumb1.png", "Boy_Dress_Thumb7.png", "Boy_Dress_Thumb10.png"},
        {kHairCategory, "Boy_Hair_Thumb1.png", "Boy_Hair_Thumb7.png", "Boy_Hair_Thumb10.png"},
        {kGogglesCategory, "Googles_Thumb1.png", "None_Button.png", "Googles_Thumb10.png"},
        {kCapCategory, "Boy_Cap_Thumb3.png", "None_Button.png", "Boy_Cap_Thumb12.png"},
        {kShoesCategory, "Boy_Shoes_Thumb1.png", "None_Button.png", "Boy_Shoes_Thumb10.png"},
    };
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Dressup_Class* chooser = openCategory(s, c.code);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->zOrder(), 1000);
        EXPECT_EQ(which_Item, c.code);
        EXPECT_TRUE(Selection_View_Tag);
        EXPECT_EQ(chooser->choiceThumbs[0]->pictureName(), c.thumb1);
        EXPECT_EQ(chooser->choiceThumbs[6]->pictureName(), c.thumb7);
        EXPECT_EQ(chooser->choiceThumbs[9]->pictureName(), c.thumb10);
        for (int k = 1; k <= 10; ++k) {
            // Tags count from 1 while the arrays count from 0, so button 7 is choiceItems[6] and
            // carries tag 7.
            EXPECT_EQ(chooser->choiceItems[size_t(k - 1)]->fetchTag(), k);
            expectNear(chooser->choiceMenus[size_t(k - 1)]->position(),
                       designPoint(kButtonPoints[k - 1].x, kButtonPoints[k - 1].y), 0.05f);
        }
        const engine::Size button = chooser->choiceItems[6]->contentSize();
        // The conversion to std::string makes this compare the text; two const char pointers would
        // compare addresses.
        const bool hasNone = std::string(c.thumb7) == "None_Button.png";
        // The none picture sits slightly left of and above the button's middle. On a 205 x 190
        // button it is at (100, 100), where an ordinary thumb is at (102.5, 95).
        expectNear(chooser->choiceThumbs[6]->position(),
                   hasNone ? engine::Vec2{button.width / 2.05f, button.height / 1.9f}
                           : engine::Vec2{button.width / 2, button.height / 2});
        EXPECT_EQ(chooser->closeItem->fetchTag(), Dressup_Class::kCloseTag);
        expectNear(chooser->closeMenu->position(), designPoint(660, 985), 0.05f);
        expectNear(chooser->backgroundMenu->position(), {160, 240});
        // Closing without a pick leaves the outfit alone and lets the next round open its
        // category.
        tapNode(chooser->closeItem);
        driver.advance(dressuptest::kApplied);
        EXPECT_FALSE(chooser->isVisible());
    }
}

// Taps the places where the buttons will be, once before the chooser has landed and once after it
// has started to leave. Silence, an unchanged Dress_No and a visible chooser together show that
// neither tap got through.
TEST_F(DressUpTest, NothingInTheChooserReactsWhileItFliesInOrOut) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    tapNode(s->clothItem);
    // Long enough for the chooser to exist, too short for it to have landed.
    driver.advance(0.6);
    Dressup_Class* chooser = newestChooser(s);
    ASSERT_NE(chooser, nullptr);
    // Drops the click of the category button, so that the empty list below speaks for the two
    // early taps alone.
    startedEffects();
    driver.tap(designPoint(378, 632));  // where button 5 will land
    driver.tap(designPoint(660, 985));  // and the close button
    EXPECT_TRUE(startedEffects().empty());
    EXPECT_EQ(Dress_No, 1);
    EXPECT_TRUE(chooser->isVisible());
    // The backdrop takes what the buttons do not: the cap under it is not grabbed.
    driver.down(1, s->capSprite->position());
    driver.frame();
    EXPECT_FALSE(s->capGrabbed);
    EXPECT_TRUE(s->settingButton->isVisible());
    // The finger is lifted again so that no press is left over for the taps that follow.
    driver.up(1, s->capSprite->position());
    driver.frame();
    EXPECT_TRUE(startedEffects().empty());

    // With the 0.6 s above this makes at least 1.1 s since the tap, so the fly-in is over and the
    // close button answers.
    driver.advance(0.5);
    tapNode(chooser->closeItem);
    driver.advance(0.3);
    // Drops the close button's own click; a sound after this could come from the late tap.
    startedEffects();
    driver.tap(designPoint(378, 632));  // flying out: too late
    EXPECT_TRUE(startedEffects().empty());
    EXPECT_EQ(Dress_No, 1);
}

// Separates the two halves of a pick: the global number is written by the tap itself, while the
// chooser takes until kApplied to disappear.
TEST_F(DressUpTest, APickStoresItsNumberAtOnceWithOneClick) {
    struct Case {
        int code;
        int button;
        int* global;
        int stored;
    };
    // The stored number is the button's, except for caps, where it is two higher: button 1 stores
    // 3, button 7 stores 9 and button 10 stores 12. None is therefore 7 for goggles and shoes but
    // 9 for caps.
    const Case cases[] = {
        {kDressCategory, 4, &Dress_No, 4},   {kHairCategory, 10, &Hair_No, 10}, {kGogglesCategory, 7, &Google_No, 7},
        {kCapCategory, 1, &Cap_No, 3},       {kCapCategory, 7, &Cap_No, 9},     {kCapCategory, 10, &Cap_No, 12},
        {kShoesCategory, 7, &Shooes_No, 7},
    };
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " button " << c.button);
        Dressup_Class* chooser = openCategory(s, c.code);
        ASSERT_NE(chooser, nullptr);
        // Opening the category has already played the same click, which would otherwise be counted
        // as the pick's.
        startedEffects();
        tapChoice(s, c.button);
        // Read before any further wait, so a number stored at the end of the closing would fail
        // here.
        EXPECT_EQ(*c.global, c.stored);
        // The changed tag on the close item tells a closing caused by a pick from one caused by
        // the close button.
        EXPECT_EQ(chooser->closeItem->fetchTag(), Dressup_Class::kClosePickedTag);
        driver.advance(dressuptest::kApplied);
        const auto effects = startedEffects();
        EXPECT_EQ(count(effects, "setting button.ogg"), 1);  // the pick's; the closing plays none
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_FALSE(Selection_View_Tag);
    }
}

// Brackets the end of the closing between 0.95 s and 1.05 s after the tap, and checks that the
// chooser stays a child of the scene afterwards.
TEST_F(DressUpTest, TheCloseButtonClosesWithOneClickAndStoresNothing) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    Dressup_Class* chooser = openCategory(s, kHairCategory);
    ASSERT_NE(chooser, nullptr);
    startedEffects();
    tapNode(chooser->closeItem);
    driver.advance(0.95);
    EXPECT_TRUE(Selection_View_Tag);  // still closing
    EXPECT_TRUE(chooser->isVisible());
    driver.advance(0.1);
    EXPECT_FALSE(Selection_View_Tag);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(chooser->parent(), s);  // hidden, not removed
    EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 1);
    EXPECT_EQ(Hair_No, 1);
    // The category buttons wake a frame after the chooser is done, not in the same one.
    driver.frame();
    EXPECT_TRUE(categoryButtonsEnabled(s));
}

// Leaves two closed choosers in the scene beneath an open one. Since closed choosers remain
// children, each has to stop listening to keys and touches or it would answer along with the
// newest.
TEST_F(DressUpTest, OfSeveralChoosersInOneVisitOnlyTheNewestReacts) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    pick(s, kDressCategory, 2);
    pick(s, kShoesCategory, 3);
    Dressup_Class* newest = openCategory(s, kHairCategory);
    const auto all = choosers(s);
    ASSERT_EQ(all.size(), 3u);
    // The list is in order of opening, so the first two entries are the closed dress and shoes
    // choosers.
    ASSERT_EQ(all.back(), newest);
    for (Dressup_Class* old : {all[0], all[1]}) {
        EXPECT_FALSE(old->isVisible());
        EXPECT_FALSE(old->isKeypadEnabled());
        EXPECT_FALSE(old->isTouchEnabled());
    }
    // The scene and three choosers have come up in this visit, yet the group holds one handler, so
    // a home message runs once.
    EXPECT_EQ(NDKHelper::SelectorCount(kHomeSelectorGroup), 1u);

    // The back key: the scene and the open chooser each tell the Java side once; the hidden
    // ones say nothing.
    javaCalls();
    driver.backKey();
    driver.frame();
    EXPECT_EQ(count(javaCalls(), "getInstance"), 2);

    // A tap where an old chooser's dress button 2 sat picks the newest chooser's hair 2.
    driver.tap(designPoint(167, 632));
    EXPECT_EQ(Hair_No, 2);
    EXPECT_EQ(Dress_No, 2);
    driver.advance(dressuptest::kApplied);
    EXPECT_EQ(s->hairSprite->pictureName(), "Boy_Hair2.png");
    EXPECT_EQ(s->dressSprite->pictureName(), "Boy_Dress2.png");
    EXPECT_EQ(s->shoesSprite->pictureName(), "Boy_Shoes3.png");
}

// Sends the message twice: first with a chooser open above the scene, then when the group is
// empty.
TEST_F(DressUpTest, TheHomeMessageWhileAChooserIsOpenGoesToTheTitleAndNothingOutlivesTheScene) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    pick(s, kDressCategory, 3);
    ASSERT_NE(openCategory(s, kCapCategory), nullptr);
    startedEffects();
    sendHome();
    // A wait this short passes only if the title replaces the scene without a fade.
    driver.advance(0.05);
    EXPECT_NE(screen<MainScreen>(), nullptr);
    EXPECT_EQ(NDKHelper::SelectorCount(kHomeSelectorGroup), 0u);  // the title registers none
    // A second home message has no handler left to run, and nothing breaks.
    sendHome();
    driver.advance(0.5);
    EXPECT_NE(screen<MainScreen>(), nullptr);
}

// Follows the home handler across a change of scene by the menu button. The first tap on the
// settings button also shows that the open chooser covers the scene's own buttons.
TEST_F(DressUpTest, LeavingThroughTheMenuHandsTheHomeMessageToThePhaseSelection) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    pick(s, kGogglesCategory, 3);
    ASSERT_NE(openCategory(s, kShoesCategory), nullptr);
    tapNode(s->settingItem);  // under the open chooser's backdrop: nothing
    // The same wait that opens the drawer further down, so a drawer still shut here means the tap
    // was not taken.
    driver.advance(0.4);
    EXPECT_EQ(s->isSettingOpen, 0);
    tapNode(newestChooser(s)->closeItem);
    driver.advance(dressuptest::kApplied);
    tapNode(s->settingItem);
    driver.advance(0.4);
    ASSERT_EQ(s->isSettingOpen, 1);
    tapNode(s->menuItem);
    ASSERT_NE(waitFor<Level_Selection_Screen>(), nullptr);
    // One handler remains after the change, and the message below proves that it is a working one.
    EXPECT_EQ(NDKHelper::SelectorCount(kHomeSelectorGroup), 1u);
    sendHome();
    driver.advance(0.05);
    EXPECT_NE(screen<MainScreen>(), nullptr);
}

}  // namespace
