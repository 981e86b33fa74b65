#include "engine/nodes/Menu.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"

namespace engine {

namespace {
constexpr float kDefaultPadding = 5;
}

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::createWithItem(MenuItem* item) { return createWithItems(std::vector<MenuItem*>{item}); }

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items) {
    return createWithItems(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return createAutoreleased<Menu>(items);
}

Menu* Menu::createWithArray(Array* items) {
    std::vector<MenuItem*> list;
    // A null array gives an empty menu.
    if (items) {
        for (Ref* object : *items) {
            if (auto* item = dynamic_cast<MenuItem*>(object)) list.push_back(item);
            else log("Menu::createWithArray: skipped an object that is not a menu item");
        }
    }
    return createWithItems(list);
}

bool Menu::init() { return init(std::vector<MenuItem*>{}); }

bool Menu::init(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    touchEnabled_ = true;
    enabled_ = true;
    state_ = MenuState::Waiting;
    selectedItem_ = nullptr;
    const Size win = Input::instance().winSize();
    setPosition(Vec2{win.width / 2, win.height / 2});
    int z = 0;
    for (MenuItem* item : items) {
        if (!item) continue;
        addChild(item, z++);
    }
    return true;
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Heights 40 and 20 with
    // padding 5 total 65, so top starts at 32.5 and the centres land at 12.5 and -22.5. This
    // relies on the centre anchor that MenuItem::init sets.
    float height = -padding;
    for (Node* child : children_) height += child->contentSize().height * child->scaleY() + padding;
    float top = height / 2;
    for (Node* child : children_) {
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition(Vec2{0, top - h / 2});
        top -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Widths 30 and 50 with padding 10 total 90: left starts at -45 and the centres land at -30
    // and 20.
    float width = -padding;
    for (Node* child : children_) width += child->contentSize().width * child->scaleX() + padding;
    float left = -width / 2;
    for (Node* child : children_) {
        const float w = child->contentSize().width * child->scaleX();
        child->setPosition(Vec2{left + w / 2, 0});
        left += w + padding;
    }
}

void Menu::registerWithTouchDispatcher() {
    Input::instance().touchDispatcher().addTargetedDelegate(this, this, kMenuHandlerPriority, true);
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    if (!touch) return nullptr;
    const Vec2 location = touch->location();
    // Where items overlap, the earliest in children_ wins. Children that are not menu items are
    // passed over.
    for (Node* child : children_) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // A menu or item scaled to 0 gives a NaN point here, which no rectangle contains.
        const Vec2 local = item->convertToNodeSpace(location);
        if (Rect{Vec2{}, item->contentSize()}.containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A hidden menu (or one under a hidden node) ignores taps.
    if (state_ != MenuState::Waiting || !enabled_ || !isVisibleInTree()) return false;
    // Reached only from Waiting, so a second finger cannot take over a press in progress.
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    selectedItem_->selected();
    state_ = MenuState::Tracking;
    return true;
}

void Menu::touchMoved(Touch* touch) {
    ENGINE_ASSERT(state_ == MenuState::Tracking, "Menu::touchMoved: invalid state");
    MenuItem* item = itemForTouch(touch);
    // Also covers a finger that stays off the items, where both are null. Sliding from A over a
    // gap to B unselects A, leaves null, then selects B, with the menu Tracking throughout.
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::touchEnded(Touch*) {
    ENGINE_ASSERT(state_ == MenuState::Tracking, "Menu::touchEnded: invalid state");
    // Back to waiting before the action runs: the action may change scenes, the menu or its items.
    RefPtr<MenuItem> item(selectedItem_);
    selectedItem_ = nullptr;
    state_ = MenuState::Waiting;
    // The finger lifted away from the items, so nothing fires.
    if (!item) return;
    item->unselected();
    // Another button's action may have switched this menu off while the finger was down.
    if (mayFireOnRelease()) item->activate();
}

void Menu::touchCancelled(Touch*) {
    ENGINE_ASSERT(state_ == MenuState::Tracking, "Menu::touchCancelled: invalid state");
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = MenuState::Waiting;
}

// Leaving the scene or switching touches off mid-press: the dispatcher forgets the claim, so no
// end will come, and a menu left tracking would refuse every later touch.
void Menu::unregisterWithTouchDispatcher() {
    // Layer::setTouchEnabled(false) and Layer::onExit both arrive here through the virtual call.
    if (state_ == MenuState::Tracking) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        state_ = MenuState::Waiting;
    }
    Layer::unregisterWithTouchDispatcher();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Cleared first, since removal may destroy the child. The state stays Tracking, so the press
    // continues with nothing selected and its release fires nothing unless the finger moves onto
    // another item.
    if (child && child == selectedItem_) selectedItem_ = nullptr;
    Layer::removeChild(child, cleanup);
}

}  // namespace engine
