// One child's walk through every screen and every exit: no asset may be missing and no
// assertion may fire anywhere on the way.

#include "BathView.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "SceneChrome.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebButtonImage.h"
#include "engine/services/JavaSide.h"

namespace {

using gametest::GameTest;

/// Log lines that mean something the game names is not there, or something went wrong.
bool isFault(const std::string& line) {
    for (const char* mark : {"missing", "Assert failed", "no sprite", "not load", "cannot read", "skipped frame",
                             "refused", "Invalid"}) {
        if (line.find(mark) != std::string::npos) return true;
    }
    return false;
}

class WalkthroughTest : public GameTest {
protected:
    /// From the selection into a phase through its button, and back through the drawer's menu.
    template <class Phase>
    void visitPhase(engine::MenuItem* (*button)(Level_Selection_Screen*)) {
        Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>();
        ASSERT_NE(selection, nullptr);
        driver.advance(1.1);
        tapNode(button(selection));
        Phase* phase = waitFor<Phase>(3);
        ASSERT_NE(phase, nullptr);
        driver.advance(0.5);
        driver.backKey();
        tapNode(phase->settingItem);
        driver.advance(0.4);
        tapNode(phase->soundItem);
        driver.advance(0.7);
        tapNode(phase->soundItem);
        tapNode(phase->menuItem);
    }
};

TEST_F(WalkthroughTest, EveryScreenShowsWithoutAMissingAssetOrAFailedAssertion) {
    launch();
    ASSERT_NE(screen<MainScreen>(), nullptr);
    driver.advance(1.5);
    MainScreen* title = screen<MainScreen>();
    tapNode(title->radio);
    driver.advance(0.7);
    tapNode(title->radio);
    tapNode(title->title);
    driver.backKey();
    driver.tap(title->playButton->position());

    ASSERT_NE(waitFor<Level_Selection_Screen>(), nullptr);
    driver.advance(1.1);
    visitPhase<BathView>([](Level_Selection_Screen* s) -> engine::MenuItem* { return s->bathItem; });
    visitPhase<Splashkin_DressUpPhase>([](Level_Selection_Screen* s) -> engine::MenuItem* { return s->dressUpItem; });
    visitPhase<Splashkin_DancingPhase>([](Level_Selection_Screen* s) -> engine::MenuItem* { return s->danceItem; });

    Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>();
    ASSERT_NE(selection, nullptr);
    driver.advance(1.1);
    tapNode(selection->backItem);
    ASSERT_NE(waitFor<MainScreen>(), nullptr);
    driver.advance(1.5);
    // And home from a phase, as the Java side may send it at any time.
    ASSERT_NE(open<Splashkin_DancingPhase>(), nullptr);
    sendHome();
    driver.advance(0.5);
    EXPECT_NE(screen<MainScreen>(), nullptr);

    for (const std::string& line : logs) EXPECT_FALSE(isFault(line)) << line;
    // Every screen reached the activity through the same class and signature.
    const auto calls = driver.java()->takeCalls();
    EXPECT_FALSE(calls.empty());
    for (const engine::JavaCall& call : calls) {
        SCOPED_TRACE(call.method);
        EXPECT_EQ(call.kind, engine::JavaCall::Kind::Static);
        EXPECT_EQ(call.className, "com/quorvel/splashkin/splashkin");
        EXPECT_EQ(call.signature, "()Lcom/quorvel/splashkin/splashkin;");
    }
}

}  // namespace
