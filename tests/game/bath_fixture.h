#pragma once
// Shared fixture of the bath tests: the bath opened fresh or resumed from completion flags, touches
// at design points, the panel's buttons, and each stage and tool played as a child plays it.

#include <initializer_list>
#include <string>
#include <vector>

#include "BathToolPanel.h"
#include "BathView.h"
#include "GameState.h"
#include "GameTest.h"
#include "Layout.h"
#include "ZebBeganMenu2.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "ZebLayer.h"
#include "engine/services/SoundEngine.h"

namespace bathtest {

using gametest::expectNear;

/// Log lines that mean something the bath names is not there, or something went wrong.
inline bool isFault(const std::string& line) {
    for (const char* mark : {"missing", "Assert failed", "not found", "not load", "Invalid", "refused", "no tool"})
        if (line.find(mark) != std::string::npos) return true;
    return false;
}

class BathTest : public gametest::GameTest {
protected:
    /// The bath opened over the launched game, with the given completion flags already set.
    BathView* openBath(std::initializer_list<BathTask> done = {}) {
        launch();
        for (int entry : done) fully_finished_tool[entry] = 1;
        bath = open<BathView>();
        EXPECT_NE(bath, nullptr);
        startedEffects();
        javaCalls();
        return bath;
    }
    /// A bath whose first shower is over: the panel is open, stage 4.
    BathView* openPanel(std::initializer_list<BathTask> done = {}) {
        std::vector<BathTask> flags(done);
        flags.push_back(kTaskFirstShower);
        launch();
        for (int entry : flags) fully_finished_tool[entry] = 1;
        bath = open<BathView>();
        EXPECT_NE(bath, nullptr);
        driver.advance(0.4);  // the page-2 buttons have shrunk
        startedEffects();
        javaCalls();
        return bath;
    }

    // Touches at design points, each followed by the frame that delivers it.
    void down(float x, float y, int id = 1) { driver.down(id, designPoint(x, y)); driver.frame(); }
    void move(float x, float y, int id = 1) { driver.move(id, designPoint(x, y)); driver.frame(); }
    void up(float x, float y, int id = 1) { driver.up(id, designPoint(x, y)); driver.frame(); }
    void drag(float x1, float y1, float x2, float y2, double seconds) { driver.drag(designPoint(x1, y1), designPoint(x2, y2), seconds); }
    /// A touch landing on the middle of a node, wherever it is drawn.
    void downOn(const engine::Node* node, int id = 1) { driver.down(id, centreOf(node)); driver.frame(); }

    /// The finger lands on tool n's button (page 2 is shown first when the tool is there).
    void pressTool(int n, int id = 1) {
        if (BathView::tool(n).page == 2 && bath->toolMenus[n - 1]->scaleX() == 0) showPageTwo();
        downOn(bath->toolItems[n - 1], id);
    }
    void showPageTwo() { tapNode(bath->nextItem); }
    /// Tool n picked and moved over the points (design), then put back.
    void useTool(int n, const std::vector<engine::Vec2>& points) {
        pressTool(n);
        for (engine::Vec2 p : points) move(p.x, p.y);
        const engine::Vec2 last = points.empty() ? engine::Vec2{630, 500} : points.back();
        up(last.x, last.y);
        driver.advance(0.6);  // the flight back and its button's return
    }

    // The stages ------------------------------------------------------------------------------------
    void clothesIntoMachine() { drag(318, 370, 610, 280, 1); }
    void washAndTub() {
        clothesIntoMachine();
        driver.advance(4.2);
        drag(610, 280, 170, 120, 1);
        driver.advance(1);
    }
    void firstShower() {
        tapDesign(330, 1000);
        driver.advance(4.2);
        tapDesign(330, 1000);
        driver.advance(1);
    }
    void showerTap() { tapDesign(330, 1000); }
    /// The tools' tasks, each done with the moves a child would make.
    void combAll() { useTool(kToolComb, hairDirtSpots()); }
    void pluckAll(int n, const std::vector<engine::Vec2>& grabs) {
        pressTool(n);
        for (engine::Vec2 g : grabs) {
            move(g.x, g.y);
            driver.advance(0.6);  // the plate comes in
            move(120, 600);        // dropped on it
            driver.advance(0.9);  // and carried away
        }
        up(120, 600);
        driver.advance(0.6);
    }
    /// Design points a move of the tool there does its work on, one per piece of the task.
    static std::vector<engine::Vec2> hairDirtSpots() {
        return {{220, 750}, {270, 770}, {300, 830}, {350, 820}, {400, 820}, {450, 760}};
    }
    /// The tube's tip is 40 design units above the finger: one point under each cut.
    static std::vector<engine::Vec2> creamSpots() { return {{260, 455}, {320, 340}, {300, 185}, {360, 230}}; }
    static std::vector<engine::Vec2> insectGrabs() { return {{315, 390}, {245, 480}, {335, 490}}; }
    static std::vector<engine::Vec2> thornGrabs() {
        return {{235, 510}, {375, 440}, {230, 385}, {345, 260}, {255, 195}};
    }
    static std::vector<engine::Vec2> soapSpots() { return {{340, 650}, {400, 590}, {270, 590}, {340, 550}}; }
    static std::vector<engine::Vec2> spongeSpots() {
        return {{230, 460}, {395, 500}, {320, 500}, {340, 450}, {290, 390},
                {350, 370}, {290, 250}, {300, 180}, {370, 230}};
    }
    /// Scrub, rinse, and turn the shower off.
    void washWith(int n, const std::vector<engine::Vec2>& spots) {
        useTool(n, spots);
        showerTap();
        driver.advance(3.3);
        showerTap();
        driver.advance(0.6);
    }
    void iceAll() {
        if (bath->toolMenus[kToolIceCube - 1]->scaleX() == 0) showPageTwo();
        // A slow drag from the cube that ends on the bump: more than fifty moves on it.
        drag(630, 784, 250, 580, 10);
        driver.advance(0.6);
    }
    void creamAll() { useTool(kToolTube, creamSpots()); }
    void earAll() {
        pressTool(kToolEarStick);
        move(200, 635);
        up(200, 635);
        const engine::Vec2 spots[] = {{255, 530}, {365, 380}, {515, 380}, {515, 650}};
        engine::Vec2 stick = designPoint(200, 635);
        for (engine::Vec2 s : spots) {
            driver.drag(stick, designPoint(s.x, s.y), 0.3);
            driver.drag(designPoint(s.x, s.y), designPoint(s.x + 2, s.y + 2), 1.2);
            stick = designPoint(s.x + 2, s.y + 2);
        }
        driver.advance(0.5);
    }
    void nailsAll() {
        pressTool(kToolNailCutter);
        move(200, 420);
        up(200, 420);
        engine::Vec2 cutter{384, 512};
        for (engine::Vec2 p : {engine::Vec2{145, 500}, {345, 330}, {470, 355}, {550, 420}, {595, 510}}) {
            drag(cutter.x, cutter.y, p.x, p.y, 0.5);
            cutter = p;
        }
        driver.advance(1.5);
    }
    void teethAll() {
        pressTool(kToolToothBrush);
        move(345, 575);
        up(345, 575);
        drag(384, 700, 150, 570, 0.5);
        drag(150, 570, 640, 570, 2);
        drag(640, 570, 640, 495, 0.3);
        drag(640, 495, 150, 495, 2);
        driver.advance(2.5);
    }

    // What there is to look at ----------------------------------------------------------------------
    /// Looping effects sounding now.
    std::vector<std::string> loopsPlaying() const {
        std::vector<std::string> files;
        for (const auto& [id, e] : engine::SoundEngine::instance().effects())
            if (e.loop && !e.paused) files.push_back(e.file);
        return files;
    }
    static bool parked(const engine::Node* n) { return BathView::isParked(n); }

    BathView* bath = nullptr;
};

}  // namespace bathtest
