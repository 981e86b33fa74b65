// Menus and items: selection under the finger, firing on release, refusals, swallowing,
// layout, and the picture states of sprite items.

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/base/Value.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/View.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"

namespace {

using engine::Director;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::MenuState;
using engine::Node;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

/// A standard layer behind the menu: what it sees is what the menu let through.
class Backdrop : public engine::Layer {
public:
    static Backdrop* create() { return engine::createAutoreleased<Backdrop>(); }
    bool init() override {
        // When the base fails to initialise, touch is left off and the failure is passed on.
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    std::vector<int> began;
    void touchesBegan(const std::set<Touch*>& touches) override {
        // Ids are kept in the order of arrival across calls; the tests here send one touch per
        // call, so the set's own order does not matter.
        for (Touch* t : touches) began.push_back(t->id());
    }
};

/// The menu sits at the window centre (160, 240); item a covers x 140..180, item b 240..280,
/// both y 220..260.
class MenuTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        // The backdrop goes in before the menu and so lies behind it, which is what lets it show
        // whether a touch was swallowed.
        backdrop = Backdrop::create();
        scene->addChild(backdrop);
        a = item("a");
        b = item("b");
        // Item positions are relative to the menu, so b is centred at x 160 + 100 = 260 and its 40
        // point width covers 240 to 280.
        b->setPosition(100, 0);
        menu = Menu::createWithItems({a, b});
        scene->addChild(menu);
        Director::instance().runWithScene(scene);
        frames(1);
        // Touch tests mean nothing on a menu that is not running; a fatal failure here makes the
        // framework skip the test body.
        ASSERT_TRUE(menu->isRunning());
    }
    void TearDown() override {
        // Gives up the reference each touch has had since down() created it, before the engine
        // itself is torn down.
        for (Touch* t : touches_) t->release();
        touches_.clear();
        EngineTest::TearDown();
    }

    MenuItem* item(const std::string& name) {
        // The name is captured by value, so each item appends its own letter. The string is not
        // cleared between taps, so "ab" means a fired first and then b.
        MenuItem* it = MenuItem::create([this, name](engine::Ref*) { fired += name; });
        it->setContentSize(engine::Size{40, 40});
        return it;
    }
    Touch* down(int id, Vec2 gl) {
        // Tests name points in the menu's coordinates, while a touch stores UI coordinates, hence
        // the conversion here and in move().
        touches_.push_back(new Touch(id, Director::instance().convertToUI(gl)));
        dispatch(TouchPhase::Began, touches_.back());
        return touches_.back();
    }
    void move(Touch* t, Vec2 gl) {
        t->moveTo(Director::instance().convertToUI(gl));
        dispatch(TouchPhase::Moved, t);
    }
    void up(Touch* t) { dispatch(TouchPhase::Ended, t); }
    static void dispatch(TouchPhase phase, Touch* t) {
        Director::instance().touchDispatcher().dispatch(phase, {t});
    }

public:  // the refusal table arranges these from outside
    engine::Scene* scene = nullptr;
    Backdrop* backdrop = nullptr;
    Menu* menu = nullptr;
    MenuItem* a = nullptr;
    MenuItem* b = nullptr;
    std::string fired;

private:
    std::vector<Touch*> touches_;
};

// The first two are the centres of the items; the third lies left of and below both, inside the
// window but on no item.
const Vec2 kOnA{160, 240}, kOnB{260, 240}, kOff{20, 20};

TEST_F(MenuTest, DefaultsAndRegistration) {
    EXPECT_STREQ(menu->kind(), "Menu");
    EXPECT_EQ(menu->position(), (Vec2{160, 240}));
    // The menu's size is the whole window, and its position half of it, so items at (0, 0) appear
    // in the middle of the screen.
    EXPECT_EQ(menu->contentSize(), (engine::Size{320, 480}));
    EXPECT_EQ(a->position(), (Vec2{0, 0}));
    EXPECT_EQ(a->anchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(menu->isTouchEnabled());
    // The cast picks the base through which the dispatcher knows a targeted handler.
    EXPECT_TRUE(Director::instance().touchDispatcher().isRegistered(
        static_cast<engine::TargetedTouchDelegate*>(menu)));
    // The rectangle is in the menu's space: position (0, 0) less half of the 40 x 40 size gives
    // the corner (-20, -20).
    EXPECT_EQ(a->rect(), (engine::Rect{-20, -20, 40, 40}));
}

// One finger's whole gesture. The path needs at least one point, since its front is where the
// finger lands; empty strings mean that no item fired or was shown pressed.
struct PressCase {
    const char* title;
    std::vector<Vec2> path;  // where the finger lands, then each move
    std::string fired;       // items fired on release
    std::string selectedAtEnd;  // item shown pressed just before release
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.title; }

class MenuPress : public MenuTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(MenuPress, FiresOnReleaseOnlyOverAnItem) {
    const PressCase& c = GetParam();
    Touch* t = down(1, c.path.front());
    for (size_t i = 1; i < c.path.size(); ++i) move(t, c.path[i]);
    EXPECT_EQ(fired, "") << "nothing fires before the finger lifts";
    const std::string shown = a->isSelected() ? "a" : b->isSelected() ? "b" : "";
    // Checked before the finger lifts, because the release clears the selection whether or not an
    // item fires.
    EXPECT_EQ(shown, c.selectedAtEnd);
    up(t);
    EXPECT_EQ(fired, c.fired);
    EXPECT_FALSE(a->isSelected() || b->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);
}

// In SlidOffAndBack the finger returns to (175, 255), another spot within a's 140..180 by
// 220..260. EdgeOfItemCounts presses the exact corner (180, 260), so the bounds are inclusive.
// LandedBesideThenSlidOn fires nothing because the menu did not claim the touch at its begin, and
// later moves cannot make up for that.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuPress,
    ::testing::Values(PressCase{"Tap", {kOnA}, "a", "a"},
                      PressCase{"ReleasedElsewhere", {kOnA, kOff}, "", ""},
                      PressCase{"SlidOffAndBack", {kOnA, kOff, Vec2{175, 255}}, "a", "a"},
                      PressCase{"SlidToAnotherItem", {kOnA, kOnB}, "b", "b"},
                      PressCase{"LandedBesideThenSlidOn", {kOff, kOnA}, "", ""},
                      PressCase{"EdgeOfItemCounts", {Vec2{180, 260}}, "a", "a"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(MenuTest, ClaimedTouchIsSwallowedOthersReachTheLayerBehind) {
    // Finger 1 is claimed by item a and stops there; finger 2 hits no item, so its id is the one
    // entry the backdrop records.
    up(down(1, kOnA));
    up(down(2, kOff));
    EXPECT_EQ(fired, "a");
    EXPECT_EQ(backdrop->began, std::vector<int>{2});
}

struct RefusalCase {
    const char* title;
    // Puts the fixture into a state in which the menu must refuse a touch on item a; it runs after
    // SetUp, with the menu already running.
    std::function<void(MenuTest&)> arrange;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.title; }

class MenuRefusal : public MenuTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MenuRefusal, TouchPassesThroughAndNothingFires) {
    GetParam().arrange(*this);
    Touch* t = down(1, kOnA);
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_FALSE(a->isSelected());
    // Moving and lifting over the item checks that a touch refused at its begin is not picked up
    // later in the same gesture.
    move(t, kOnA);
    up(t);
    EXPECT_EQ(fired, "");
    EXPECT_EQ(backdrop->began, std::vector<int>{1}) << "a refused touch is not swallowed";
}

// The rows switch off one thing each: the menu, an ancestor, the item or the touch registration. A
// scale of 0 squeezes the item to no area, and one axis is enough for that.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuRefusal,
    ::testing::Values(
        RefusalCase{"MenuDisabled", [](MenuTest& t) { t.menu->setEnabled(false); }},
        RefusalCase{"MenuInvisible", [](MenuTest& t) { t.menu->setVisible(false); }},
        RefusalCase{"AncestorInvisible",
                    [](MenuTest& t) {
                        Node* holder = Node::create();
                        // Removal drops the parent's reference, so this one keeps the menu alive
                        // until the holder has taken it over.
                        t.menu->retain();
                        t.menu->removeFromParentAndCleanup(false);
                        holder->addChild(t.menu);
                        t.menu->release();
                        t.scene->addChild(holder);
                        // Just the holder is hidden and the menu's own flag stays true, so the
                        // refusal has to come from looking up through the ancestors.
                        holder->setVisible(false);
                    }},
        RefusalCase{"ItemDisabled", [](MenuTest& t) { t.a->setEnabled(false); }},
        RefusalCase{"ItemInvisible", [](MenuTest& t) { t.a->setVisible(false); }},
        RefusalCase{"MenuScaledToZero", [](MenuTest& t) { t.menu->setScale(0); }},
        RefusalCase{"ItemScaledToZeroOnOneAxis", [](MenuTest& t) { t.a->setScaleY(0); }},
        RefusalCase{"MenuTouchSwitchedOff", [](MenuTest& t) { t.menu->setTouchEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(MenuTest, SecondFingerIsRefusedWhileOneIsTracked) {
    Touch* first = down(1, kOnA);
    // The finger is right on item b, so it is the tracking of the first finger that refuses it,
    // and the touch goes on to the backdrop.
    Touch* second = down(2, kOnB);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(backdrop->began, std::vector<int>{2});
    // Lifting the refused finger must not end the press of the first one, which still fires a
    // below.
    up(second);
    EXPECT_EQ(fired, "");
    up(first);
    EXPECT_EQ(fired, "a");
    up(down(3, kOnB));  // tracking is over: the menu takes touches again
    EXPECT_EQ(fired, "ab");
}

TEST_F(MenuTest, SwitchingTouchOffMidPressDropsThePress) {
    Touch* t = down(1, kOnA);
    menu->setTouchEnabled(false);
    // The press is dropped as soon as touch is switched off, not when the finger lifts.
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_FALSE(a->isSelected());
    up(t);
    menu->setTouchEnabled(true);
    up(down(2, kOnA));
    // A single "a" comes from the second tap; "aa" would mean the abandoned press had fired too.
    EXPECT_EQ(fired, "a");
}

// A menu switched off or hidden while a finger is on one of its items lets that finger go
// without firing (the first button's action may have switched off the others).
struct QuietCase {
    const char* title;
    std::function<void(MenuTest&)> arrange;  // runs while the finger is down on item a
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.title; }

class MenuGoesQuietMidPress : public MenuTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(MenuGoesQuietMidPress, TheReleaseFiresNothing) {
    Touch* t = down(1, kOnA);
    // The case makes sense just if the press was taken; otherwise a silent release would prove
    // nothing.
    ASSERT_EQ(menu->state(), MenuState::Tracking);
    GetParam().arrange(*this);
    up(t);
    EXPECT_EQ(fired, "");
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    // Back on and visible, the next tap fires as usual.
    menu->setEnabled(true);
    menu->setVisible(true);
    // The SceneHidden case hides the scene rather than the menu, so visibility is restored all the
    // way up; for the other cases this changes nothing.
    for (Node* n = menu->parent(); n; n = n->parent()) n->setVisible(true);
    up(down(2, kOnA));
    EXPECT_EQ(fired, "a");
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuGoesQuietMidPress,
    ::testing::Values(QuietCase{"Disabled", [](MenuTest& t) { t.menu->setEnabled(false); }},
                      QuietCase{"Hidden", [](MenuTest& t) { t.menu->setVisible(false); }},
                      QuietCase{"SceneHidden", [](MenuTest& t) { t.scene->setVisible(false); }}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(MenuTest, TwoFingersOnTwoMenusFireOnlyTheFirstWhenItSwitchesTheOtherOff) {
    // Item b in a menu of its own; a's action switches that menu off, as a phase choice does.
    b->retain();
    // The extra reference carries b from its old menu to the new one. Its position (100, 0) goes
    // with it, and the new menu also sits at the window centre, so kOnB still hits it.
    b->removeFromParentAndCleanup(false);
    Menu* other = Menu::createWithItem(b);
    b->release();
    scene->addChild(other);
    // Replaces the callback that the fixture gave the item, so this one has to append the letter
    // itself.
    a->setCallback([&](engine::Ref*) {
        fired += "a";
        other->setEnabled(false);
    });
    Touch* onA = down(1, kOnA);
    // A menu tracks one finger at a time, so two presses at once need two menus, each tracking its
    // own.
    Touch* onB = down(2, kOnB);
    ASSERT_EQ(other->state(), MenuState::Tracking);
    up(onA);
    // By now a's action has disabled the other menu while its press was held; had b fired all the
    // same, the string would be "ab".
    up(onB);
    EXPECT_EQ(fired, "a");
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(other->state(), MenuState::Waiting);
}

TEST_F(MenuTest, CancelUnselectsWithoutFiring) {
    Touch* t = down(1, kOnA);
    // Cancel ends the press as a release does, with the item unselected and the menu waiting, but
    // without the action, even though the finger is still over the item.
    dispatch(TouchPhase::Cancelled, t);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_EQ(fired, "");
}

TEST_F(MenuTest, ItemActionMayTearDownItsOwnMenu) {
    a->setCallback([this](engine::Ref* sender) {
        EXPECT_EQ(sender, a);
        menu->removeFromParentAndCleanup(true);  // frees the menu and the item once the action ends
        // Runs after the removal and goes through the captured this, so the item and the callback
        // it stores have to outlive the call.
        fired += "gone";
    });
    up(down(1, kOnA));
    EXPECT_EQ(fired, "gone");
    // The menu was the one targeted handler here, so the count drops to zero when it leaves the
    // tree.
    EXPECT_EQ(Director::instance().touchDispatcher().targetedCount(), 0u);
    up(down(2, kOnA));  // no menu any more: the backdrop gets it
    EXPECT_EQ(backdrop->began, std::vector<int>{2});
}

TEST_F(MenuTest, RemovingTheSelectedItemMidPressIsSafe) {
    Touch* t = down(1, kOnA);
    // The fixture holds no reference of its own to a, so the pointer is not used after this line.
    a->removeFromParentAndCleanup(true);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    // Losing the selected item does not end the press: the menu goes on tracking, so sliding to b
    // selects it and the release fires it.
    move(t, kOnB);
    up(t);
    EXPECT_EQ(fired, "b");
}

TEST_F(MenuTest, LeavingTheSceneMidPressLeavesTheMenuWaiting) {
    // This finger is not lifted at all; leaving the scene has to end the tracking, or the menu
    // would refuse finger 2 below.
    down(1, kOnA);
    // Keeps the menu alive between its removal and its return to the scene.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    EXPECT_EQ(menu->state(), MenuState::Waiting);
    EXPECT_FALSE(a->isSelected());
    scene->addChild(menu);
    menu->release();
    up(down(2, kOnA));
    EXPECT_EQ(fired, "a");
}

TEST_F(MenuTest, TapThroughAViewAtTwiceTheDesignResolution) {
    // 640 x 960 pixels, origin top left: item a (x 140..180, y 220..260 in points) spans pixels
    // x 280..360 and y 440..520.
    engine::View view(engine::Size{640, 960});
    // 640 / 320 and 960 / 480 are both 2, so the picture fits exactly and the policy has nothing
    // to crop.
    view.setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
    Director::instance().setOpenGLView(&view);
    const int id[] = {7};
    // Pixel (350, 450) is point (175, 225) from the top left, inside a. Pixel (20, 20) is point
    // (10, 10), far from both items.
    const float onA[][2] = {{350, 450}}, off[][2] = {{20, 20}};
    // The view takes separate arrays of ids, x and y; with a count of 1, the addresses of single
    // elements will do.
    view.handleTouchesBegin(1, id, &onA[0][0], &onA[0][1]);
    frames(1);
    EXPECT_TRUE(a->isSelected());
    view.handleTouchesEnd(1, id, &onA[0][0], &onA[0][1]);
    frames(1);
    EXPECT_EQ(fired, "a");
    view.handleTouchesBegin(1, id, &off[0][0], &off[0][1]);
    // Begin and end come with no frame between them; the backdrop still has to see the begin.
    view.handleTouchesEnd(1, id, &off[0][0], &off[0][1]);
    frames(1);
    EXPECT_EQ(fired, "a");
    // One entry for two taps with the same id: the first was swallowed by the menu and the second
    // passed through.
    EXPECT_EQ(backdrop->began, std::vector<int>{7});
    // The view is a local of this test, so the director must let go of it before it is destroyed.
    Director::instance().setOpenGLView(nullptr);
}

// --- construction and layout (no scene needed) --------------------------------------------------

class MenuBuildTest : public enginetest::EngineTest {};

TEST_F(MenuBuildTest, CreationFormsSkipWhatIsNotAnItem) {
    MenuItem* i1 = MenuItem::create();
    MenuItem* i2 = MenuItem::create();
    EXPECT_EQ(Menu::create()->childrenCount(), 0u);
    EXPECT_EQ(Menu::createWithItem(i1)->childrenCount(), 1u);
    // The null between the items is skipped and does not end the list, so both items are added.
    EXPECT_EQ(Menu::createWithItems({MenuItem::create(), nullptr, MenuItem::create()})->childrenCount(), 2u);

    engine::Array* array = engine::Array::create();
    array->addObject(i2);
    array->addObject(engine::String::create("not an item"));
    Menu* fromArray = Menu::createWithArray(array);
    ASSERT_EQ(fromArray->childrenCount(), 1u);
    EXPECT_EQ(fromArray->children()[0], i2);
    // An object of another type is left out with a message in the log; a null array, below, simply
    // gives an empty menu.
    EXPECT_TRUE(logContains("not a menu item"));
    EXPECT_EQ(Menu::createWithArray(nullptr)->childrenCount(), 0u);
}

// Sizes, scales and expected positions run in parallel, one entry for each item in the order it is
// added.
struct AlignCase {
    const char* title;
    bool horizontal;
    float padding;                // negative: the default (5)
    std::vector<engine::Size> sizes;
    std::vector<float> scales;
    std::vector<float> expected;  // x (horizontal) or y (vertical) of each item
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.title; }

class MenuAlign : public enginetest::EngineTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(MenuAlign, CentresItemsOnTheMenuOrigin) {
    const AlignCase& c = GetParam();
    Menu* menu = Menu::create();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        MenuItem* it = MenuItem::create();
        it->setContentSize(c.sizes[i]);
        it->setScale(c.scales[i]);
        // Starting off zero shows that alignment writes both coordinates: along the row or column
        // the computed place, across it 0.
        it->setPosition(7, 7);  // overwritten on both axes
        menu->addChild(it);
    }
    // A negative padding stands for the calls without an argument, so that the default is tested
    // too; 0 is a real padding and is passed on.
    if (c.horizontal) c.padding < 0 ? menu->alignItemsHorizontally() : menu->alignItemsHorizontallyWithPadding(c.padding);
    else c.padding < 0 ? menu->alignItemsVertically() : menu->alignItemsVerticallyWithPadding(c.padding);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        const Vec2 p = menu->children()[i]->position();
        EXPECT_FLOAT_EQ(c.horizontal ? p.x : p.y, c.expected[i]) << "item " << i;
        EXPECT_FLOAT_EQ(c.horizontal ? p.y : p.x, 0) << "item " << i;
    }
}

// Items are laid out from one end of a total centred on 0. Three widths of 40 with two gaps of 5
// make 130, so the row starts at -65 and the centres are -45, 0 and 45. With scales 1 and 0.5 the
// widths are 40 and 20: start -30, centres -10 and 20. The column of 20, 30 and 40 with gaps of 10
// makes 110, so it starts at the top, 55, and goes down through 45, 10 and -35.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuAlign,
    ::testing::Values(
        AlignCase{"ThreeFortyWideRow", true, -1, {{40, 10}, {40, 10}, {40, 10}}, {1, 1, 1}, {-45, 0, 45}},
        AlignCase{"RowUsesScaledWidths", true, 0, {{40, 10}, {40, 10}}, {1, 0.5f}, {-10, 20}},
        AlignCase{"ColumnFromTheTop", false, 10, {{5, 20}, {5, 30}, {5, 40}}, {1, 1, 1}, {45, 10, -35}},
        AlignCase{"ColumnDefaultPadding", false, -1, {{5, 40}, {5, 40}}, {1, 1}, {22.5f, -22.5f}},
        AlignCase{"SingleItemCentred", true, 5, {{60, 10}}, {2}, {0}}),
    [](const auto& info) { return std::string(info.param.title); });

// --- items ------------------------------------------------------------------------------------

/// Receives item actions through a target method.
class Receiver : public engine::Ref {
public:
    Receiver() = default;
    // Bare pointers, good for comparing identity and count; the receiver does not keep the senders
    // alive.
    std::vector<engine::Ref*> senders;
    void onItem(engine::Ref* sender) { senders.push_back(sender); }
};

/// A picture node with a name, standing in for a sprite.
class Picture : public Node {
public:
    static Picture* create(const std::string& name, engine::Size size) {
        Picture* p = engine::createAutoreleased<Picture>();
        p->name_ = name;
        p->setContentSize(size);
        return p;
    }
    // Lets a test tell by name which picture an item is showing, without loading a file.
    std::string pictureName() const override { return name_; }

private:
    std::string name_;
};

class MenuItemTest : public enginetest::EngineTest {};

TEST_F(MenuItemTest, ActivationCallsTheTargetWithTheItemOnlyWhenEnabled) {
    // Made with new, so the test owns a reference and gives it back at the end, after the last
    // read of senders.
    auto* receiver = new Receiver;
    MenuItem* it = MenuItem::create(receiver, engine::objectSelector(&Receiver::onItem));
    EXPECT_STREQ(it->kind(), "MenuItem");
    it->activate();
    it->setEnabled(false);
    it->activate();
    // Two activations but one entry: the second came while the item was disabled.
    EXPECT_EQ(receiver->senders, std::vector<engine::Ref*>{it});
    it->setEnabled(true);
    int calls = 0;
    it->setCallback([&](engine::Ref*) { ++calls; });  // replaces the target
    it->activate();
    EXPECT_EQ(calls, 1);
    // Still 1, so the callback took the target's place and was not added beside it.
    EXPECT_EQ(receiver->senders.size(), 1u);
    receiver->release();
}

TEST_F(MenuItemTest, SpriteItemShowsOnePictureForItsState) {
    Picture* normal = Picture::create("n.png", {50, 30});
    Picture* pressed = Picture::create("s.png", {52, 32});
    Picture* greyed = Picture::create("d.png", {50, 30});
    MenuItemSprite* it = MenuItemSprite::create(normal, pressed, greyed);
    EXPECT_STREQ(it->kind(), "MenuItemSprite");
    // The item takes its size from the normal picture; the pressed one is 52 x 32 and does not
    // count.
    EXPECT_EQ(it->contentSize(), (engine::Size{50, 30}));
    EXPECT_EQ(it->pictureName(), "n.png");
    // With the anchor at its corner, a picture lies over the item from the item's own origin.
    EXPECT_EQ(normal->anchorPoint(), (Vec2{0, 0}));

    // Joins the names of all visible pictures, so two showing at once would give a longer string
    // such as "n.pngs.png" and fail the comparison.
    auto shown = [&] {
        std::string s;
        for (Node* p : {static_cast<Node*>(normal), static_cast<Node*>(pressed), static_cast<Node*>(greyed)})
            if (p->isVisible()) s += p->pictureName();
        return s;
    };
    EXPECT_EQ(shown(), "n.png");
    it->selected();
    EXPECT_EQ(shown(), "s.png");
    it->unselected();
    it->setEnabled(false);
    EXPECT_EQ(shown(), "d.png");
    it->setEnabled(true);
    EXPECT_EQ(shown(), "n.png");

    it->setColor(engine::Color3B{10, 20, 30});
    it->setOpacity(77);
    // The loop covers hidden pictures too, so colour and opacity are already right when a change
    // of state brings another one up.
    for (Node* p : it->children()) {
        EXPECT_EQ(p->color(), (engine::Color3B{10, 20, 30}));
        EXPECT_EQ(p->opacity(), 77);
    }
}

TEST_F(MenuItemTest, ReplacingPicturesUpdatesSizeAndFallsBackToNormal) {
    MenuItemSprite* it = MenuItemSprite::create(Picture::create("n.png", {10, 10}), nullptr);
    it->selected();
    EXPECT_TRUE(it->normalImage()->isVisible()) << "no selected picture: the normal one stays";
    it->setOpacity(100);
    it->setNormalImage(Picture::create("big.png", {80, 60}));  // the old one is freed with the tree
    // The new picture replaces the old one as a child; had it merely been added, the count would
    // be 2.
    EXPECT_EQ(it->childrenCount(), 1u);
    EXPECT_EQ(it->contentSize(), (engine::Size{80, 60}));
    EXPECT_EQ(it->pictureName(), "big.png");
    EXPECT_EQ(it->normalImage()->opacity(), 100) << "a new picture takes the item's opacity";
    // The item has been selected since the start of the test, so a picture supplied late has to
    // show at once and hide the normal one.
    it->setSelectedImage(Picture::create("sel.png", {80, 60}));
    EXPECT_TRUE(it->selectedImage()->isVisible()) << "still selected";
    EXPECT_FALSE(it->normalImage()->isVisible());
    // A picture that belongs elsewhere is refused rather than stolen.
    Node* elsewhere = Node::create();
    Picture* owned = Picture::create("owned.png", {1, 1});
    elsewhere->addChild(owned);
    // The picture already has a parent, so the item leaves its own slot empty and the picture
    // stays where it was.
    it->setDisabledImage(owned);
    EXPECT_EQ(it->disabledImage(), nullptr);
    EXPECT_EQ(owned->parent(), elsewhere);
}

TEST_F(MenuItemTest, ImageItemWithAMissingFileStillExists) {
    engine::MenuItemImage* it = engine::MenuItemImage::create("no-such-picture.png", "no-such-picture.png");
    // A missing file costs the item its picture and its size, not its existence, so a menu can
    // still be built with it; the log names the file.
    ASSERT_NE(it, nullptr);
    EXPECT_STREQ(it->kind(), "MenuItemImage");
    EXPECT_EQ(it->normalImage(), nullptr);
    EXPECT_EQ(it->contentSize(), (engine::Size{0, 0}));
    EXPECT_TRUE(logContains("no-such-picture.png"));
}

TEST_F(MenuItemTest, LabelItemTakesTheLabelSizeAndGreysWhenDisabled) {
    Picture* text = Picture::create("", {64, 16});
    text->setColor(engine::Color3B{200, 10, 10});
    engine::MenuItemLabel* it = engine::MenuItemLabel::create(text);
    EXPECT_STREQ(it->kind(), "MenuItemLabel");
    EXPECT_EQ(it->contentSize(), (engine::Size{64, 16}));
    it->setEnabled(false);
    // Disabling paints the label itself grey, so its earlier colour has to be remembered for
    // enabling to bring (200, 10, 10) back.
    EXPECT_EQ(text->color(), (engine::Color3B{126, 126, 126}));
    it->setEnabled(true);
    EXPECT_EQ(text->color(), (engine::Color3B{200, 10, 10}));
    // With no label there is nothing to measure, so the item is created with an empty size.
    EXPECT_EQ(engine::MenuItemLabel::create(nullptr)->contentSize(), (engine::Size{0, 0}));
}

}  // namespace
