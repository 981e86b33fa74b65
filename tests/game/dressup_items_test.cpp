// Putting picks on the boy: about 1.5 s after the tap, with the category's animation, sound and
// burst; the worn item and the none choice; the voice lines; the praise for a new outfit.

#include "dressup_support.h"

namespace {

using dressuptest::DressUpTest;
using gametest::expectNear;

// Checks what the scene does with a number once the chooser has closed: it compares the stored
// number with the one shown and changes the sprite, with effects, when they differ. The tests work
// through the fixture's pick helper, or through openCategory and tapChoice where the moments in
// between matter. The outfit carries over from round to round within a visit, so the numbers
// picked must differ from what is worn at that point. The sound list is emptied by each query, and
// the order of queries and waits decides which sounds a count covers.
TEST_F(DressUpTest, APickOfEachCategoryIsPutOnAboutOneAndAHalfSecondsAfterTheTap) {
    struct Case {
        int code;
        int button;
        const char* picture;
        const char* sound;
        const char* burst;
        float burstDesignDy;  // the burst's place relative to the part
    };
    // Each button differs from the first outfit, as a pick of the worn item would start no
    // effects. Cap button 4 gives picture 6, because caps are numbered two above their buttons.
    const Case cases[] = {
        {kDressCategory, 5, "Boy_Dress5.png", "cloth wear.ogg", "ToolFinish_phase2.plist", 0},
        {kHairCategory, 3, "Boy_Hair3.png", "hair button.ogg", "ToolFinish_phase2.plist", 80},
        {kGogglesCategory, 2, "Googles2.png", "glares select.ogg", "fower_part.plist", 0},
        {kCapCategory, 4, "Boy_Cap6.png", "hats _ cap select.ogg", "Colorful_Parti.plist", 0},
        {kShoesCategory, 9, "Boy_Shoes9.png", "shoes select.ogg", "Shoes_Parti.plist", 0},
    };
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        engine::Sprite* part = categorySprite(s, c.code);
        // Kept so that the check at 1.4 s can show the old picture is still on, although the new
        // number is already stored.
        const std::string before = part->pictureName();
        ASSERT_NE(openCategory(s, c.code), nullptr);
        tapChoice(s, c.button);
        startedEffects();
        // The two waits, 1.4 s and then 0.2 s, place the change between 1.4 s and 1.6 s after the
        // tap.
        driver.advance(1.4);
        EXPECT_EQ(part->pictureName(), before) << "put on before the chooser closed";
        EXPECT_FALSE(categoryButtonsEnabled(s));
        // Dress and hair share one burst file, so a dress burst may still be there in the hair
        // round. Counting the increase keeps the rounds apart.
        const size_t burstsBefore = bursts(s, c.burst).size();
        driver.advance(0.2);
        EXPECT_EQ(part->pictureName(), c.picture);
        EXPECT_EQ(count(startedEffects(), c.sound), 1);
        const auto now = bursts(s, c.burst);
        ASSERT_EQ(now.size(), burstsBefore + 1);
        EXPECT_EQ(now.back()->zOrder(), 500);
        EXPECT_FLOAT_EQ(now.back()->scaleX(), Layout::scaleX());
        EXPECT_FLOAT_EQ(now.back()->scaleY(), Layout::scaleY());
        // The cap is already bouncing when this is read, so its current position is no fixed point
        // to compare the burst with.
        if (c.code != kCapCategory) {
            expectNear(now.back()->position(), part->position() + Layout::designOffset(0, c.burstDesignDy));
        }
        EXPECT_TRUE(categoryButtonsEnabled(s));
        EXPECT_TRUE(part->isVisible());
    }
    // The shown numbers follow the catalogue, not the button: cap button 4 leaves 6 here.
    EXPECT_EQ(s->shownDressNo, 5);
    EXPECT_EQ(s->shownCapNo, 6);
}

// Waits out each animation and compares the final scale with the layout's. The dress and hair use
// separate factors for x and y, while the goggles use the one base scale for both.
TEST_F(DressUpTest, EachPartSettlesAtItsSizeAfterItsAnimation) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    const float sx = Layout::scaleX(), sy = Layout::scaleY(), m = Layout::baseScale();
    pick(s, kDressCategory, 2);
    EXPECT_GT(s->dressSprite->scaleX(), sx);  // mid-swell
    driver.advance(0.4);
    EXPECT_FLOAT_EQ(s->dressSprite->scaleX(), sx);
    EXPECT_FLOAT_EQ(s->dressSprite->scaleY(), sy);

    pick(s, kGogglesCategory, 4);
    driver.advance(1.1);  // five wobbles of 0.2 s end at the base scale
    EXPECT_FLOAT_EQ(s->googlesSprite->scaleX(), m);
    EXPECT_FLOAT_EQ(s->googlesSprite->scaleY(), m);

    // Hair 4 sits apart, hair 8 is narrower; the others go back to the usual place and size.
    struct Hair {
        int number;
        float x, y, scaleX;
    };
    // The order matters: hair 8 after 4 shows that the place is restored, and hair 5 after 8 shows
    // that the width is. Hair 4 stands 7 to the right and 6 below the usual (395, 723).
    for (const Hair& h : {Hair{4, 402, 717, sx}, Hair{8, 395, 723, 0.9f * sx}, Hair{5, 395, 723, sx}}) {
        pick(s, kHairCategory, h.number);
        expectNear(s->hairSprite->position(), designPoint(h.x, h.y));
        EXPECT_FLOAT_EQ(s->hairSprite->scaleX(), h.scaleX) << h.number;
        EXPECT_FLOAT_EQ(s->hairSprite->scaleY(), sy) << h.number;
    }
}

// Moves, enlarges and tilts the cap first, so that going back to the old place and size can be
// told from going to the default ones. The tilt is the one thing a new cap does not keep.
TEST_F(DressUpTest, ANewCapBouncesBackToWhereTheOldOneStoodUprightInItsColour) {
    struct Colour {
        int button;
        engine::Color4F colour;
    };
    // Button 1 comes last because cap 3 is worn at the start; picked first, it would change
    // nothing and make no burst.
    const Colour colours[] = {
        {2, {0.79f, 0.18f, 0.00f, 1}}, {5, {0.84f, 0.45f, 0.71f, 1}}, {8, {0.86f, 0.63f, 0.00f, 1}},
        {10, {0.78f, 0.93f, 0.26f, 1}}, {1, {0.94f, 0.88f, 0.00f, 1}},  // button 1 is cap 3
    };
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    const float m = Layout::baseScale();
    // Set on the sprite directly, in place of the drag, pinch and twist a player would use.
    s->capSprite->setPosition(designPoint(500, 800));
    s->capSprite->setScale(1.2f * m);
    s->capSprite->setRotation(35);
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.button);
        pick(s, kCapCategory, c.button);
        driver.advance(0.2);  // mid-bounce: lower and bigger
        EXPECT_LT(s->capSprite->positionY(), designPoint(500, 800).y);
        EXPECT_GT(s->capSprite->scale(), 1.2f * m);
        // At least 1.2 s after the cap was put on, the bounce is over and place and size must be
        // back exactly. Rounds after the first repeat this from an upright cap, so drift would
        // show up across them.
        driver.advance(1.0);
        expectNear(s->capSprite->position(), designPoint(500, 800));
        EXPECT_NEAR(s->capSprite->scale(), 1.2f * m, 1e-4);
        EXPECT_NEAR(s->capSprite->rotation(), 0, 1e-3);
        engine::ParticleSystem* burst = s->capParticle.get();
        ASSERT_NE(burst, nullptr);
        // Start and end colour are both the cap's, so the particles do not fade towards another
        // hue.
        for (const engine::Color4F& got : {burst->startColor(), burst->endColor()}) {
            EXPECT_FLOAT_EQ(got.r, c.colour.r);
            EXPECT_FLOAT_EQ(got.g, c.colour.g);
            EXPECT_FLOAT_EQ(got.b, c.colour.b);
            EXPECT_FLOAT_EQ(got.a, 1);
        }
    }
}

// Covers the path where the stored number equals the shown one: no sound, burst or new action, but
// the category buttons must still wake or the player would be stuck.
TEST_F(DressUpTest, PickingTheWornItemChangesNothingAndBringsTheButtonsBack) {
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    // Compared with the count afterwards instead of with zero, so the check does not depend on
    // what the sprite was already running.
    const unsigned actionsBefore = s->dressSprite->numberOfRunningActions();
    ASSERT_NE(openCategory(s, kDressCategory), nullptr);
    tapChoice(s, 1);  // dress 1 is worn
    // Drops the clicks of opening and picking; what is counted later belongs to the scene.
    startedEffects();
    driver.advance(dressuptest::kApplied);
    const auto effects = startedEffects();
    EXPECT_EQ(count(effects, "cloth wear.ogg"), 0);
    EXPECT_TRUE(bursts(s, "ToolFinish_phase2.plist").empty());
    EXPECT_EQ(s->dressSprite->numberOfRunningActions(), actionsBefore);
    EXPECT_EQ(s->dressSprite->pictureName(), "Boy_Dress1.png");
    EXPECT_TRUE(categoryButtonsEnabled(s));
}

// Covers the three categories with a none button. Taking a part off hides its sprite without sound
// or burst, and the next pick has to show it again as well as change its picture.
TEST_F(DressUpTest, NoneTakesThePartOffQuietlyAndAPickBringsItBack) {
    struct Case {
        int code;
        int again;  // the button picked after none
        const char* picture;
        const char* sound;
        const char* burst;
    };
    // Each category here has its own burst file, so a burst left from an earlier round cannot
    // upset the counts.
    const Case cases[] = {
        {kGogglesCategory, 3, "Googles3.png", "glares select.ogg", "fower_part.plist"},
        {kCapCategory, 2, "Boy_Cap4.png", "hats _ cap select.ogg", "Colorful_Parti.plist"},
        {kShoesCategory, 5, "Boy_Shoes5.png", "shoes select.ogg", "Shoes_Parti.plist"},
    };
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        engine::Sprite* part = categorySprite(s, c.code);
        ASSERT_NE(openCategory(s, c.code), nullptr);
        tapChoice(s, kNoneButton);
        startedEffects();
        // Steps frame by frame to stop in the very frame the part disappears, which a fixed wait
        // could miss. The limit of 120 frames ends the loop if the part never goes, and the next
        // check then fails.
        for (int i = 0; i < 120 && part->isVisible(); ++i) driver.frame();
        EXPECT_FALSE(part->isVisible());
        EXPECT_FALSE(categoryButtonsEnabled(s));  // in the frame the scene takes it off
        driver.frame();  // the buttons come back one frame later
        EXPECT_TRUE(categoryButtonsEnabled(s));
        EXPECT_EQ(count(startedEffects(), c.sound), 0);
        EXPECT_TRUE(bursts(s, c.burst).empty());

        pick(s, c.code, c.again);
        EXPECT_TRUE(part->isVisible());
        EXPECT_EQ(part->pictureName(), c.picture);
        // The query after none has emptied the list, so this counts the new pick's sound alone.
        EXPECT_EQ(count(startedEffects(), c.sound), 1);
        EXPECT_EQ(bursts(s, c.burst).size(), 1u);
    }
}

// Opens each category twice in each of two visits, 20 openings in all, of which 6 should bring a
// line: three categories in the first round of each visit.
TEST_F(DressUpTest, ThreeCategoriesSayTheirLineTheFirstTimeInEachVisit) {
    struct Case {
        int code;
        const char* line;  // null: the category says nothing
    };
    const Case cases[] = {
        {kDressCategory, "i need to have a new dress.ogg"},
        {kHairCategory, "i need a hair style.ogg"},
        {kGogglesCategory, "can i have new pair of glares.ogg"},
        {kCapCategory, nullptr},
        {kShoesCategory, nullptr},
    };
    // All three lines are looked for at every opening, so a category speaking another one's line
    // fails too.
    const char* lines[] = {"i need to have a new dress.ogg", "i need a hair style.ogg", "can i have new pair of glares.ogg"};
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    for (int visit = 0; visit < 2; ++visit) {
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "visit " << visit << " round " << round << " category " << c.code);
                startedEffects();
                Dressup_Class* chooser = openCategory(s, c.code);
                ASSERT_NE(chooser, nullptr);
                const auto effects = startedEffects();
                EXPECT_EQ(count(effects, "setting button.ogg"), 1);
                for (const char* line : lines) {
                    // The null test has to come before the conversion, since building a
                    // std::string from a null pointer is undefined.
                    const bool wanted = round == 0 && c.line && std::string(c.line) == line;
                    EXPECT_EQ(count(effects, line), wanted ? 1 : 0) << line;
                }
                // Closed without a pick, so the outfit stays the same and no putting-on sound gets
                // into the counts.
                tapNode(chooser->closeItem);
                driver.advance(dressuptest::kApplied);
            }
        }
        // Out through the menu and in again: a new visit says them again.
        tapNode(s->settingItem);
        driver.advance(0.4);
        tapNode(s->menuItem);
        // The new visit has a new scene object, so the old pointer must be replaced before the
        // next round uses it.
        s = enterFromSelection();
        ASSERT_NE(s, nullptr);
    }
}

// Praise needs all five parts to differ from the numbers held at entry and all five to be worn.
// The first visit starts from 1, 1, 1, cap 3 and 1, so button 2 everywhere is new: 2, 2, 2, cap 4
// and 2.
TEST_F(DressUpTest, ACompleteNewOutfitIsPraisedOncePerVisit) {
    const char* praise = "thank you i am highly .ogg";
    Splashkin_DressUpPhase* s = enterFromTitle();
    ASSERT_NE(s, nullptr);
    startedEffects();
    pick(s, kDressCategory, 2);
    pick(s, kHairCategory, 2);
    pick(s, kGogglesCategory, 2);
    pick(s, kCapCategory, 2);
    EXPECT_EQ(count(startedEffects(), praise), 0);  // four of five
    pick(s, kShoesCategory, kNoneButton);           // changed, but not worn
    EXPECT_EQ(count(startedEffects(), praise), 0);
    pick(s, kShoesCategory, 2);
    EXPECT_EQ(count(startedEffects(), praise), 1);
    EXPECT_TRUE(s->completionPlayed);
    // Both are new numbers and the outfit is still whole, so it is the completionPlayed flag that
    // keeps this quiet.
    pick(s, kDressCategory, 3);
    pick(s, kShoesCategory, 4);
    EXPECT_EQ(count(startedEffects(), praise), 0);

    // The next visit starts from what is worn now: the same outfit is no news.
    tapNode(s->settingItem);
    driver.advance(0.4);
    tapNode(s->menuItem);
    s = enterFromSelection();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->completionPlayed);
    // The comparison now starts from dress 3, hair 2, goggles 2, cap 4 and shoes 4. Button 6 in
    // each category differs from all of these, the cap becoming number 8.
    EXPECT_EQ(s->entryDressNo, 3);
    driver.advance(0.5);
    startedEffects();
    pick(s, kDressCategory, 6);
    pick(s, kHairCategory, 6);
    pick(s, kGogglesCategory, 6);
    pick(s, kCapCategory, 6);
    EXPECT_EQ(count(startedEffects(), praise), 0);
    pick(s, kShoesCategory, 6);
    EXPECT_EQ(count(startedEffects(), praise), 1);
}

}  // namespace
