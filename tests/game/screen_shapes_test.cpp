// Every screen on the shapes of real devices: each control a child touches lies wholly on the
// screen and answers a tap at its visible centre, nothing parked off the window shows in the
// margins, and on 2:3 screens the layout is the no-border one node for node.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BathToolPanel.h"
#include "BathView.h"
#include "Dressup_Class.h"
#include "FeedBack.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "SceneChrome.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebBeganMenu2.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "support/feedback_session.h"
#include "engine/input/View.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

struct Shape {
    int width, height;
};

// A 2:3 phone, two 3:4 tablets and two tall phones.
const Shape kShapes[] = {{640, 960}, {768, 1024}, {1536, 2048}, {1080, 2400}, {1440, 3040}};

/// Seconds of the chooser's fly-in and of an item going on (as the dress-up tests wait).
constexpr double kFlyIn = 1.05;
constexpr double kApplied = 1.6;

class ScreenShapes : public gametest::GameTest, public ::testing::WithParamInterface<Shape> {
protected:
    void launchAt(Size frame) {
        driver.setLanguage("en");
        ASSERT_TRUE(driver.start([] { return std::make_unique<AppDelegate>(); }, frame));
    }
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(writable_.use());  // the form's capture and the stored address are this test's own
        launchAt(Size(float(GetParam().width), float(GetParam().height)));
    }
    void TearDown() override {
        GameTest::TearDown();
        writable_.restore();
    }
    feedbacktest::WritableFolder writable_;

    Size frame() const { return driver.view()->frameSize(); }

    /// The node's own rectangle on the frame, in view pixels (origin top left).
    Rect onFrame(const Node* node) const {
        const Size s = node->contentSize();
        const Rect r = node->nodeToWorldTransform().then(driver.view()->windowToFrameTransform()).apply(
            Rect{0, 0, s.width, s.height});
        return {r.minX(), frame().height - r.maxY(), r.size.width, r.size.height};
    }

    /// The node shows and lies wholly on the screen. `allowance` (window points) is how far its
    /// picture may run past an edge of the window that is also the screen's, as the art of a
    /// 2:3 screen has it (the shower's pipe); past a margin nothing may be cut.
    ::testing::AssertionResult whole(const Node* node, float allowance = 0) const {
        if (!node) return ::testing::AssertionFailure() << "no node";
        if (!node->isVisibleInTree()) return ::testing::AssertionFailure() << "hidden";
        const Size s = node->contentSize();
        const Rect box = node->nodeToWorldTransform().apply(Rect{0, 0, s.width, s.height});
        if (!(box.size.width > 0.5f && box.size.height > 0.5f))
            return ::testing::AssertionFailure() << "no size on screen: " << box.size.width << " x " << box.size.height;
        const Rect window{0, 0, 320, 480};
        const Rect screen = engine::Director::instance().visibleRect();
        const float slack = 0.25f;
        // Per side: how far the picture runs past the screen, and what that side may take.
        const struct {
            const char* side;
            float over, windowEdge, screenEdge;
        } sides[] = {
            {"left", screen.minX() - box.minX(), window.minX(), screen.minX()},
            {"right", box.maxX() - screen.maxX(), window.maxX(), screen.maxX()},
            {"bottom", screen.minY() - box.minY(), window.minY(), screen.minY()},
            {"top", box.maxY() - screen.maxY(), window.maxY(), screen.maxY()},
        };
        for (const auto& side : sides) {
            const float mayTake = std::fabs(side.windowEdge - side.screenEdge) < 0.5f ? allowance : 0;
            if (side.over > mayTake + slack) {
                return ::testing::AssertionFailure() << "cut " << side.over << " points at the " << side.side
                                                     << " of a " << frame().width << " x " << frame().height
                                                     << " screen";
            }
        }
        return ::testing::AssertionSuccess();
    }

    /// The middle of what the screen shows of the node, in view pixels.
    Vec2 visibleCentre(const Node* node) const {
        const Rect r = onFrame(node);
        const float x0 = std::max(0.0f, r.minX()), x1 = std::min(frame().width, r.maxX());
        const float y0 = std::max(0.0f, r.minY()), y1 = std::min(frame().height, r.maxY());
        return {(x0 + x1) / 2, (y0 + y1) / 2};
    }
    /// A finger down and up on the node's visible centre, as a device reports it.
    void tapOn(const Node* node) { driver.tap(visibleCentre(node), 1, engine::TouchSpace::ViewPixels); }
    void downOn(const Node* node) {
        driver.down(1, visibleCentre(node), engine::TouchSpace::ViewPixels);
        driver.frame();
    }
    void upOn(const Node* node) {
        driver.up(1, visibleCentre(node), engine::TouchSpace::ViewPixels);
        driver.frame();
    }

    /// Checks a control is whole, taps it and checks it answered.
    void expectAnswers(const char* what, const Node* control, const std::function<bool()>& answered,
                       double wait = 0.1, float allowance = 0) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(whole(control, allowance)) << what;
        tapOn(control);
        driver.advance(wait);
        EXPECT_TRUE(answered()) << what << " did not answer a tap at its visible centre";
    }

    /// Nothing that rests wholly off the window (parked, or waiting to slide in) shows in the
    /// margins a screen of another shape has around it. Things in flight (notes flying off,
    /// glows wandering over the edge) may cross them.
    void expectNothingParkedShows(const char* where) {
        SCOPED_TRACE(where);
        const Rect window{0, 0, 320, 480};
        const Rect visible = engine::Director::instance().visibleRect();
        std::function<void(const Node*, bool)> visit = [&](const Node* node, bool moving) {
            if (!node->isVisible()) return;
            moving = moving || node->numberOfRunningActions() > 0;
            const std::string kind = node->kind();
            const bool draws = kind == "Sprite" || kind == "LayerColor" || kind == "Label" || kind == "EditBox" ||
                               kind == "Scale9Sprite";
            const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
            if (draws && !moving && node->opacity() > 0 && !(sprite && sprite->fillsScreen())) {
                const Size s = node->contentSize();
                const Rect box = node->nodeToWorldTransform().apply(Rect{0, 0, s.width, s.height});
                const bool finite = std::isfinite(box.minX()) && std::isfinite(box.minY()) &&
                                    std::isfinite(box.size.width) && std::isfinite(box.size.height);
                const bool offWindow = box.maxX() < window.minX() + 0.5f || box.minX() > window.maxX() - 0.5f ||
                                       box.maxY() < window.minY() + 0.5f || box.minY() > window.maxY() - 0.5f;
                const bool onScreen = box.maxX() > visible.minX() + 0.5f && box.minX() < visible.maxX() - 0.5f &&
                                      box.maxY() > visible.minY() + 0.5f && box.minY() < visible.maxY() - 0.5f;
                if (finite && box.size.width > 0.5f && box.size.height > 0.5f && offWindow) {
                    EXPECT_FALSE(onScreen) << kind << " " << node->pictureName() << " lies off the window at ("
                                           << box.minX() << ", " << box.minY() << ") to (" << box.maxX() << ", "
                                           << box.maxY() << ") and shows in the margins";
                }
            }
            for (const Node* child : node->children()) visit(child, moving);
        };
        if (engine::Scene* scene = driver.runningScene()) visit(scene, false);
    }

    SceneChrome* chromeOf(Node* layer) { return dynamic_cast<SceneChrome*>(layer); }

    /// The drawer of a play scene: the gear opens it, sound toggles, and the menu goes back to
    /// the phase selection.
    void expectChromeAnswers(SceneChrome* scene) {
        ASSERT_NE(scene, nullptr);
        expectAnswers("the settings gear", scene->settingItem, [&] { return scene->isSettingOpen == 1; }, 0.4);
        const int sound = status_sound;
        expectAnswers("the sound button", scene->soundItem, [&] { return status_sound != sound; }, 0.4);
        expectAnswers("the menu button", scene->menuItem,
                      [&] { return waitFor<Level_Selection_Screen>(3) != nullptr; });
    }

    /// From the title to the phase selection, as a child goes.
    Level_Selection_Screen* toSelection() {
        driver.advance(2);
        MainScreen* title = screen<MainScreen>();
        if (!title) return nullptr;
        tapOn(title->playButton);
        Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>(4);
        driver.advance(1.1);  // the buttons are in
        return selection;
    }

    template <class T>
    T* enterPhase(engine::MenuItemSprite* Level_Selection_Screen::*item) {
        Level_Selection_Screen* selection = toSelection();
        if (!selection) return nullptr;
        tapOn(selection->*item);
        T* phase = waitFor<T>(4);
        driver.advance(1.2);
        return phase;
    }

    static std::vector<Dressup_Class*> choosers(Splashkin_DressUpPhase* s) {
        std::vector<Dressup_Class*> list;
        for (Node* child : s->children())
            if (auto* c = dynamic_cast<Dressup_Class*>(child)) list.push_back(c);
        return list;
    }
};

TEST_P(ScreenShapes, TheTitleAndThePhaseSelection) {
    driver.advance(2);
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    expectNothingParkedShows("the title");
    expectAnswers("the title's radio", title->radio, [] { return status_sound == 0; }, 0.7);
    expectAnswers("the play button", title->playButton, [&] { return waitFor<Level_Selection_Screen>(4) != nullptr; });
    driver.advance(1.1);
    Level_Selection_Screen* selection = screen<Level_Selection_Screen>();
    ASSERT_NE(selection, nullptr);
    expectNothingParkedShows("the phase selection");
    for (const Node* button : {static_cast<const Node*>(selection->bathItem), static_cast<const Node*>(selection->dressUpItem),
                               static_cast<const Node*>(selection->danceItem)}) {
        EXPECT_TRUE(whole(button)) << "a phase button";
    }
    expectAnswers("the back arrow", selection->backItem, [&] { return waitFor<MainScreen>(4) != nullptr; });
}

TEST_P(ScreenShapes, EachPhaseButtonOpensItsPhase) {
    for (int phase = 0; phase < 3; ++phase) {
        Level_Selection_Screen* selection = toSelection();
        ASSERT_NE(selection, nullptr);
        engine::MenuItemSprite* items[] = {selection->bathItem, selection->dressUpItem, selection->danceItem};
        const std::function<bool()> opened[] = {
            [&] { return waitFor<BathView>(4) != nullptr; },
            [&] { return waitFor<Splashkin_DressUpPhase>(4) != nullptr; },
            [&] { return waitFor<Splashkin_DancingPhase>(4) != nullptr; },
        };
        expectAnswers("a phase button", items[phase], opened[phase]);
        sendHome();
        ASSERT_NE(waitFor<MainScreen>(2), nullptr);
    }
}

TEST_P(ScreenShapes, TheBathsShowerPanelArrowsToolsAndMagnifier) {
    BathView* bath = enterPhase<BathView>(&Level_Selection_Screen::bathItem);
    ASSERT_NE(bath, nullptr);
    expectNothingParkedShows("the dirty boy");
    EXPECT_TRUE(whole(bath->cloth)) << "the clothes";
    EXPECT_TRUE(whole(bath->washingMachine)) << "the washing machine";
    // The clothes into the machine, then into the tub: the shower is next.
    driver.drag(designPoint(318, 370), designPoint(610, 280), 1);
    driver.advance(4.5);
    driver.drag(designPoint(610, 280), designPoint(170, 120), 1);
    driver.advance(1.5);
    ASSERT_EQ(bath->bathStage, kStageShowerReady);
    expectNothingParkedShows("the clothes in the tub");
    // The shower hangs from the ceiling: its pipe runs 10 points past the top of the window, as
    // on a 2:3 screen; on a tall phone the margin above shows it whole.
    constexpr float kShowerPipe = 10;
    expectAnswers("the shower", bath->showerButton, [&] { return bath->bathStage == kStageShowerRunning; }, 4.3,
                  kShowerPipe);
    expectAnswers("the shower, to stop", bath->showerButton, [&] { return bath->bathStage != kStageShowerRunning; },
                  1.5, kShowerPipe);
    expectNothingParkedShows("the tool panel");

    // Each tool of both pages is picked by a finger landing on its button.
    EXPECT_TRUE(whole(bath->panelImage)) << "the panel";
    for (int page = 1; page <= 2; ++page) {
        if (page == 2) {
            expectAnswers("the next page arrow", bath->nextItem,
                          [&] { return bath->toolMenus[kToolEarStick - 1]->scaleX() > 0; }, 0.6);
            expectNothingParkedShows("the panel's second page");
        }
        for (int n = 1; n <= kToolCount; ++n) {
            if (BathView::tool(n).page != page) continue;
            SCOPED_TRACE("tool " + std::to_string(n));
            ASSERT_TRUE(whole(bath->toolItems[n - 1]));
            downOn(bath->toolItems[n - 1]);
            // The ice cube lies on its plate: a finger on the plate's middle takes the cube.
            const int picked = n == kToolIcePlate && bath->pickedTool == kToolIceCube ? kToolIcePlate : bath->pickedTool;
            EXPECT_EQ(picked, n) << "the button did not answer a finger on its visible centre";
            upOn(bath->toolItems[n - 1]);
            driver.advance(0.7);
        }
    }
    expectAnswers("the previous page arrow", bath->prevItem,
                  [&] { return bath->toolMenus[kToolComb - 1]->scaleX() > 0; }, 0.6);

    // The ear cleaner to the ear: the close-up's lens lies whole on the screen.
    tapOn(bath->nextItem);
    driver.advance(0.6);
    downOn(bath->toolItems[kToolEarStick - 1]);
    driver.drag(visibleCentre(bath->toolItems[kToolEarStick - 1]),
                driver.windowToViewPixels(designPoint(200, 635)), 0.5, 1, engine::TouchSpace::ViewPixels);
    driver.advance(0.8);
    EXPECT_TRUE(whole(bath->magnifier)) << "the magnifier";
    expectNothingParkedShows("the ear's close-up");
}

TEST_P(ScreenShapes, TheChromeOfEachPlayScene) {
    expectChromeAnswers(chromeOf(enterPhase<BathView>(&Level_Selection_Screen::bathItem)));
    sendHome();
    ASSERT_NE(waitFor<MainScreen>(2), nullptr);
    expectChromeAnswers(chromeOf(enterPhase<Splashkin_DressUpPhase>(&Level_Selection_Screen::dressUpItem)));
    sendHome();
    ASSERT_NE(waitFor<MainScreen>(2), nullptr);
    expectChromeAnswers(chromeOf(enterPhase<Splashkin_DancingPhase>(&Level_Selection_Screen::danceItem)));
}

TEST_P(ScreenShapes, TheDressUpPanelTheChooserAndItsCloseButton) {
    Splashkin_DressUpPhase* scene = enterPhase<Splashkin_DressUpPhase>(&Level_Selection_Screen::dressUpItem);
    ASSERT_NE(scene, nullptr);
    expectNothingParkedShows("the dress-up panel");
    struct Category {
        const char* what;
        ZebButtonImage* item;
        int* pick;
    };
    const Category categories[] = {{"clothes", scene->clothItem, &Dress_No},  {"hair", scene->hairItem, &Hair_No},
                                   {"goggles", scene->glassItem, &Google_No}, {"cap", scene->capItem, &Cap_No},
                                   {"shoes", scene->shoesItem, &Shooes_No}};
    for (const Category& c : categories) {
        SCOPED_TRACE(c.what);
        auto openChooser = [&]() -> Dressup_Class* {
            const size_t before = choosers(scene).size();
            expectAnswers(c.what, c.item, [&] {
                return choosers(scene).size() == before + 1 && choosers(scene).back()->isVisible();
            }, kFlyIn);
            return choosers(scene).size() == before + 1 ? choosers(scene).back() : nullptr;
        };
        Dressup_Class* chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
        expectNothingParkedShows("the chooser open");
        for (size_t k = 0; k < chooser->choiceItems.size(); ++k) EXPECT_TRUE(whole(chooser->choiceItems[k])) << "choice " << k + 1;
        if (c.pick == &Dress_No) {
            // The close button shuts the chooser and changes nothing. Its rim runs 1.6 points
            // past the top of the window, as on a 2:3 screen.
            const int dress = Dress_No;
            expectAnswers("the close button", chooser->closeItem,
                          [&] { return !chooser->isVisible() && Dress_No == dress; }, kApplied, 2);
            chooser = openChooser();
            ASSERT_NE(chooser, nullptr);
        }
        // The fourth button: an item of the category, put on.
        const int was = *c.pick;
        expectAnswers("a choice", chooser->choiceItems[3], [&] { return *c.pick != was && !chooser->isVisible(); },
                      kApplied);
    }
    expectNothingParkedShows("the dressed boy");
}

TEST_P(ScreenShapes, TheDanceFloorsRadioChangesTheDance) {
    Splashkin_DancingPhase* dance = enterPhase<Splashkin_DancingPhase>(&Level_Selection_Screen::danceItem);
    ASSERT_NE(dance, nullptr);
    for (int turn = 0; turn < 3; ++turn) {
        expectNothingParkedShows("the dance floor");
        const int step = Step_No;
        expectAnswers("the radio", dance->radio, [&] { return Step_No != step; }, 2.5);
    }
}

TEST_P(ScreenShapes, TheFeedbackFormsBarsToolsAndTypedText) {
    driver.advance(1.5);
    driver.accelerate(2.0, 0, 0);
    driver.advance(0.6);
    FeedBack* form = screen<FeedBack>();
    ASSERT_NE(form, nullptr);
    expectNothingParkedShows("the form");
    for (const Node* bar : {static_cast<const Node*>(form->cancelItem), static_cast<const Node*>(form->sendItem)})
        EXPECT_TRUE(whole(bar)) << "Cancel and Send";
    expectAnswers("the pen", form->toolPenItem, [&] { return !form->paletteHidden; });
    expectNothingParkedShows("the palette");
    for (size_t k = 0; k < form->colourItems.size(); ++k) EXPECT_TRUE(whole(form->colourItems[k])) << "colour " << k;
    tapOn(form->toolPenItem);  // closed again
    driver.advance(0.1);

    // A stroke, then the eraser takes it away.
    const Vec2 from = designPoint(200, 700), to = designPoint(500, 700);
    driver.drag(from, to, 0.3);
    ASSERT_GT(form->stampsDrawn(), 0u);
    auto painted = [&] {
        const auto image = form->drawingCanvas->image();
        size_t n = 0;
        for (size_t i = 3; image && i < image->pixels().size(); i += 4) n += image->pixels()[i] != 0;
        return n;
    };
    ASSERT_GT(painted(), 0u);
    expectAnswers("the eraser", form->toolEraseItem, [&] { return painted() == 0; });

    // Send with nothing typed opens the text panel; so does the text tool.
    expectAnswers("Send", form->sendItem, [&] { return form->isTextPanelOpen(); });
    expectAnswers("the panel's close button", form->closeTextItem, [&] { return !form->isTextPanelOpen(); });
    expectAnswers("the text tool", form->toolTextItem, [&] { return form->isTextPanelOpen(); });
    expectNothingParkedShows("the text panel");
    expectAnswers("the e-mail box", form->emailBox, [&] { return engine::EditBox::focused() == form->emailBox; });
    form->emailBox->insertText("a.child.with.a.long.name@example.org");
    EXPECT_TRUE(whole(form->emailBox)) << "the typed address";
    expectAnswers("the feedback box", form->descriptionBox,
                  [&] { return engine::EditBox::focused() == form->descriptionBox; });
    form->descriptionBox->insertText("The tub overflows and the duck sinks!");
    EXPECT_TRUE(whole(form->descriptionBox)) << "the typed text";
    expectAnswers("Cancel", form->cancelItem, [&] { return driver.director().sceneStackDepth() == 1; }, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenShapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

/// Every node of the tree, one line each: kind, picture, place, scale, turn, opacity, shown, depth.
std::string describeTree(const Node* node, int depth = 0) {
    char line[256];
    std::snprintf(line, sizeof line, "%*s%s %s (%.3f, %.3f) x(%.4f, %.4f) r%.2f o%d %s z%d\n", depth, "", node->kind(),
                  node->pictureName().c_str(), node->positionX(), node->positionY(), node->scaleX(), node->scaleY(),
                  node->rotation(), int(node->opacity()), node->isVisible() ? "shown" : "hidden", node->zOrder());
    std::string text = line;
    for (const Node* child : node->children()) text += describeTree(child, depth + 1);
    return text;
}

// On 2:3 screens the whole window is the screen: every node of every screen sits where the
// no-border fit put it, and the margins' extras (the form's frame) are not there.
class TwoByThreeScreens : public gametest::GameTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(TwoByThreeScreens, EveryScreenIsTheNoBorderLayoutNodeForNode) {
    const Size frame(float(GetParam().width), float(GetParam().height));
    auto treeOf = [&](engine::ResolutionPolicy policy) {
        std::vector<std::string> trees;
        gametest::GameTest::TearDown();
        gametest::GameTest::SetUp();
        driver.setLanguage("en");
        EXPECT_TRUE(driver.start([] { return std::make_unique<AppDelegate>(); }, frame));
        driver.view()->setDesignResolutionSize(320, 480, policy);
        auto take = [&] { trees.push_back(describeTree(driver.runningScene())); };
        // Each screen built afresh under the policy, after its entry effects.
        engine::Director::instance().replaceScene(MainScreen::scene());
        driver.advance(6);
        take();
        for (engine::Scene* (*make)() : {&Level_Selection_Screen::scene, &BathView::scene,
                                          &Splashkin_DressUpPhase::scene, &Splashkin_DancingPhase::scene}) {
            engine::Director::instance().replaceScene(make());
            driver.advance(3);
            take();
        }
        driver.accelerate(2.0, 0, 0);
        driver.advance(1);
        take();
        return trees;
    };
    const std::vector<std::string> noBorder = treeOf(engine::ResolutionPolicy::NoBorder);
    const std::vector<std::string> showAll = treeOf(engine::ResolutionPolicy::ShowAll);
    ASSERT_EQ(noBorder.size(), showAll.size());
    for (size_t i = 0; i < noBorder.size(); ++i) EXPECT_EQ(noBorder[i], showAll[i]) << "screen " << i;
}

INSTANTIATE_TEST_SUITE_P(Devices, TwoByThreeScreens, ::testing::Values(Shape{320, 480}, Shape{640, 960}, Shape{1080, 1620}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
