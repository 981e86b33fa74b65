/*
 * Two handlers follow the same finger: ZebScrollingMenu highlights an item on press and fires it
 * on release if the touch was a tap, while ZebScroll moves that whole menu along one axis. init
 * measures the buttons, builds the menu from them and puts it at startPosition(); onEnter and
 * onExit bracket the touch registration. A press inside the band sets inside_, moves shift the
 * menu and record lastStep_, and the release uses the menu's position and that step to choose
 * between snapping to an end, flinging on and staying put.
 */
#include "ZebScrollview.h"

#include <string>

#include "Layout.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "engine/actions/Eases.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"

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
    // The list starts after first, which is why createWithItems takes first as a separate
    // argument.
    va_start(args, first);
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
    // Both start equal, so a release without any move reaches isTap with moveX equal to startX and
    // counts as a tap.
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

// The last move tells the direction of the slide, and the distance is then measured from start to
// end that way. With start 100 and last move 112, an end at 114 is a tap (14 < 15) and one at 115
// is not. Only x is compared, so vertical travel plays no part.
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
    // This clears selectedItem_, so from here on the local item is the only handle on the pressed
    // one. It is null when no item was selected at release, and then nothing fires.
    letGo();
    if (item && tap && mayFireOnRelease()) item->activate();
}

void ZebScrollingMenu::touchCancelled(engine::Touch*) {
    ENGINE_ASSERT(state_ == engine::MenuState::Tracking,
                  engine::format("[%s touchCancelled] -- invalid state", kName));
    letGo();
}

// The common way out of a press, used by release, cancel and a stray move. With no item selected
// it just sets the state back to waiting.
void ZebScrollingMenu::letGo() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = engine::MenuState::Waiting;
}

// ---- ZebScroll ------------------------------------------------------------------------------

namespace {
constexpr const char* kLockPicture = "Icon-Small.png";
constexpr int kLockZ = 10;
constexpr float kPageSeconds = 0.1f;
constexpr float kResetSeconds = 0.001f;
constexpr float kFlingSeconds = 0.2f;
constexpr float kFlingFactor = 3;
}  // namespace

ZebScroll* ZebScroll::create(engine::Array* buttons, int padding, engine::Vec2 origin, SlideDirection direction) {
    return engine::createAutoreleased<ZebScroll>(buttons, padding, origin, direction);
}

ZebScroll::~ZebScroll() = default;

bool ZebScroll::init(engine::Array* buttons, int padding, engine::Vec2 origin, SlideDirection direction) {
    if (!engine::Layer::init()) return false;
    padding_ = static_cast<float>(padding);
    origin_ = origin;
    direction_ = direction;
    scrollingOff_ = false;

    auto* items = engine::Array::create();
    if (buttons) {
        for (engine::Ref* object : *buttons) {
            // Gives null for an object of another type. Such an entry is skipped and not counted,
            // so fetchCount() can be smaller than the array.
            auto* button = dynamic_cast<ZebButtonImage*>(object);
            if (!button) {
                ENGINE_ASSERT(button, "ZebScroll::init -- only image buttons can scroll");
                continue;
            }
            const engine::Size size = button->contentSize();
            // Each pass overwrites the two sizes, so the last button stands for the whole line;
            // this is why the buttons must be equal in size. The extra 10 is added before scaling:
            // a width of 60 at scale 2 gives 140.
            itemWidth_ = (size.width + 10) * Layout::scaleX();
            itemHeight_ = size.height * Layout::scaleY();
            items->addObject(button);
            ZebButtonImage* lock = ZebButtonImage::imageAdd(kLockPicture, kLockPicture);
            if (!lock) continue;  // the picture is missing (logged); the button scrolls without its lock
            // Uses the unscaled content size, because a child's position is in its button's own
            // coordinates.
            lock->setPosition({size.width / 2, size.height / 2});
            lock->setVisible(false);
            button->addChild(lock, kLockZ);
            locks_.push_back(lock);
        }
    }
    itemCount_ = static_cast<float>(items->count());
    menu_ = ZebScrollingMenu::createWithArray(items);
    if (!menu_) return false;
    if (horizontal())
        menu_->alignItemsHorizontallyWithPadding(padding_);
    else
        menu_->alignItemsVerticallyWithPadding(padding_);
    // Must follow the measuring loop and the count, since startPosition() is computed from both.
    menu_->setPosition(startPosition());
    addChild(menu_);
    return true;
}

// One padding is counted per button, not per gap: 10 buttons of width 70 with padding 10 give (700
// + 100) / 2 = 400.
float ZebScroll::halfLength() const {
    const float item = horizontal() ? itemWidth_ : itemHeight_;
    return (itemCount_ * item + padding_ * itemCount_) / 2;
}

// The horizontal line starts at the left and the vertical one at the top, hence the window height
// in the second case. For a half length of 400 in a window 480 wide, the start is x 400 and the
// end is x 80.
engine::Vec2 ZebScroll::startPosition() const {
    const engine::Size win = Layout::winSize();
    if (horizontal()) return {halfLength(), origin_.y};
    return {origin_.x, win.height - halfLength()};
}

engine::Vec2 ZebScroll::endPosition() const {
    const engine::Size win = Layout::winSize();
    if (horizontal()) return {win.width - halfLength(), origin_.y};
    return {origin_.x, halfLength()};
}

void ZebScroll::moveMenuTo(engine::Vec2 target, float seconds) {
    if (menu_) menu_->runAction(engine::MoveTo::create(seconds, target));
}

void ZebScroll::moveToNextPage() { moveMenuTo(endPosition(), kPageSeconds); }
void ZebScroll::moveToPreviousPage() { moveMenuTo(startPosition(), kPageSeconds); }
void ZebScroll::resetPosition() { moveMenuTo(startPosition(), kResetSeconds); }

// Acts on the menu rather than on this layer, whose touch registration and flags stay as they are.
void ZebScroll::applyHidden(bool hidden) {
    if (menu_) menu_->setVisible(!hidden);
}

void ZebScroll::touchOff(bool off) {
    if (menu_) menu_->setEnabled(!off);
    touchOff_ = off;
}

void ZebScroll::offScrolling(bool off) { scrollingOff_ = off; }

void ZebScroll::addLock(int from, int to) {
    // Both ends are tested before any icon changes, so a range that is partly valid shows nothing.
    // A reversed range inside the limits, such as 4 to 2, passes and the loop simply does not run.
    const bool fromOk = from >= 1;
    const bool toOk = to <= fetchCount();
    ENGINE_ASSERT(fromOk, kBadLockRange);
    ENGINE_ASSERT(toOk, kBadLockRange);
    // The assertions only report, so this return is what keeps a bad range from reaching the loop.
    if (!fromOk || !toOk) return;
    for (int n = from; n <= to; ++n)
        if (ZebButtonImage* lock = lockAt(n - 1)) lock->setVisible(true);
}

void ZebScroll::removeLocks() {
    for (ZebButtonImage* lock : locks_) lock->setVisible(false);
}

// Counts from 0 where addLock counts from 1: removeLock(0) hides what addLock(1, 1) showed.
void ZebScroll::removeLock(int index) {
    const bool ok = index >= 0 && index < fetchCount();
    ENGINE_ASSERT(ok, kBadLockRange);
    if (!ok) return;
    if (ZebButtonImage* lock = lockAt(index)) lock->setVisible(false);
}

ZebButtonImage* ZebScroll::lockAt(int index) const {
    // The test is against locks_ and not fetchCount(), because a button whose lock picture did not
    // load has no entry. Callers have to expect null.
    if (index < 0 || static_cast<size_t>(index) >= locks_.size()) return nullptr;
    return locks_[static_cast<size_t>(index)];
}

void ZebScroll::onEnter() {
    engine::Director::instance().touchDispatcher().addTargetedDelegate(this, this, kTouchPriority, false);
    engine::Layer::onEnter();
}

void ZebScroll::onExit() {
    // The counterpart of the registration in onEnter; without it the dispatcher would go on
    // sending touches to a layer that has left the scene.
    engine::Director::instance().touchDispatcher().removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
    engine::Layer::onExit();
}

bool ZebScroll::inBand(engine::Vec2 point, float halfWidth) const {
    const float at = horizontal() ? point.y : point.x;
    const float line = horizontal() ? origin_.y : origin_.x;
    // Both edges are excluded: with the line at 100 and a half width of 30, 71 is inside and 70 is
    // not.
    return at > line - halfWidth && at < line + halfWidth;
}

bool ZebScroll::touchBegan(engine::Touch* touch) {
    const engine::Vec2 point = Layout::touchPoint(touch);
    // A touch outside the band is claimed as well, so its release still reaches touchEnded;
    // inside_ only decides whether its moves drag the line.
    if (inBand(point, dragBandHalf())) inside_ = true;
    previousTouch_ = point;
    return true;
}

void ZebScroll::touchMoved(engine::Touch* touch) {
    if (touchOff_ || !inside_ || scrollingOff_ || !menu_) return;
    const engine::Vec2 point = Layout::touchPoint(touch);
    // Previous minus current, so the sign is opposite to the finger's travel: from x 100 to 112
    // gives -12. It is taken before the band check, so a step that leaves the band still counts
    // towards a fling.
    lastStep_ = previousTouch_ - point;
    // Outside the band the line stops and the previous point stays, so coming back jumps the
    // line by the whole way the finger went meanwhile.
    if (!inBand(point, dragBandHalf())) return;
    engine::Vec2 at = menu_->position();
    if (horizontal())
        at.x += point.x - previousTouch_.x;
    else
        at.y += point.y - previousTouch_.y;
    menu_->setPosition(at);
    previousTouch_ = point;
}

void ZebScroll::touchEnded(engine::Touch* touch) {
    // Neither inside_ nor touchOff_ is consulted, so the release of a touch that dragged nothing
    // can still snap the line back.
    if (!scrollingOff_ && menu_) {
        const engine::Vec2 point = Layout::touchPoint(touch);
        const engine::Vec2 at = menu_->position();
        const float half = halfLength();
        const engine::Size win = Layout::winSize();
        // The fling needs the release within the wide band: a whole button either side.
        const bool wide = inBand(point, horizontal() ? itemHeight_ : itemWidth_);
        // With a window 480 wide and a half length of 400, a menu beyond x 400 returns to the
        // start and one below 80 goes to the end. In between the last step decides: -12 sends the
        // menu to at.x + 36, onward in the finger's direction.
        if (horizontal()) {
            if (at.x > half)
                moveToPreviousPage();
            else if (at.x < win.width - half)
                moveToNextPage();
            else if (wide && (lastStep_.x > kFlingStep || lastStep_.x < -kFlingStep))
                menu_->runAction(engine::EaseBackOut::create(
                    engine::MoveTo::create(kFlingSeconds, {at.x - kFlingFactor * lastStep_.x, at.y})));
        } else {
            // The two pages swap sides here because the vertical start is the lower value: a
            // height of 320 and a half length of 300 put the start at y 20 and the end at y 300.
            if (at.y > half)
                moveToNextPage();
            else if (at.y < win.height - half)
                moveToPreviousPage();
            else if (wide && (lastStep_.y > kFlingStep || lastStep_.y < -kFlingStep))
                menu_->runAction(engine::EaseBackOut::create(
                    engine::MoveTo::create(kFlingSeconds, {at.x, at.y - kFlingFactor * lastStep_.y})));
        }
    }
    // Cleared on every path, even with scrolling off; otherwise a later touch without a move could
    // fling the line with this touch's step.
    lastStep_ = {};
    inside_ = false;
}
