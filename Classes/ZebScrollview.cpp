/*
 * Builds the menus and decides, as the finger lifts, whether the touch was a tap. touchBegan notes
 * the start x, touchMoved keeps the latest x, and touchEnded weighs both against the end x. Ending
 * and cancelling both go through letGo, which clears the highlight and sets the menu waiting for
 * the next touch.
 */
#include "ZebScrollview.h"

#include <string>

#include "ZebButton.h"
#include "engine/base/Log.h"
#include "engine/director/Touch.h"

namespace {
constexpr const char* kName = "ZebScrollingMenu";
}  // namespace

ZebScrollingMenu* ZebScrollingMenu::createWithArray(engine::Array* items) {
    return engine::createAutoreleased<ZebScrollingMenu>(zeb::menuItemsOf(items, std::string(kName) + "::createWithArray"));
}

ZebScrollingMenu* ZebScrollingMenu::createWithItems(engine::MenuItem* first, va_list args) {
    return engine::createAutoreleased<ZebScrollingMenu>(zeb::menuItemsOf(first, args));
}

ZebScrollingMenu* ZebScrollingMenu::create(engine::MenuItem* first, ...) {
    va_list args;
    va_start(args, first);
    // createWithItems reads the list up to its null; va_end has to follow here, in the function
    // that called va_start.
    ZebScrollingMenu* menu = createWithItems(first, args);
    va_end(args);
    return menu;
}

ZebScrollingMenu* ZebScrollingMenu::create() {
    return engine::createAutoreleased<ZebScrollingMenu>(std::vector<engine::MenuItem*>{});
}

bool ZebScrollingMenu::touchBegan(engine::Touch* touch) {
    // The engine menu's refusals and hit test; the item is only highlighted here.
    if (!engine::Menu::touchBegan(touch)) return false;
    // Both start equal, so a touch that never moves counts as a tap in isTap.
    startX_ = moveX_ = touch->location().x;
    return true;
}

void ZebScrollingMenu::touchMoved(engine::Touch* touch) {
    ENGINE_ASSERT(state_ == engine::MenuState::Tracking,
                  engine::format("[%s touchMoved] -- invalid state", kName));
    // A move without a press of ours must not highlight anything: no end would clear it.
    if (state_ != engine::MenuState::Tracking) return letGo();
    moveX_ = touch->location().x;
    engine::Menu::touchMoved(touch);
}

// The last move gives the direction, and the end's distance that way decides. From 100, moved to
// 110: an end at 114 is a tap (14 < 15), an end at 115 is not.
bool ZebScrollingMenu::isTap(float startX, float moveX, float endX) {
    if (moveX > startX) return endX - startX < kSlideThreshold;
    if (moveX < startX) return startX - endX < kSlideThreshold;
    return true;
}

void ZebScrollingMenu::touchEnded(engine::Touch* touch) {
    ENGINE_ASSERT(state_ == engine::MenuState::Tracking,
                  engine::format("[%s touchEnded] -- invalid state", kName));
    // Back to waiting before the item fires: its action may change the menu or the scene.
    engine::RefPtr<engine::MenuItem> item(selectedItem_);
    const bool tap = isTap(startX_, moveX_, touch->location().x);
    // Clears selectedItem_, which is why the item was kept in a reference of its own above.
    letGo();
    if (item && tap && mayFireOnRelease()) item->activate();
}

void ZebScrollingMenu::touchCancelled(engine::Touch*) {
    ENGINE_ASSERT(state_ == engine::MenuState::Tracking,
                  engine::format("[%s touchCancelled] -- invalid state", kName));
    letGo();
}

void ZebScrollingMenu::letGo() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = engine::MenuState::Waiting;
}
