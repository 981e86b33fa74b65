// A fresh bath played in the desktop window on a private X server with the mouse only, as a child
// without a touch screen plays it: from the title through the selection into the bath, the
// clothes into the machine and the tub, the shower, every tool of both panel pages, the three
// close-ups, and the pulsing menu button back to the selection.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "bath_fixture.h"
#include "window_play.h"

namespace {

using bathtest::isFault;

/// The picture holds a scene, not a blank or one-colour window: many colours, little black.
void expectAPicture(const std::optional<engine::Image>& image, const std::string& name) {
    ASSERT_TRUE(image.has_value()) << name << ": the window could not be read";
    EXPECT_EQ(image->width(), 320) << name;
    EXPECT_EQ(image->height(), 480) << name;
    std::set<uint32_t> colours;
    size_t black = 0;
    const std::vector<uint8_t>& px = image->pixels();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
        if (px[i] < 8 && px[i + 1] < 8 && px[i + 2] < 8) ++black;
    }
    EXPECT_GT(colours.size(), 200u) << name;
    EXPECT_LT(black, px.size() / 4 / 10) << name;
}

class BathWindowTest : public windowplay::WindowPlay<bathtest::BathTest> {
protected:
    BathView* scene() const { return screen<BathView>(); }

    /// The bath waits for the mouse in this stage: on screen, touches on.
    bool inStage(int stage) const {
        BathView* b = scene();
        return b && b->bathStage == stage && b->isTouchEnabled();
    }
    /// Tool n can be picked: the panel in use, nothing in the hand, its page shown and its
    /// button back on the panel.
    bool toolReady(int n) const {
        if (!inStage(kStagePanel) || scene()->pickedTool != 0) return false;
        ZebBeganMenu2* menu = scene()->toolMenus[n - 1];
        return menu->isVisible() && menu->scaleX() == 1;
    }

    // Where the mouse goes, read when the step acts ------------------------------------------------
    static Where design(float x, float y) {
        return [x, y] { return designPoint(x, y); };
    }
    static std::vector<Where> design(const std::vector<engine::Vec2>& points) {
        std::vector<Where> list;
        for (engine::Vec2 p : points) list.push_back(design(p.x, p.y));
        return list;
    }
    /// The middle of a node of the bath, as drawn.
    template <class Node>
    Where on(Node* BathView::*member) const {
        return [this, member] { return centreOf(scene()->*member); };
    }
    Where toolButton(int n) const {
        return [this, n] { return centreOf(scene()->toolItems[n - 1]); };
    }
    /// The middle of the node plus a design offset; the pointer stays put when there is none.
    Where besides(std::function<const engine::Node*()> node, float dx, float dy) const {
        return [this, node, dx, dy] {
            const engine::Node* n = node();
            return n ? centreOf(n) + Layout::designOffset(dx, dy) : pointer_;
        };
    }

    /// A check once `ready` holds.
    static Step check(std::function<bool()> ready, std::function<void()> act, const char* what, double after = 0.05) {
        return {after, std::move(ready), std::move(act), what};
    }

    /// Tool n picked from its button, moved through the design points and let go; then its
    /// task is done.
    Steps useToolSteps(BathToolButton n, const std::vector<engine::Vec2>& points, BathTask entry, const char* what) {
        Steps steps = mouseDrag([this, n] { return toolReady(n); }, toolButton(n), design(points), 12, what);
        steps.push_back(check([this, n] { return toolReady(n); },
                              [entry, what] { EXPECT_EQ(fully_finished_tool[entry], 1) << what; }, what));
        return steps;
    }

    /// A pair of tweezers: each round closes them just left of the first item still on the
    /// body, waits for the plate and carries the item onto it.
    template <size_t N>
    Steps pluckSteps(BathToolButton n, ZebImage* (BathView::*items)[N], BathTask entry, const char* what) {
        auto firstOnBody = [this, items]() -> const engine::Node* {
            for (ZebImage* item : scene()->*items)
                if (!BathView::isParked(item)) return item;
            return nullptr;
        };
        Steps steps = {press([this, n] { return toolReady(n); }, toolButton(n), what)};
        for (size_t round = 0; round < N; ++round) {
            append(steps, glideTo(besides(firstOnBody, -35, -10), 12, what));
            // Held: the plate comes in from the left and stops at design x 100.
            steps.push_back(check(
                [this] {
                    return scene()->holdingItem == 1 &&
                           std::fabs(scene()->handPlate->positionX() - designPoint(100, 600).x) < 0.5f;
                },
                [] {}, what));
            append(steps, glideTo(besides([this] { return scene()->handPlate; }, 20, 0), 12, what));
            steps.push_back(check([this] { return scene()->holdingItem == 0; }, [] {}, what));
        }
        steps.push_back(release(what));
        steps.push_back(check([this, n] { return toolReady(n); },
                              [entry, what] { EXPECT_EQ(fully_finished_tool[entry], 1) << what; }, what));
        return steps;
    }

    /// Soap or sponge: scrubbed over its spots, then the shower rinses the bubbles off and is
    /// turned off again.
    Steps washSteps(BathToolButton n, const std::vector<engine::Vec2>& spots, BathTask entry, const char* what) {
        Steps steps = mouseDrag([this, n] { return toolReady(n); }, toolButton(n), design(spots), 12, what);
        steps.push_back(check([this] { return inStage(kStageBubbles); },
                              [this] { click(centreOf(scene()->showerButton)); }, what));
        steps.push_back(check([this] { return inStage(kStageRinsed); },
                              [this] { click(centreOf(scene()->showerButton)); }, what));
        steps.push_back(check([this] { return inStage(kStagePanel); },
                              [entry, what] { EXPECT_EQ(fully_finished_tool[entry], 1) << what; }, what));
        return steps;
    }

    /// A zoom tool carried from its button onto its spot on the kid, which opens its view.
    Steps zoomSteps(BathToolButton n, engine::Vec2 spot, int stage, const char* what) {
        Steps steps = mouseDrag([this, n] { return toolReady(n); }, toolButton(n), {design(spot.x, spot.y)}, 12, what);
        steps.push_back(check([this, stage] { return inStage(stage); }, [] {}, what));
        return steps;
    }

    /// Small rubbing moves round the point the pointer reached.
    Steps rubSteps(int moves, const char* what) {
        Steps steps;
        auto centre = std::make_shared<engine::Vec2>();
        for (int i = 0; i < moves; ++i) {
            steps.push_back({0, nullptr,
                             [this, centre, i] {
                                 if (i == 0) *centre = pointer_;
                                 mouseMove(*centre + Layout::designOffset(i % 2 ? 3.f : -3.f, i % 4 < 2 ? 3.f : -3.f));
                             },
                             what});
        }
        return steps;
    }

    void shoot(const std::string& name) { expectAPicture(screenshot(name), name); }
};

TEST_F(BathWindowTest, AMouseBathesTheKidFromTheClothesToThePulsingMenuButton) {
    Steps steps = {
        {2.5, [this] { return screen<MainScreen>() != nullptr; },
         [this] { click(screen<MainScreen>()->playButton->position()); }, "title"},
        {0.1, [this] { return screen<Level_Selection_Screen>() && screen<Level_Selection_Screen>()->bathMenu->isEnabled(); },
         [this] { click(centreOf(screen<Level_Selection_Screen>()->bathItem)); }, "selection"},
        check([this] { return inStage(kStageClothesOn); },
              [] {
                  for (int entry = kTaskHair; entry <= kLastTask; ++entry) EXPECT_EQ(fully_finished_tool[entry], 0) << entry;
              },
              "a fresh bath", 0.3),
    };

    // The clothes: onto the machine's ring, the wash, then out into the tub.
    append(steps, mouseDrag([this] { return inStage(kStageClothesOn); }, on(&BathView::cloth),
                            {[this] { return scene()->machinePart1->position(); }}, 20, "clothes into the machine"));
    steps.push_back(check([this] { return scene()->bathStage == kStageBusy && !scene()->machinePart2->fetchHidden(); },
                          [this] {
                              EXPECT_EQ(loopsPlaying(), std::vector<std::string>{"washing machine.ogg"});
                              shoot("bath_window_1_washing.png");
                          },
                          "the wash", 1));
    append(steps, mouseDrag([this] { return inStage(kStageClothesWashed); }, on(&BathView::machinePart2),
                            {[this] { return scene()->tub->position(); }}, 20, "clothes into the tub"));
    steps.push_back(check([this] { return inStage(kStageShowerReady); },
                          [] { EXPECT_EQ(fully_finished_tool[kTaskClothesInTub], 1); }, "clothes in the tub"));

    // The first shower: on, four seconds, off, and the panel slides in.
    steps.push_back(check([this] { return inStage(kStageShowerReady); },
                          [this] { click(centreOf(scene()->showerButton)); }, "shower on"));
    steps.push_back(check([this] { return scene()->bathStage == kStageBusy; },
                          [this] { shoot("bath_window_2_shower.png"); }, "the shower runs", 1.5));
    steps.push_back(check([this] { return inStage(kStageShowerRunning); },
                          [this] { click(centreOf(scene()->showerButton)); }, "shower off"));
    steps.push_back(check([this] { return inStage(kStagePanel); },
                          [] { EXPECT_EQ(fully_finished_tool[kTaskFirstShower], 1); }, "the panel"));

    // Page one.
    append(steps, useToolSteps(kToolComb, hairDirtSpots(), kTaskHair, "comb"));
    append(steps, pluckSteps(kToolInsectTweezers, &BathView::insects, kTaskInsects, "insect tweezers"));
    append(steps, pluckSteps(kToolThornTweezers, &BathView::thorns, kTaskThorns, "thorn tweezers"));
    append(steps, washSteps(kToolSoap, soapSpots(), kTaskSoap, "soap"));
    append(steps, washSteps(kToolSponge, spongeSpots(), kTaskSponge, "sponge"));

    // Page two.
    steps.push_back(check([this] { return inStage(kStagePanel) && scene()->nextButton->isVisible(); },
                          [this] { click(centreOf(scene()->nextItem)); }, "page two"));
    // The ice rubbed on the bump.
    append(steps, Steps{press([this] { return toolReady(kToolIceCube); }, toolButton(kToolIceCube), "ice")});
    append(steps, glideTo(on(&BathView::iceInjury), 12, "ice"));
    append(steps, rubSteps(60, "ice"));
    steps.push_back(release("ice"));
    steps.push_back(check([this] { return toolReady(kToolIceCube); },
                          [this] {
                              EXPECT_EQ(fully_finished_tool[kTaskIce], 1);
                              EXPECT_TRUE(loopsPlaying().empty());
                          },
                          "ice"));
    append(steps, useToolSteps(kToolTube, creamSpots(), kTaskCream, "cream"));

    // The ear: each spot of dust rubbed with a new press on the stick, the tip just off the
    // finger.
    append(steps, zoomSteps(kToolEarStick, {200, 635}, kStageEarZoom, "ear cleaner"));
    for (int round = 0; round < 4; ++round) {
        auto firstDust = [this]() -> const engine::Node* {
            for (ZebImage* spot : scene()->earDust)
                if (spot->fetchAlpha() > 0) return spot;
            return nullptr;
        };
        append(steps, Steps{press([this] { return inStage(kStageEarZoom); }, on(&BathView::earStickUse), "ear")});
        append(steps, glideTo(besides(firstDust, 15, -80), 12, "ear"));
        append(steps, rubSteps(55, "ear"));
        steps.push_back(release("ear"));
        if (round == 0) {
            steps.push_back(check([this] { return inStage(kStageEarZoom); },
                                  [this] { shoot("bath_window_3_ear.png"); }, "the ear close-up", 0.3));
        }
    }
    steps.push_back(check([this] { return inStage(kStagePanel); },
                          [] { EXPECT_EQ(fully_finished_tool[kTaskEar], 1); }, "ear done"));

    // The nails: one drag of the cutter over every tip, each round to the first long nail.
    append(steps, zoomSteps(kToolNailCutter, {200, 420}, kStageNailZoom, "nail cutter"));
    append(steps, Steps{press([this] { return inStage(kStageNailZoom); }, on(&BathView::nailCutterUse), "nails")});
    for (int round = 0; round < 5; ++round) {
        auto firstLong = [this]() -> const engine::Node* {
            for (int k = 0; k < 5; ++k)
                if (!BathView::isParked(scene()->bigNails[k])) return scene()->cutNails[k];
            return nullptr;
        };
        append(steps, glideTo(besides(firstLong, 0, -80), 15, "nails"));
    }
    steps.push_back(release("nails"));
    steps.push_back(check([this] { return inStage(kStagePanel); },
                          [] { EXPECT_EQ(fully_finished_tool[kTaskNails], 1); }, "nails done"));

    // The teeth: along the upper row and back along the lower one.
    append(steps, zoomSteps(kToolToothBrush, {345, 575}, kStageTeethZoom, "tooth brush"));
    steps.push_back(press([this] { return inStage(kStageTeethZoom); }, on(&BathView::brushUse), "teeth"));
    append(steps, glideTo(design(150, 570), 12, "teeth"));
    append(steps, glideTo(design(640, 570), 60, "teeth"));
    append(steps, glideTo(design(640, 495), 10, "teeth"));
    append(steps, glideTo(design(150, 495), 60, "teeth"));
    steps.push_back(release("teeth"));
    steps.push_back(check([this] { return inStage(kStagePanel); },
                          [] { EXPECT_EQ(fully_finished_tool[kTaskTeeth], 1); }, "teeth done"));

    // Every task done: the drawer opens and the menu button pulses; it leads to the selection.
    steps.push_back(check(
        [this] {
            BathView* b = scene();
            return b && b->levelCompleteShown == 1 && b->isSettingOpen == 1 && b->menuItem->fetchRunAction() == 1u;
        },
        [this] {
            for (int entry = kTaskHair; entry <= kLastTask; ++entry) EXPECT_EQ(fully_finished_tool[entry], 1) << "entry " << entry;
            EXPECT_TRUE(loopsPlaying().empty());
            shoot("bath_window_4_done.png");
        },
        "the pulsing menu button", 0.6));
    steps.push_back(check([this] { return scene() != nullptr; }, [this] { click(centreOf(scene()->menuItem)); },
                          "menu"));
    steps.push_back(check([this] { return screen<Level_Selection_Screen>() != nullptr; }, [] {}, "back at the selection"));

    play(steps);
    for (const std::string& line : logs) EXPECT_FALSE(isFault(line)) << line;
}

}  // namespace
