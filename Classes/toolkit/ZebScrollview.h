#pragma once
// Scrolling pages of buttons: a menu whose taps survive small slides, and the one-line pager
// that drags, flings and snaps a row or column of them.

#include <cstdarg>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/nodes/Menu.h"

namespace engine {
class Array;
class Touch;
}

/// A menu that fires an item when the finger lifts, unless the finger slid sideways by
/// kSlideThreshold window points or more (the swipe belongs to the page under the menu). It keeps
/// the engine menu's own touch registration: menu priority, swallowing the touches it claims.
class ZebScrollingMenu : public engine::Menu {
public:
    /// The menu items of the array, in order (other objects skipped, logged); null if the menu
    /// cannot be initialised.
    static ZebScrollingMenu* createWithArray(engine::Array* items);
    /// `first` and the MenuItem* arguments of the list up to a null.
    static ZebScrollingMenu* createWithItems(engine::MenuItem* first, va_list args);
    /// `first` and the further items up to a null, which must end the list.
    [[gnu::sentinel]] static ZebScrollingMenu* create(engine::MenuItem* first, ...);
    /// An empty menu.
    static ZebScrollingMenu* create();

    /// A horizontal slide of this many window points or more cancels the tap.
    static constexpr float kSlideThreshold = 15;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

private:
    /// Whether a touch that began at startX, last moved to moveX and ended at endX is a tap.
    static bool isTap(float startX, float moveX, float endX);
    void letGo();

    float startX_ = 0;
    float moveX_ = 0;  // the start x until the finger moves
};

class ZebButtonImage;

/// The axis a ZebScroll's line of buttons runs along.
enum SlideDirection { SlideVertical = 0, SlideHorizontal = 1 };

/// A single row (or column) of equally sized buttons that a finger drags along its axis: a quick
/// release carries it on, a release past either end snaps it back, and any button can show a
/// lock icon. It watches every touch ahead of the menus (targeted, priority -150, not
/// swallowing), so its buttons still fire on a tap.
class ZebScroll : public engine::Layer {
public:
    /// Touch priority: ahead of the menus' -128, so the scroller sees each touch first.
    static constexpr int kTouchPriority = -150;
    /// A release whose last step exceeds this many points on the axis flings the line.
    static constexpr float kFlingStep = 10;
    /// The message of an out-of-range lock request.
    static constexpr const char* kBadLockRange = "Invalid Number - Please enter valid range";

    /// The buttons of the array (image menu items, all of one size), `padding` points apart,
    /// on the row through origin.y or the column through origin.x; null when it cannot be built.
    static ZebScroll* create(engine::Array* buttons, int padding, engine::Vec2 origin, SlideDirection direction);
    bool init(engine::Array* buttons, int padding, engine::Vec2 origin, SlideDirection direction);
    ~ZebScroll() override;

    const char* kind() const override { return "ZebScroll"; }

    /// The line to its end (last button at the far edge) or start (first button at the near
    /// edge) in 0.1 s; resetPosition to the start at once (0.001 s).
    void moveToNextPage();
    void moveToPreviousPage();
    void resetPosition();

    void applyHidden(bool hidden);
    /// Off: the buttons ignore touches and drags are ignored; releases still snap back.
    void touchOff(bool off);
    /// Off: drags and releases leave the line where it is; the buttons still fire.
    void offScrolling(bool off);
    int fetchCount() const { return static_cast<int>(itemCount_); }

    /// Shows the lock icons of buttons from..to, counted from 1, both included. A range that
    /// leaves 1..count is logged and changes no icon.
    void addLock(int from, int to);
    void removeLocks();
    /// Hides the lock icon of the button at index, counted from 0 (out of range: logged, nothing).
    void removeLock(int index);

    ZebScrollingMenu* menu() const { return menu_; }
    /// The lock icon of the button at index (from 0), or null.
    ZebButtonImage* lockAt(int index) const;
    engine::Vec2 startPosition() const;
    engine::Vec2 endPosition() const;

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

private:
    bool horizontal() const { return direction_ == SlideHorizontal; }
    float halfLength() const;
    /// Whether the touch's cross-axis coordinate lies strictly within halfWidth of the line.
    bool inBand(engine::Vec2 point, float halfWidth) const;
    /// The half width of the drag band: half a button across the line.
    float dragBandHalf() const { return (horizontal() ? itemHeight_ : itemWidth_) / 2; }
    void moveMenuTo(engine::Vec2 target, float seconds);

    engine::Vec2 previousTouch_;
    engine::Vec2 origin_;
    SlideDirection direction_ = SlideHorizontal;
    ZebScrollingMenu* menu_ = nullptr;  // a child
    float itemWidth_ = 0;
    float itemHeight_ = 0;
    float padding_ = 0;
    float itemCount_ = 0;
    bool touchOff_ = false;
    bool inside_ = false;
    bool scrollingOff_ = false;
    engine::Vec2 lastStep_;
    std::vector<ZebButtonImage*> locks_;  // children of their buttons, in button order
};
