// Touch menus: the touch-down menus that share their touches, the shared fire-on-release panel
// and the scrolling menu that ignores sideways swipes.

#include <cstdarg>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "ZebArray.h"
#include "ZebBeganMenu.h"
#include "ZebBeganMenu2.h"
#include "ZebButtonImage.h"
#include "ZebMenuPanel.h"
#include "ZebMoveMenu.h"
#include "ZebScrollview.h"
#include "engine/nodes/Layer.h"

namespace {

using engine::MenuItem;
using engine::MenuState;
using engine::Touch;
using engine::Vec2;
using toolkittest::ToolkitTest;

/// A scene layer with the standard multi-touch handlers: what it sees is what the menus let through.
class Backdrop : public engine::Layer {
public:
    // The nodes come back autoreleased, so a scene that adds one as a child keeps it alive; the
    // fixture holds it only as a plain pointer.
    static Backdrop* create() { return engine::createAutoreleased<Backdrop>(); }
    bool init() override {
        if (!Layer::init()) return false;
        // Without this the layer would not be offered touches, and the lists the tests compare
        // would stay empty.
        setTouchEnabled(true);
        return true;
    }
    void touchesBegan(const std::set<Touch*>& t) override { record("began", t); }
    void touchesMoved(const std::set<Touch*>& t) override { record("moved", t); }
    void touchesEnded(const std::set<Touch*>& t) override { record("ended", t); }
    void touchesCancelled(const std::set<Touch*>& t) override { record("cancelled", t); }
    std::vector<std::string> seen;

private:
    // Writes one entry per touch, such as "began 1" for the touch with id 1. The set is ordered by
    // pointer, so the entries of one event holding several touches come in no fixed order; the
    // exact comparisons in the tests use one finger at a time.
    void record(const char* phase, const std::set<Touch*>& touches) {
        for (Touch* t : touches) seen.push_back(std::string(phase) + " " + std::to_string(t->id()));
    }
};

/// A targeted handler that only notes the touches it is offered, in a shared order list.
class Probe : public engine::Ref, public engine::TargetedTouchDelegate {
public:
    // The list is borrowed, not copied, so it must outlive the probe. The fixture owns both and
    // drops its probes in TearDown, while the list is still there.
    Probe(std::string name, std::vector<std::string>* order) : name_(std::move(name)), order_(order) {}
    bool touchBegan(Touch*) override {
        order_->push_back(name_);
        // Refusing the touch leaves it free for the handlers further down, so a probe can note the
        // order of delivery without changing it.
        return false;
    }

private:
    std::string name_;
    std::vector<std::string>* order_;
};

// Items are 110 x 110 pictures: a covers x 5..115, b x 145..255, both y 45..155.
const Vec2 kOnA{60, 100}, kOnB{200, 100}, kOff{300, 400};

// Shared stage for the tests below. The menus go into holder while the backdrop is its sibling, so
// hiding holder hides a menu together with its parent and still leaves the backdrop able to record
// touches. The items a and b start without a parent and join a menu when a test or a derived SetUp
// adds them.
class MenuFixture : public ToolkitTest {
protected:
    void SetUp() override {
        // The base class must run first, since the scene used just below comes from it.
        ToolkitTest::SetUp();
        holder = engine::Layer::create();
        scene->addChild(holder);
        backdrop = Backdrop::create();
        scene->addChild(backdrop);
        a = item("a");
        b = item("b");
        // Item positions are relative to their menu. They match the touch points in the scene only
        // while the menu and holder sit at (0, 0) with a scale of 1, which is why the touch tests
        // place their menus there.
        a->setPosition(kOnA);
        b->setPosition(kOnB);
    }
    void TearDown() override {
        auto& dispatcher = engine::Director::instance().touchDispatcher();
        for (Probe* p : probes_) {
            // Each probe is taken off the dispatcher before the fixture gives up its own
            // reference, and before the base class tears down, so no later event can reach a probe
            // that writes into a dead list.
            dispatcher.removeDelegate(p);
            p->release();
        }
        ToolkitTest::TearDown();
    }

    ZebButtonImage* item(const std::string& name) {
        ZebButtonImage* it = ZebButtonImage::imageAdd("menu.png", "setting.png");
        // One action feeds two records: fired shows which items went off and how often ("ab" is a,
        // then b, once each), while order places the action among the probes' notes. The name is
        // captured by value because the callback outlives this call.
        it->setCallback([this, name](engine::Ref*) { fired += name; order.push_back(name); });
        return it;
    }
    /// Targeted handlers just ahead of and just behind priority 0.
    void addProbes() {
        auto& dispatcher = engine::Director::instance().touchDispatcher();
        for (auto [name, priority] : {std::pair{"before", -1}, std::pair{"after", 1}}) {
            // Created with new, so the fixture holds a reference of its own, which TearDown
            // releases.
            auto* probe = new Probe(name, &order);
            dispatcher.addTargetedDelegate(probe, probe, priority, false);
            probes_.push_back(probe);
        }
    }

    engine::Layer* holder = nullptr;
    Backdrop* backdrop = nullptr;
    ZebButtonImage* a = nullptr;
    ZebButtonImage* b = nullptr;
    // Names of the fired items joined in firing order. It builds up over a whole test unless the
    // test clears it, so later expectations include earlier presses.
    std::string fired;
    std::vector<std::string> order;

private:
    std::vector<Probe*> probes_;
};

// Touch-down menus ---------------------------------------------------------------------------------

struct TouchDownKind {
    const char* name;
    std::function<ZebButton*(engine::Node*, MenuItem*, MenuItem*)> add;  // placed at (0, 0)
    // Start of the menu's assertion messages; the handler's name is appended to it. The trailing
    // space matters: without it the text for ZebBeganMenu would also begin the messages of
    // ZebBeganMenu2.
    const char* assertionName;
};
// GoogleTest finds this by argument type and prints the kind's name in place of the raw bytes of
// the struct.
void PrintTo(const TouchDownKind& k, std::ostream* os) { *os << k.name; }

// The factories hide the differences between the creation calls: ZebMoveMenu takes its first item
// ahead of the parent, the other two take all items last. The item lists are variadic, so each
// must end in NULL.
const TouchDownKind kTouchDownKinds[] = {
    {"ZebBeganMenu2", [](engine::Node* p, MenuItem* x, MenuItem* y) -> ZebButton* {
         return ZebBeganMenu2::btnAdd(p, 0, 0, x, y, NULL); }, "[ZebBeganMenu2 "},
    {"ZebBeganMenu", [](engine::Node* p, MenuItem* x, MenuItem* y) -> ZebButton* {
         return ZebBeganMenu::btnAdd(p, 0, 0, x, y, NULL); }, "[ZebBeganMenu "},
    {"ZebMoveMenu", [](engine::Node* p, MenuItem* x, MenuItem* y) -> ZebButton* {
         return ZebMoveMenu::btnAdd(x, p, 0, 0, y, NULL); }, "[ZebMoveMenu "},
};

class TouchDownMenu : public MenuFixture, public ::testing::WithParamInterface<TouchDownKind> {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // holder, a and b exist only after the fixture's SetUp has run. A failed ASSERT here makes
        // GoogleTest skip the test body, so the tests can use menu without checking it again.
        menu = GetParam().add(holder, a, b);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isRunning());
    }
    ZebButton* menu = nullptr;
};

// Follows one finger from a to b, off both items, back to b and up. The action belongs to the
// touch-down alone, so fired stays "a" although the finger is lifted over b.
TEST_P(TouchDownMenu, FiresOnceOnTouchDownAndSharesTheTouch) {
    addProbes();
    Touch* t = down(1, kOnA);
    // Fired inside the touch-down handler, between the handlers ahead of it and those behind it.
    EXPECT_EQ(order, (std::vector<std::string>{"before", "a", "after"}));
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Tracking);

    move(t, kOnB);  // slides onto b: highlighted, not fired
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(menu->selectedItem(), b);
    move(t, kOff);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // Back onto b before lifting, so that the release happens over a highlighted item and still
    // must not fire it.
    move(t, kOnB);
    up(t);
    EXPECT_EQ(fired, "a");
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // The scene saw the touch as if the menu were not there.
    EXPECT_EQ(backdrop->seen,
              (std::vector<std::string>{"began 1", "moved 1", "moved 1", "moved 1", "ended 1"}));

    // A fresh press fires at once, giving "ab"; the cancel that follows clears the highlight but
    // cannot take the action back.
    Touch* again = down(2, kOnB);
    EXPECT_EQ(fired, "ab");
    cancel(again);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_EQ(backdrop->seen.back(), "cancelled 2");
}

// One way of making the menu turn down a press on a. The arrange function changes the menu, its
// parent or the item, and ignores the arguments it does not need.
struct Refusal {
    const char* name;
    std::function<void(ZebButton*, engine::Layer* holder, MenuItem* a)> arrange;
};

const Refusal kRefusals[] = {
    {"MenuDisabled", [](ZebButton* m, engine::Layer*, MenuItem*) { m->applyEnabled(false); }},
    {"MenuHidden", [](ZebButton* m, engine::Layer*, MenuItem*) { m->applyHidden(true); }},
    {"AncestorHidden", [](ZebButton*, engine::Layer* h, MenuItem*) { h->setVisible(false); }},
    {"ItemDisabled", [](ZebButton*, engine::Layer*, MenuItem* a) { a->setEnabled(false); }},
    {"ItemHidden", [](ZebButton*, engine::Layer*, MenuItem* a) { a->setVisible(false); }},
    {"MenuScaledToZero", [](ZebButton* m, engine::Layer*, MenuItem*) { m->applyScale(0); }},
};

TEST_P(TouchDownMenu, RefusedTouchesPassWithoutFiring) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        // Each round undoes all the settings the table can change, so that a refusal is due to its
        // own entry and not to one left over from an earlier round.
        menu->applyEnabled(true);
        menu->applyHidden(false);
        menu->applyScale(1);
        holder->setVisible(true);
        a->setEnabled(true);
        a->setVisible(true);
        r.arrange(menu, holder, a);
        backdrop->seen.clear();
        Touch* t = down(1, kOnA);
        EXPECT_EQ(menu->state(), MenuState::Waiting);
        EXPECT_FALSE(a->isSelected());
        up(t);
        // fired is not cleared between rounds: a press that got through in any of them would show
        // up here.
        EXPECT_EQ(fired, "");
        EXPECT_EQ(backdrop->seen, (std::vector<std::string>{"began 1", "ended 1"}));
    }
    Touch* off = down(2, kOff);
    up(off);
    EXPECT_EQ(fired, "");
}

TEST_P(TouchDownMenu, ASecondFingerIsRefusedWhileTheFirstIsTracked) {
    Touch* first = down(1, kOnA);
    // This finger lands on b, which would fire if the menu were waiting. The menu follows one
    // touch at a time, so b stays dark until the first finger has gone and the third press finds
    // the menu free, which makes "ab".
    Touch* second = down(2, kOnB);
    EXPECT_EQ(fired, "a");
    EXPECT_FALSE(b->isSelected());
    up(second);
    EXPECT_EQ(menu->state(), MenuState::Tracking);  // still following the first finger
    up(first);
    Touch* third = down(3, kOnB);
    EXPECT_EQ(fired, "ab");
    up(third);
}

TEST_P(TouchDownMenu, HandlersCalledWhileWaitingAssertAndTidyUp) {
    Touch* t = down(1, kOnA);
    up(t);
    ASSERT_EQ(menu->state(), MenuState::Waiting);
    const std::string prefix = GetParam().assertionName;
    // Called directly, past the dispatcher, which would not deliver this touch to a menu that has
    // no press. The assertions appear as log lines and the calls return, so the state can be
    // checked afterwards.
    menu->touchMoved(t);  // over a, but no press of the menu's: nothing lights up
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->selectedItem(), nullptr);
    menu->touchEnded(t);
    menu->touchCancelled(t);
    EXPECT_TRUE(logContains(prefix + "touchMoved] -- invalid state"));
    EXPECT_TRUE(logContains(prefix + "touchEnded] -- invalid state"));
    EXPECT_TRUE(logContains(prefix + "touchCancelled] -- invalid state"));
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(fired, "a");
}

// Switching touches off and on again, or leaving and re-entering the scene, registers the menu
// anew: it must come back as the shared priority-0 handler, not as an ordinary swallowing menu.
TEST_P(TouchDownMenu, ComesBackSharedAfterBeingSwitchedOffOrTakenOut) {
    // Clears the three records, then makes one tap on a. Both signs of a shared handler are
    // checked: its place between the probes and the backdrop seeing the whole touch.
    auto expectShared = [&](const char* when) {
        SCOPED_TRACE(when);
        order.clear();
        backdrop->seen.clear();
        fired.clear();
        Touch* t = down(1, kOnA);
        up(t);
        EXPECT_EQ(order, (std::vector<std::string>{"before", "a", "after"}));
        EXPECT_EQ(backdrop->seen, (std::vector<std::string>{"began 1", "ended 1"}));
    };
    // The probes register before the menu is registered anew. The order "before", "a", "after"
    // therefore comes from the priorities -1, 0 and 1 and not from who registered first.
    addProbes();
    menu->applyTouchEnabled(false);
    Touch* ignored = down(1, kOnA);
    up(ignored);
    EXPECT_EQ(fired, "");
    menu->applyTouchEnabled(true);
    expectShared("touches switched on again");

    // Leaving the parent gives up the parent's reference; this one keeps the menu alive until it
    // is added again.
    engine::RefPtr<ZebButton> keep(menu);
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    expectShared("added to the scene again");
}

TEST_P(TouchDownMenu, AnItemMayRemoveItsMenuWhenItFires) {
    a->setCallback([this](engine::Ref*) {
        fired += "a";
        // The menu goes away in the middle of its own touch-down handler. The rest of the test
        // does not use the menu pointer, since the removal may have destroyed the object; it
        // checks that the move and release fire nothing and still reach the scene.
        menu->removeFromParentAndCleanup(true);
    });
    Touch* t = down(1, kOnA);
    EXPECT_EQ(fired, "a");
    move(t, kOnB);
    up(t);
    EXPECT_EQ(fired, "a");
    EXPECT_EQ(backdrop->seen.back(), "ended 1");
}

// Two fingers landing on two touch-down menus, in one event or one after the other: when the
// first one's action switches the other menu off, the other cannot fire as well.
TEST_P(TouchDownMenu, TwoFingersCannotFireTwoMenusWhenTheFirstSwitchesTheOtherOff) {
    ZebButtonImage* c = item("c");
    ZebButtonImage* d = item("d");
    // The second pair sits 200 higher, covering y 245..355 against 45..155 for the first pair, so
    // the two menus never compete for the same touch.
    c->setPosition(Vec2{60, 300});
    d->setPosition(Vec2{200, 300});
    ZebButton* other = GetParam().add(holder, c, d);
    ASSERT_NE(other, nullptr);
    // Each menu's first item switches the other menu off, so whichever fires first must silence
    // its rival. These callbacks replace the ones set by item() and capture locals by reference,
    // so they may run only within this test.
    a->setCallback([&](engine::Ref*) { fired += "a"; other->applyEnabled(false); });
    c->setCallback([&](engine::Ref*) { fired += "c"; menu->applyEnabled(false); });
    const Vec2 onC{60, 300};
    // Firing leaves one menu disabled, so both are enabled again before the next pair of touches.
    auto reset = [&] {
        fired.clear();
        menu->applyEnabled(true);
        other->applyEnabled(true);
    };

    // One after the other, either way round: only the first fires.
    Touch* first = down(1, kOnA);
    Touch* second = down(2, onC);
    EXPECT_EQ(fired, "a");
    up(first);
    up(second);
    reset();
    first = down(3, onC);
    second = down(4, kOnA);
    EXPECT_EQ(fired, "c");
    up(first);
    up(second);

    // Both in one event, either way round: the touch offered first fires, the other does not.
    auto* t1 = new Touch(5, engine::Director::instance().convertToUI(kOnA));
    auto* t2 = new Touch(6, engine::Director::instance().convertToUI(onC));
    auto& dispatcher = engine::Director::instance().touchDispatcher();
    // The vector's order is the order in which the touches are offered. With t1 first, a fires and
    // disables the other menu before t2 is looked at, giving "a"; reversed, c fires first and the
    // result is "c".
    for (const auto& [event, expected] : {std::pair{std::vector<Touch*>{t1, t2}, "a"},
                                          std::pair{std::vector<Touch*>{t2, t1}, "c"}}) {
        reset();
        dispatcher.dispatch(engine::TouchPhase::Began, event);
        dispatcher.dispatch(engine::TouchPhase::Ended, event);
        EXPECT_EQ(fired, expected);
        EXPECT_EQ(menu->state(), MenuState::Waiting);
        EXPECT_EQ(other->state(), MenuState::Waiting);
    }
    // Balances the two new calls above; the same touches served both rounds.
    t1->release();
    t2->release();
}

// The kind's name becomes the last part of the test name. GoogleTest accepts only unique names
// made of letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Kinds, TouchDownMenu, ::testing::ValuesIn(kTouchDownKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Creation forms --------------------------------------------------------------------------------

template <class M>
M* fromList(MenuItem* first, ...) {
    va_list args;
    va_start(args, first);
    M* menu = M::createWithItems(first, args);
    // Needed in the same function as va_start. After the callee has read the list, nothing else
    // may be done with it.
    va_end(args);
    return menu;
}

template <class M>
void expectCreationForms(MenuItem* x, MenuItem* y, MenuItem* z) {
    // The ASSERT macros leave a function with a plain return, so this helper has to return void. A
    // failure ends the checks for this class only, and the caller goes on to the next.
    M* listed = M::create(x, y, NULL);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->childrenCount(), 2u);
    EXPECT_EQ(listed->position(), (Vec2{160, 240}));
    M* empty = M::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->childrenCount(), 0u);
    M* fromArray = M::createWithArray(ZebArray::setObjects(z, NULL));
    ASSERT_NE(fromArray, nullptr);
    EXPECT_EQ(fromArray->childrenCount(), 1u);
    EXPECT_EQ(z->parent(), fromArray);
    // New items are made here, since x, y and z already belong to the menus created above.
    M* fromVaList = fromList<M>(ZebButtonImage::imageAdd("menu.png", "menu.png"),
                                ZebButtonImage::imageAdd("menu.png", "menu.png"),
                                ZebButtonImage::imageAdd("menu.png", "menu.png"), NULL);
    ASSERT_NE(fromVaList, nullptr);
    EXPECT_EQ(fromVaList->childrenCount(), 3u);
}

using MenuCreation = MenuFixture;

TEST_F(MenuCreation, EveryClassHasEveryCreateForm) {
    // type_identity carries the class as a value, so the generic lambda can recover M without
    // building a menu. Every call makes its own three items, as an item can have only one parent.
    auto three = [this](auto tag) {
        using M = typename decltype(tag)::type;
        expectCreationForms<M>(item("x"), item("y"), item("z"));
    };
    three(std::type_identity<ZebBeganMenu2>{});
    three(std::type_identity<ZebBeganMenu>{});
    three(std::type_identity<ZebMoveMenu>{});
    three(std::type_identity<ZebMenuPanel>{});
    three(std::type_identity<ZebScrollingMenu>{});
}

TEST_F(MenuCreation, BtnAddPlacesEveryItem) {
    ZebBeganMenu2* began2 = ZebBeganMenu2::btnAdd(holder, 30, 40, item("1"), item("2"), NULL);
    ZebBeganMenu* began = ZebBeganMenu::btnAdd(holder, 30, 40, item("1"), item("2"), item("3"), NULL);
    ZebMenuPanel* panel = ZebMenuPanel::btnAdd(holder, 30, 40, item("1"), NULL);
    // The item ahead of the parent counts as well, so this menu ends up with two children.
    ZebMoveMenu* moving = ZebMoveMenu::btnAdd(item("1"), holder, 30, 40, item("2"), NULL);
    // Held as their common base class, so that one loop can check all four, each with its expected
    // number of items.
    const std::vector<std::pair<ZebButton*, size_t>> made{{began2, 2}, {began, 3}, {panel, 1}, {moving, 2}};
    for (auto [menu, count] : made) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->parent(), holder);
        EXPECT_EQ(menu->zOrder(), 0);
        EXPECT_EQ(menu->position(), (Vec2{30, 40}));
        EXPECT_EQ(menu->childrenCount(), count);
    }
}

// The shared panel ------------------------------------------------------------------------------

using MenuPanelTest = MenuFixture;

TEST_F(MenuPanelTest, FiresOnReleaseAndSharesTheTouch) {
    ZebMenuPanel* panel = ZebMenuPanel::btnAdd(holder, 0, 0, a, b, NULL);
    ASSERT_NE(panel, nullptr);
    addProbes();
    Touch* t = down(1, kOnA);
    // Unlike the touch-down menus, no "a" stands between the probes: the press only highlights.
    // That "after" is there shows the panel lets the touch through.
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(fired, "");
    EXPECT_TRUE(a->isSelected());
    move(t, kOnB);
    up(t);
    // The item under the finger at release fires, not the one first pressed: down on a, slide to
    // b, lift gives "b". The second touch ends off both items and adds nothing.
    EXPECT_EQ(fired, "b");

    Touch* away = down(2, kOnA);
    move(away, kOff);
    up(away);
    EXPECT_EQ(fired, "b");
    EXPECT_EQ(backdrop->seen,
              (std::vector<std::string>{"began 1", "moved 1", "ended 1", "began 2", "moved 2", "ended 2"}));
}

// The scrolling menu ----------------------------------------------------------------------------

struct SwipeCase {
    const char* name;
    std::vector<float> moves;  // x of each move (y stays), from the start at x = 60
    // Where the finger lifts. It is set on the touch without a move event, so it can differ from
    // the last move the menu was told about.
    float endX;
    bool fires;
};
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class ScrollingMenuSwipe : public MenuFixture, public ::testing::WithParamInterface<SwipeCase> {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        menu = ZebScrollingMenu::create(a, b, NULL);
        ASSERT_NE(menu, nullptr);
        // A menu made by create starts at (160, 240). It is moved to the origin so that its items
        // lie under kOnA and kOnB.
        menu->setPosition(0, 0);
        holder->addChild(menu);
    }
    ZebScrollingMenu* menu = nullptr;
};

// Presses a at x = 60, plays the moves, then lifts at endX. Firing depends on how far the last
// reported move lies from the start, not on where the finger has been or where it lifts.
TEST_P(ScrollingMenuSwipe, FiresOnReleaseUnlessTheFingerSlidSideways) {
    const SwipeCase& c = GetParam();
    Touch* t = down(1, kOnA);
    EXPECT_EQ(fired, "");  // never on touch-down
    EXPECT_TRUE(a->isSelected());
    for (float x : c.moves) move(t, Vec2{x, kOnA.y});
    // Changes the position without sending a move, so the menu first meets endX in its release
    // handler.
    t->moveTo(engine::Director::instance().convertToUI(Vec2{c.endX, kOnA.y}));
    up(t);
    EXPECT_EQ(fired, c.fires ? "a" : "");
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_TRUE(backdrop->seen.empty());  // a claimed touch is swallowed
}

// The limit is 15 to either side of 60: 74 and 46 are 14 away and fire, 75 and 45 are 15 away and
// do not. Going out to 90 and back to 60 counts as 0 and fires. A last move at 65 counts as 5, so
// it fires even though the finger lifts at 20, which is still on a.
INSTANTIATE_TEST_SUITE_P(
    Swipes, ScrollingMenuSwipe,
    ::testing::Values(SwipeCase{"Tap", {}, 60, true},
                      SwipeCase{"TapLiftingElsewhereOnTheItem", {}, 100, true},
                      SwipeCase{"RightUnderFifteen", {74}, 74, true},
                      SwipeCase{"RightFifteen", {75}, 75, false},
                      SwipeCase{"RightFar", {70, 90, 110}, 110, false},
                      SwipeCase{"LeftUnderFifteen", {46}, 46, true},
                      SwipeCase{"LeftFifteen", {45}, 45, false},
                      SwipeCase{"OutAndBackToTheStart", {90, 60}, 60, true},
                      SwipeCase{"RightThenLiftFarLeft", {65}, 20, true},
                      SwipeCase{"OntoTheOtherItem", {200}, 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

using ScrollingMenuTest = MenuFixture;

TEST_F(ScrollingMenuTest, RefusalsAndTheMenuRegistration) {
    ZebScrollingMenu* menu = ZebScrollingMenu::createWithArray(ZebArray::setObjects(a, b, NULL));
    ASSERT_NE(menu, nullptr);
    menu->setPosition(0, 0);
    holder->addChild(menu);

    // Off the items the touch goes on to the scene.
    Touch* off = down(1, kOff);
    up(off);
    EXPECT_EQ(backdrop->seen, (std::vector<std::string>{"began 1", "ended 1"}));

    Touch* first = down(2, kOnA);
    // A press on b while a is held is not taken: b stays dark, and only the release of the first
    // finger fires.
    Touch* second = down(3, kOnB);
    EXPECT_FALSE(b->isSelected());
    up(second);
    up(first);
    EXPECT_EQ(fired, "a");

    menu->setEnabled(false);
    Touch* disabled = down(4, kOnA);
    up(disabled);
    // Enabled again before the parent is hidden, so the next refusal can come only from the hidden
    // parent. fired stays "a" through both.
    menu->setEnabled(true);
    holder->setVisible(false);
    Touch* hidden = down(5, kOnA);
    up(hidden);
    EXPECT_EQ(fired, "a");

    holder->setVisible(true);
    Touch* upAndDown = down(7, kOnA);
    // y = 140 lies within a's range of 45..155.
    move(upAndDown, Vec2{kOnA.x, 140});  // still on a, no sideways slide: a tap
    up(upAndDown);
    EXPECT_EQ(fired, "aa");
    Touch* slidOff = down(8, kOnA);
    // x has not changed, so the sideways rule does not apply here; nothing fires because y = 300
    // is above both items.
    move(slidOff, Vec2{kOnA.x, 300});  // off every item: nothing to fire
    up(slidOff);
    EXPECT_EQ(fired, "aa");

    Touch* cancelled = down(6, kOnB);
    cancel(cancelled);
    EXPECT_EQ(fired, "aa");
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);

    // Starts off the items, so the menu refuses it and keeps waiting. Sliding onto b afterwards
    // does not turn it into a press, and the handlers called directly must not highlight or fire b
    // either.
    Touch* stray = down(9, kOff);
    move(stray, kOnB);
    menu->touchMoved(stray);  // not the menu's press: asserts, highlights nothing
    EXPECT_FALSE(b->isSelected());
    menu->touchEnded(stray);
    up(stray);
    EXPECT_EQ(fired, "aa");
    EXPECT_TRUE(logContains("[ZebScrollingMenu touchMoved] -- invalid state"));
    EXPECT_TRUE(logContains("[ZebScrollingMenu touchEnded] -- invalid state"));
    EXPECT_EQ(menu->state(), MenuState::Waiting);
}

// The menus that fire on release ------------------------------------------------------------------

struct ReleaseKind {
    const char* name;
    std::function<ZebButton*(engine::Node*, MenuItem*, MenuItem*)> add;  // placed at (0, 0)
};
void PrintTo(const ReleaseKind& k, std::ostream* os) { *os << k.name; }

class ReleaseMenu : public MenuFixture, public ::testing::WithParamInterface<ReleaseKind> {};

// Switched off or hidden while a finger is on an item, the menu lets that finger go unfired.
TEST_P(ReleaseMenu, AMenuSwitchedOffOrHiddenMidPressFiresNothing) {
    // Any kind is handled through the engine's base class, whose setEnabled and setVisible are
    // what the table below switches.
    engine::Menu* menu = GetParam().add(holder, a, b);
    ASSERT_NE(menu, nullptr);
    // Passing true makes the menu quiet and false restores it, which is why each entry hands the
    // opposite value to its setter.
    const std::pair<const char*, std::function<void(bool)>> quieting[] = {
        {"disabled", [&](bool on) { menu->setEnabled(!on); }},
        {"hidden", [&](bool on) { menu->setVisible(!on); }},
        {"parent hidden", [&](bool on) { holder->setVisible(!on); }},
    };
    for (const auto& [what, quiet] : quieting) {
        SCOPED_TRACE(what);
        Touch* t = down(1, kOnA);
        ASSERT_EQ(menu->state(), MenuState::Tracking);
        // The change comes between press and release, while the menu is tracking. The release must
        // then fire nothing, yet still bring the menu back to waiting.
        quiet(true);
        up(t);
        EXPECT_EQ(fired, "");
        EXPECT_EQ(menu->state(), MenuState::Waiting);
        quiet(false);
        // A complete tap on the restored menu fires a, which shows that the dropped press left
        // nothing behind to block the next one.
        up(down(2, kOnA));
        EXPECT_EQ(fired, "a");
        fired.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReleaseMenu,
    ::testing::Values(
        ReleaseKind{"ZebMenuPanel", [](engine::Node* p, MenuItem* x, MenuItem* y) -> ZebButton* {
                        return ZebMenuPanel::btnAdd(p, 0, 0, x, y, NULL); }},
        ReleaseKind{"ZebButton", [](engine::Node* p, MenuItem* x, MenuItem* y) -> ZebButton* {
                        // This form of btnAdd takes a single item, so the second is added as a
                        // child afterwards. If creation fails, the null pointer is passed on for
                        // the test's own ASSERT to report.
                        ZebButton* menu = ZebButton::btnAdd(x, p, 0.0f, 0.0f);
                        if (menu) menu->addChild(y);
                        return menu; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollingMenuTest, SwitchedOffOrHiddenMidPressItFiresNothing) {
    ZebScrollingMenu* menu = ZebScrollingMenu::create(a, b, NULL);
    ASSERT_NE(menu, nullptr);
    menu->setPosition(0, 0);
    holder->addChild(menu);
    Touch* t = down(1, kOnA);
    menu->setEnabled(false);
    up(t);
    // Restored before the second press, so that the hidden parent alone accounts for the next
    // silent release. The last tap then fires exactly once, giving "a".
    menu->setEnabled(true);
    t = down(2, kOnA);
    holder->setVisible(false);
    up(t);
    EXPECT_EQ(fired, "");
    holder->setVisible(true);
    up(down(3, kOnA));
    EXPECT_EQ(fired, "a");
}

}  // namespace
