// The feedback trigger: the shake threshold, one form at a time, the capture, the Java calls,
// re-arming after Cancel, and shakes in the middle of every fade of the game.

#include <functional>

#include "BathView.h"
#include "FeedBack.h"
#include "FeedBackForm.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/input/Accelerometer.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "feedback_support.h"

namespace {

using gametest::GameTest;

class FeedbackTriggerTest : public feedbacktest::FeedbackGameTest {
protected:
    /// The title with its intro over.
    MainScreen* title() {
        launch();
        driver.advance(1.5);
        return screen<MainScreen>();
    }
};

TEST_F(FeedbackTriggerTest, OnlyASampleBeyondTheThresholdOnSomeAxisIsAShake) {
    struct Case {
        double x, y, z;
        bool shake;
    } cases[] = {
        {0, 0, -1, false},          {1.875, 0, 0, false},  {-1.875, 1.875, -1.875, false},
        {1.8751, 0, 0, true},       {0, -1.8751, 0, true}, {0, 0, 1.8751, true},
        {-2, 0, 0, true},           {0.1, 0.2, 2, true},
    };
    ASSERT_NE(title(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        EXPECT_EQ(FeedBackForm::isShake(engine::Acceleration{c.x, c.y, c.z, 0}), c.shake);
    }
    // Held still on its back, the device never opens the form; exactly at the threshold neither.
    driver.accelerate(0, 0, -1);
    driver.accelerate(1.875, -1.875, 1.875);
    driver.advance(0.1);
    EXPECT_EQ(Check_Open, 1);
    EXPECT_EQ(screen<FeedBack>(), nullptr);
    EXPECT_EQ(count(startedEffects(), FeedBackForm::kShutterSound), 0);
}

TEST_F(FeedbackTriggerTest, AShakeCapturesTheScreenAndPushesOneFormOverIt) {
    ASSERT_NE(title(), nullptr);
    startedEffects();
    javaCalls();
    driver.accelerate(2, 0, 0);
    driver.frame();
    EXPECT_EQ(Check_Open, 2);
    EXPECT_EQ(startedEffects(), std::vector<std::string>{FeedBackForm::kShutterSound});
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"getAd", "adhide"}));

    // The capture: the window's size, without alpha, showing the title as it was drawn.
    const auto bytes = engine::FileUtils::instance().readWritableFile(FeedBackForm::kCaptureFile);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(feedbacktest::pngColourType(*bytes), 2) << "RGB, no alpha channel";
    const auto capture = engine::Image::decode(bytes->data(), bytes->size());
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->width(), 320);
    EXPECT_EQ(capture->height(), 480);
    EXPECT_GT(feedbacktest::distinctColours(*capture), 50u) << "the capture shows no picture";

    FeedBack* form = screen<FeedBack>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 2u);
    ASSERT_NE(form->screenshotSprite, nullptr);

    // A second shake while the form shows does nothing, and plays nothing.
    driver.accelerate(-3, 0, 0);
    driver.frame();
    EXPECT_EQ(screen<FeedBack>(), form);
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 2u);
    EXPECT_TRUE(startedEffects().empty());
}

TEST_F(FeedbackTriggerTest, TheShutterStartsWithTheSoundOffAndTheSwitchOff) {
    ASSERT_NE(title(), nullptr);
    isBugOpen = 0;
    driver.accelerate(2, 0, 0);
    driver.frame();
    EXPECT_EQ(Check_Open, 1) << "the feature switch is off";
    EXPECT_EQ(screen<FeedBack>(), nullptr);

    isBugOpen = 1;
    status_sound = 0;
    engine::SoundEngine::instance().setEffectsVolume(0);
    startedEffects();
    driver.accelerate(0, 2, 0);
    driver.frame();
    EXPECT_EQ(startedEffects(), std::vector<std::string>{FeedBackForm::kShutterSound});
}

TEST_F(FeedbackTriggerTest, CancelReArmsAndTheNextShakeOpensANewFormWithANewCapture) {
    ASSERT_NE(title(), nullptr);
    driver.accelerate(2, 0, 0);
    driver.frame();
    FeedBack* first = screen<FeedBack>();
    ASSERT_NE(first, nullptr);
    javaCalls();
    tapNode(first->cancelItem);
    EXPECT_EQ(Check_Open, 1);
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"getAd", "adshow"}));
    driver.frame();
    ASSERT_NE(screen<MainScreen>(), nullptr);
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), 1u);

    // A capture of something else: the file is rewritten and the new form shows it.
    engine::FileUtils::instance().writeWritableFile(FeedBackForm::kCaptureFile, std::string());
    driver.advance(0.5);
    driver.accelerate(0, 0, -2.5);
    driver.frame();
    EXPECT_EQ(Check_Open, 2);
    const auto bytes = engine::FileUtils::instance().readWritableFile(FeedBackForm::kCaptureFile);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->empty());
    FeedBack* second = screen<FeedBack>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->screenshotSprite, nullptr);
}

// A shake halfway through each fade of the game reaches the incoming scene's trigger; the form
// goes over the incoming scene, and Cancel brings that scene back alone, with one trigger hearing.
TEST_F(FeedbackTriggerTest, AShakeInTheMiddleOfEveryFadeLeavesTheStackSound) {
    using Open = std::function<engine::Scene*()>;
    struct Case {
        const char* from;
        Open source;
        Open destination;
        const char* arrives;
    } cases[] = {
        {"title to selection", MainScreen::scene, Level_Selection_Screen::scene, "Level_Selection_Screen"},
        {"selection to title", Level_Selection_Screen::scene, MainScreen::scene, "MainScreen"},
        {"selection to bath", Level_Selection_Screen::scene, BathView::scene, "BathView"},
        {"selection to dress-up", Level_Selection_Screen::scene, Splashkin_DressUpPhase::scene, "Splashkin_DressUpPhase"},
        {"selection to dance", Level_Selection_Screen::scene, Splashkin_DancingPhase::scene, "Splashkin_DancingPhase"},
        {"bath to selection", BathView::scene, Level_Selection_Screen::scene, "Level_Selection_Screen"},
        {"dress-up to selection", Splashkin_DressUpPhase::scene, Level_Selection_Screen::scene, "Level_Selection_Screen"},
        {"dance to selection", Splashkin_DancingPhase::scene, Level_Selection_Screen::scene, "Level_Selection_Screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        launch();
        engine::Director& director = engine::Director::instance();
        director.replaceScene(c.source());
        driver.advance(0.2);
        director.replaceScene(engine::TransitionFade::create(0.5f, c.destination()));
        driver.frame();
        ASSERT_NE(director.runningTransition(), nullptr);
        driver.advance(0.25);
        ASSERT_NE(director.runningTransition(), nullptr) << "the fade should still run";

        driver.accelerate(2, 0, 0);
        driver.accelerate(2, 0, 0);  // the same shake, heard twice
        driver.frame();
        EXPECT_EQ(director.runningTransition(), nullptr);
        FeedBack* form = screen<FeedBack>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(director.sceneStackDepth(), 2u);
        EXPECT_EQ(Check_Open, 2);
        driver.advance(0.5);
        EXPECT_EQ(screen<FeedBack>(), form);

        tapNode(form->cancelItem);
        driver.frame();
        engine::Scene* running = driver.runningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->children().empty());
        EXPECT_STREQ(running->children().front()->kind(), c.arrives);
        EXPECT_EQ(director.sceneStackDepth(), 1u);
        EXPECT_EQ(director.accelerometer().delegateCount(), 1u) << "only the arrived scene's trigger hears";

        // Armed again: the arrived scene's trigger opens a form of its own.
        driver.accelerate(0, -2, 0);
        driver.frame();
        EXPECT_NE(screen<FeedBack>(), nullptr);
        driver.stop();
        restoreInitialGameState();
    }
}

}  // namespace
