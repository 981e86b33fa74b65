// The feedback form: its layout and texts, drawing one stamp per point of length, the palette,
// erase, the text panel, the e-mail rule and what the e-mail box reports, and the back key.

#include <cmath>

#include "FeedBack.h"
#include "FeedBackForm.h"
#include "GameTest.h"
#include "MainScreen.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/services/UserDefaults.h"
#include "feedback_support.h"

namespace {

using gametest::expectNear;
using gametest::GameTest;

// Drives the feedback form with simulated touches, typed text and key presses on a running game,
// then reads the form's nodes to see what changed. Except for the plain address rule, the tests
// get their form from openForm, which launches the game and shakes the form open over the title. A
// stroke leaves finger 1 down so that the form can be examined mid-gesture, and lift ends it. Ink
// is judged by reading the canvas back through paintedPixels. The e-mail address sits in the user
// defaults and outlives a form, so tests seed that store or read it directly.
class FeedbackFormTest : public feedbacktest::FeedbackGameTest {
protected:
    /// A form shaken open over the title, its flash over.
    FeedBack* openForm(const std::string& language = "en") {
        launch(language);
        return feedbacktest::openFormOverTitle(driver);
    }
    /// The canvas's pixels that are not fully transparent.
    static size_t paintedPixels(const FeedBack* form) {
        const auto image = form->drawingCanvas->image();
        size_t n = 0;
        // A canvas without an image counts as having no ink, so callers need no null check of
        // their own.
        if (!image) return n;
        // Pixels are four bytes with alpha last, so the walk reads bytes 3, 7, 11 and so on, and
        // each non-zero alpha adds one. A 320 by 480 canvas gives at most 153600.
        for (size_t i = 3; i < image->pixels().size(); i += 4) n += image->pixels()[i] != 0;
        return n;
    }
    /// One move of finger 1 from `from` to `to`, window points.
    void stroke(engine::Vec2 from, engine::Vec2 to) {
        // The press gets a frame of its own before the move, so the form has a starting point from
        // which to measure the stroke.
        driver.down(1, from);
        driver.frame();
        driver.move(1, to);
        driver.frame();
    }
    void lift(engine::Vec2 at) {
        // The finger number must match the one stroke pressed, or the gesture stays open.
        driver.up(1, at);
        driver.frame();
    }
};

TEST_F(FeedbackFormTest, TheFormOpensWithTheHintOverTheCaptureWithEveryPartInPlace) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    const auto& messages = driver.appBackend()->messageBoxes();
    // Checked with ASSERT because back() on an empty list is undefined. The last box is the one
    // the form has just shown.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "Draw on the screenshot to highlight it or add text.");
    EXPECT_EQ(messages.back().title, "Alert");

    ASSERT_NE(form->screenshotSprite, nullptr);
    // Half of the 320 by 480 canvas checked below, so the capture is centred under the drawing.
    expectNear(form->screenshotSprite->position(), {160, 240});
    EXPECT_EQ(form->drawingCanvas->pixelsWide(), 320);
    EXPECT_EQ(form->drawingCanvas->pixelsHigh(), 480);
    EXPECT_EQ(paintedPixels(form), 0u) << "the canvas starts transparent";
    // The brush starts with the first palette colour while the indicator starts pure red. The two
    // agree only once a colour has been picked.
    EXPECT_EQ(form->brushSprite->color(), (engine::Color3B{200, 63, 44}));
    EXPECT_EQ(form->colourIndicator->color(), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(form->colourIndicator->parent(), form->toolPenItem);
    expectNear(form->cancelMenu->position(), designPoint(145, 974));
    expectNear(form->sendMenu->position(), designPoint(650, 974));
    expectNear(form->toolMenu->position(), designPoint(384, 50));
    EXPECT_NEAR(form->toolTextItem->position().x, 0, 1e-3) << "the text tool sits in the middle of the row";
    // Pen and erase stand equally far from the text tool, each at 150 plus the text's width,
    // scaled. With a scale of 0.5 and a text 80 wide the gap would be 2 * (75 + 40) = 230.
    EXPECT_NEAR(form->toolEraseItem->position().x - form->toolPenItem->position().x,
                2 * (150 * Layout::scaleX() + form->toolTextItem->contentSize().width * Layout::scaleX()), 0.05);
    EXPECT_FALSE(form->paletteMenu->isVisible());
    EXPECT_FALSE(form->paletteMenu->isEnabled());
    EXPECT_TRUE(form->paletteHidden);
    // Color_Touch_Method picks the colour by its sender's tag, so the numbering from 101 must
    // follow the palette order.
    for (int i = 0; i < FeedBack::kColourCount; ++i) EXPECT_EQ(form->colourItems[i]->tag(), 101 + i);
    EXPECT_EQ(form->emailBox->tag(), FeedBack::kEmailBoxTag);
    // A negative y parks the boxes below the bottom edge until the text panel opens.
    EXPECT_LT(form->emailBox->positionY(), 0);
    EXPECT_LT(form->descriptionBox->positionY(), 0);
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(form->emailBox->placeHolder(), "Enter your email...");
    EXPECT_EQ(form->descriptionBox->placeHolder(), "Type your feedback here...");
    EXPECT_EQ(form->descriptionBox->returnType(), engine::KeyboardReturnType::Done);
    EXPECT_FALSE(form->closeTextMenu->isVisible());
    EXPECT_FALSE(form->loadingSpinner->isVisible());
    EXPECT_EQ(form->loadingSpinner->numberOfRunningActions(), 1u) << "the spinner turns from the start";
    EXPECT_EQ(form->bottomBar->color(), (engine::Color3B{114, 123, 132}));
}

TEST_F(FeedbackFormTest, TextsFollowTheDeviceLanguageWithEnglishForTheRest) {
    struct Case {
        const char* language;
        const char* cancel;
        const char* send;
        const char* title;
    } cases[] = {{"en", "Cancel", "Send", "Alert"},          {"es", "cancelar", "enviar", "alerta"},
                 {"ru", "отменить", "послать", "тревога"},   {"ja", "キャンセル", "送信", "警告"},
                 {"fr", "Cancel", "Send", "Alert"},          {"zh", "Cancel", "Send", "Alert"}};
    // The language is given at launch, so each case needs a whole game of its own. French and
    // Chinese have no texts here and must fall back to English.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        FeedBack* form = openForm(c.language);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(dynamic_cast<engine::Label*>(form->cancelItem->label())->string(), c.cancel);
        EXPECT_EQ(dynamic_cast<engine::Label*>(form->sendItem->label())->string(), c.send);
        EXPECT_EQ(driver.appBackend()->messageBoxes().back().title, c.title);
        // The game is stopped before its state is restored, so the next launch does not inherit an
        // open form from this pass.
        driver.stop();
        restoreInitialGameState();
    }
}

TEST_F(FeedbackFormTest, AStrokeGetsOneStampPerPointOfLengthFromTheOldPointToTheNew) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    // The move is 60 across and 80 up, so its length is sqrt(3600 + 6400) = 100. Stamps at 0, 1,
    // ... 100 points along it, both ends included, make 101.
    const engine::Vec2 from{100, 200}, to{160, 280};  // 100 points apart

    stroke(from, to);
    EXPECT_EQ(form->stampsDrawn(), 101u);
    const auto& stamps = form->lastMoveStamps();
    ASSERT_EQ(stamps.size(), 101u);
    expectNear(stamps.front(), from, 0.01f);
    expectNear(stamps.back(), to, 0.01f);
    // Starts at 1 because each stamp is measured against the one before it. Even steps of one
    // point show that the line has neither gaps nor bunched stamps.
    for (size_t i = 1; i < stamps.size(); ++i) {
        const float step = std::hypot(stamps[i].x - stamps[i - 1].x, stamps[i].y - stamps[i - 1].y);
        ASSERT_NEAR(step, 1.0f, 0.01f) << "stamp " << i;
    }
    EXPECT_GT(paintedPixels(form), 100u);
    // While the finger moves the picture is uncovered.
    EXPECT_FALSE(form->cancelMenu->isVisible());
    EXPECT_FALSE(form->toolMenu->isVisible());
    EXPECT_FALSE(form->topBar->isVisible());

    // A move of no length stamps once, where the finger is.
    driver.move(1, to);
    driver.frame();
    // The total runs on from 101 to 102, while the list of the last move is replaced and holds a
    // single stamp.
    EXPECT_EQ(form->stampsDrawn(), 102u);
    ASSERT_EQ(form->lastMoveStamps().size(), 1u);
    expectNear(form->lastMoveStamps().front(), to, 0.01f);

    lift(to);
    EXPECT_TRUE(form->cancelMenu->isVisible());
    EXPECT_TRUE(form->sendMenu->isVisible());
    EXPECT_TRUE(form->bottomBar->isVisible());
    // With the finger up, the brush sprite is parked far outside the 320 by 480 picture, where it
    // cannot show as a stray dot.
    expectNear(form->brushSprite->position(), {4546, 45564});
}

TEST_F(FeedbackFormTest, ThePenOpensAndClosesThePaletteAndAColourTintsTheNextStrokes) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    // The same button opens and closes the palette, so the two taps must leave menu, background
    // and flag as they were.
    tapNode(form->toolPenItem);
    EXPECT_TRUE(form->paletteMenu->isVisible());
    EXPECT_TRUE(form->paletteMenu->isEnabled());
    EXPECT_TRUE(form->paletteBackground->isVisible());
    EXPECT_FALSE(form->paletteHidden);
    tapNode(form->toolPenItem);
    EXPECT_FALSE(form->paletteMenu->isVisible());
    EXPECT_FALSE(form->paletteMenu->isEnabled());
    EXPECT_TRUE(form->paletteHidden);

    const engine::Color3B palette[] = {{200, 63, 44}, {40, 91, 152}, {103, 177, 0}, {213, 164, 0}, {209, 114, 0}};
    // Counts down so that index 0 is picked last. The check after the loop relies on this when it
    // expects the brush still to have palette[0].
    for (int i = FeedBack::kColourCount - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        // Picking a colour closes the palette, so it has to be opened again in every round.
        tapNode(form->toolPenItem);
        tapNode(form->colourItems[i]);
        EXPECT_EQ(form->brushSprite->color(), palette[i]);
        EXPECT_EQ(form->colourIndicator->color(), palette[i]);
        EXPECT_FALSE(form->paletteMenu->isVisible());
        EXPECT_TRUE(form->paletteHidden);
    }
    // A tag outside the palette changes no colour but still closes it.
    engine::Node stranger;
    stranger.setTag(106);
    tapNode(form->toolPenItem);
    // Called directly because no palette button carries this tag. The handler needs only a node
    // with a tag, so a plain one on the stack will do.
    form->Color_Touch_Method(&stranger);
    EXPECT_EQ(form->brushSprite->color(), palette[0]);
    EXPECT_TRUE(form->paletteHidden);

    // A stroke with the palette open hides it while the finger moves and shows it again after.
    tapNode(form->toolPenItem);
    stroke({50, 300}, {80, 300});
    EXPECT_FALSE(form->paletteMenu->isVisible());
    // A stroke hides the palette without disabling it. This sets it apart from a closed palette,
    // which is both invisible and disabled, and is why lifting the finger brings it back.
    EXPECT_TRUE(form->paletteMenu->isEnabled());
    lift({80, 300});
    EXPECT_TRUE(form->paletteMenu->isVisible());
    EXPECT_TRUE(form->paletteBackground->isVisible());
}

TEST_F(FeedbackFormTest, EraseClearsTheDrawingButNeverTheCapture) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    stroke({60, 200}, {200, 260});
    lift({200, 260});
    ASSERT_GT(paintedPixels(form), 0u);
    // Kept to compare the pointer afterwards: erase must leave the very same sprite in place, not
    // build a new one.
    engine::Sprite* capture = form->screenshotSprite;
    tapNode(form->toolEraseItem);
    EXPECT_EQ(paintedPixels(form), 0u);
    EXPECT_EQ(form->screenshotSprite, capture);
    EXPECT_TRUE(capture->isVisible());
}

TEST_F(FeedbackFormTest, WithTheTextPanelOpenNothingDrawsAndTheToolsRest) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    // Some ink has to exist first, otherwise the later check that erase does nothing would pass on
    // a blank canvas.
    stroke({60, 100}, {90, 100});
    lift({90, 100});
    const size_t painted = paintedPixels(form);
    ASSERT_GT(painted, 0u);

    tapNode(form->toolTextItem);
    // The boxes move by a zero-length move: the tools wait while it runs.
    EXPECT_FALSE(form->toolsMayAct());
    // One frame finishes the zero-length move, after which the boxes stand at their open
    // positions.
    driver.frame();
    expectNear(form->emailBox->position(), designPoint(384, 800));
    expectNear(form->descriptionBox->position(), designPoint(384, 542));
    EXPECT_TRUE(form->closeTextMenu->isVisible());
    EXPECT_TRUE(form->closeTextMenu->isEnabled());

    // The count adds up over the form's life, so an unchanged value after a full stroke and lift
    // shows that nothing was drawn.
    const unsigned long stamps = form->stampsDrawn();
    stroke({20, 30}, {60, 30});  // below the boxes, on the picture
    lift({60, 30});
    EXPECT_EQ(form->stampsDrawn(), stamps);
    tapNode(form->toolEraseItem);
    EXPECT_EQ(paintedPixels(form), painted) << "erase waits for the panel to close";
    tapNode(form->toolPenItem);
    EXPECT_TRUE(form->paletteHidden);

    // Closing the panel parks both boxes at once and keeps what was typed.
    form->descriptionBox->setText("kept");
    tapNode(form->closeTextItem);
    expectNear(form->emailBox->position(), designPoint(384, -224));
    expectNear(form->descriptionBox->position(), designPoint(384, -512));
    EXPECT_FALSE(form->closeTextMenu->isVisible());
    EXPECT_EQ(form->descriptionBox->text(), "kept");
    stroke({20, 30}, {60, 30});
    // The same path that drew nothing with the panel open draws again, so closing it really hands
    // the picture back to the finger.
    EXPECT_GT(form->stampsDrawn(), stamps);
}

TEST_F(FeedbackFormTest, TheEmailRule) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@b.c", true},
        {"kid@example.com", true},
        {"Z@x.y", true},
        {"a@b@c.d", true},          // several at signs: the last one counts
        {"a.b@c", false},           // the last dot before the last at sign
        {"a@b.c.", false},          // a final dot
        {"1a@b.c", false},          // a digit first
        {"_a@b.c", false},          // an underscore first
        {"ab.c", false},            // no at sign
        {"a@bc", false},            // no dot
        {"", false},
        {"a@.c", true},             // nothing else is tested
        {"\xc3\xa9@b.c", false},    // a letter, but not an ASCII one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FeedBack::isValidEmailAddress(c.text), c.valid);
    }
}

TEST_F(FeedbackFormTest, TheEmailBoxReportsItsTintAndStoresEveryText) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    auto& defaults = engine::UserDefaults::instance();
    tapNode(form->toolTextItem);
    // Lets the boxes arrive from their parked place, so that the tap below lands on the e-mail
    // box.
    driver.frame();
    tapNode(form->emailBox);
    ASSERT_TRUE(form->emailBox->hasFocus());

    // "kid@x" has no dot and stays red, yet it is stored. Every change is saved, valid or not, so
    // readers of the stored address must not assume it passes the rule.
    form->emailBox->insertText("kid@x");
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(defaults.stringForKey(FeedBack::kEmailKey), "kid@x");
    form->emailBox->insertText(".org");
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(form->emailBox->fontColor(), (engine::Color3B{0, 0, 0}));
    EXPECT_EQ(defaults.stringForKey(FeedBack::kEmailKey), "kid@x.org");

    // Typing into the feedback box leaves the e-mail box and the store alone.
    tapNode(form->descriptionBox);
    ASSERT_TRUE(form->descriptionBox->hasFocus());
    // This text would fail the e-mail rule, so a handler that mixed up the two boxes would show
    // itself by a red tint or a changed store.
    form->descriptionBox->insertText("1bad@");
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(defaults.stringForKey(FeedBack::kEmailKey), "kid@x.org");

    // Ending the edit of an invalid address warns and tints red; a valid one stays quiet.
    tapNode(form->emailBox);
    form->emailBox->deleteBackward();
    form->emailBox->deleteBackward();
    form->emailBox->deleteBackward();
    form->emailBox->deleteBackward();  // "kid@x"
    // Drops the opening hint and any other earlier box, so that exactly one message can be
    // expected after the edit ends.
    driver.appBackend()->clearRecords();
    // Losing the focus ends the edit. Only then does the warning appear; while typing, the tint
    // alone reports a bad address.
    engine::EditBox::clearFocus();
    ASSERT_EQ(driver.appBackend()->messageBoxes().size(), 1u);
    EXPECT_EQ(driver.appBackend()->messageBoxes()[0].text, "Please enter a valid email to allow us to get back to you.");
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(form->emailBox->placeholderFontColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(defaults.stringForKey(FeedBack::kEmailKey), "kid@x");

    tapNode(form->emailBox);
    form->emailBox->insertText(".org");
    driver.appBackend()->clearRecords();
    engine::EditBox::clearFocus();
    EXPECT_TRUE(driver.appBackend()->messageBoxes().empty());
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 255, 255}));
}

TEST_F(FeedbackFormTest, TheStoredAddressPrefillsTheNextFormAndTheBackKeyDoesNothing) {
    // Stored before the form opens, because the form fills its box from the defaults as it is
    // built.
    engine::UserDefaults::instance().setStringForKey(FeedBack::kEmailKey, "mum@home.net");
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->emailBox->text(), "mum@home.net");
    // A valid stored address makes the box white from the start, whereas a form with nothing
    // stored opens with a red one.
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 255, 255}));

    javaCalls();
    driver.backKey();
    driver.frame();
    EXPECT_EQ(screen<FeedBack>(), form);
    EXPECT_TRUE(javaCalls().empty()) << "the game scene underneath does not hear the back key";
    // The form lies on top of the title, which makes two scenes. A back key that closed the form
    // would leave one.
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 2u);
}

TEST_F(FeedbackFormTest, CancelDropsTheDrawingAndTheTextButKeepsTheAddress) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    tapNode(form->toolTextItem);
    driver.frame();
    tapNode(form->emailBox);
    form->emailBox->insertText("kid@x.org");
    tapNode(form->descriptionBox);
    form->descriptionBox->insertText("lost");
    tapNode(form->cancelItem);
    // The value is already 1 before the next frame runs, and with it a new shake may open a form
    // again. It stays 2 while a sent form waits for its reply.
    EXPECT_EQ(Check_Open, 1);
    driver.frame();
    ASSERT_NE(screen<MainScreen>(), nullptr);
    // One strong reading on the x axis counts as the shake that opens the next form.
    driver.accelerate(2, 0, 0);
    driver.frame();
    FeedBack* next = screen<FeedBack>();
    ASSERT_NE(next, nullptr);
    // The address survives because it was stored while being typed. The description is never
    // stored, so it goes with its form.
    EXPECT_EQ(next->emailBox->text(), "kid@x.org");
    EXPECT_EQ(next->descriptionBox->text(), "");
    EXPECT_EQ(paintedPixels(next), 0u);
}

}  // namespace
