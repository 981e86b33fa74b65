// The dress-up item chooser: building and animating it, a pick, closing and hiding.

#include "Dressup_Class.h"

#include <vector>

#include "DressUpCatalogue.h"
#include "GameState.h"
#include "Layout.h"
#include "SceneChrome.h"
#include "ZebActions.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "ZebSound.h"
#include "engine/actions/Eases.h"
#include "engine/director/Director.h"

namespace {

// Shows the ten choices of the category in which_Item over a backdrop and stores the picked number
// in that category's global. init places the menus away from their homes, disabled, and flies them
// in; the end of the close button's slide enables them. A pick plays a press animation that leads
// into CloseAction, the same path the close button takes. CloseAction flies everything out and,
// after the flight time, HideView clears Selection_View_Tag, which the scene polls before it
// applies the pick.
constexpr const char* kClick = "setting button.ogg";
constexpr const char* kItemFace = "DressUp_Button.png";
constexpr const char* kNonePicture = "None_Button.png";
// Shared by the flights in, the flights out and the delay before HideView, so the chooser is
// hidden just as the buttons finish leaving.
constexpr float kFlySeconds = 1.0f;
/// How far the item buttons fly, and the close button slides.
constexpr float kFlyDistance = 1500;
constexpr float kCloseSlide = 200;

/// Design points of the ten item menus: three columns, button 7 under the middle one.
const engine::Vec2 kButtonPoints[Dressup_Class::kChoices] = {
    {167, 855}, {167, 632}, {167, 409}, {378, 855}, {378, 632},
    {378, 409}, {378, 186}, {589, 855}, {589, 632}, {589, 409},
};

/// Touch priorities of the chooser's menus: its buttons are asked first, then the backdrop, which
/// takes every other tap while the chooser shows, and only then the scene's own menus underneath.
constexpr int kButtonPriority = engine::kMenuHandlerPriority - 2;
constexpr int kBackdropPriority = engine::kMenuHandlerPriority - 1;

/// A one-button menu that joins the touch dispatcher at its own priority (the dispatcher asks
/// menus of one priority in the order they registered, and the backdrop registers first).
class ChooserMenu : public ZebButton {
public:
    static ChooserMenu* add(engine::MenuItem* item, engine::Node* parent, engine::Vec2 at, int priority) {
        auto* menu = engine::createAutoreleased<ChooserMenu>(std::vector<engine::MenuItem*>{item});
        if (!menu) return nullptr;
        // Must be set before the menu registers for touches, because registerWithTouchDispatcher
        // reads it; otherwise the menu would join at the default priority.
        menu->priority_ = priority;
        menu->setPosition(at);
        parent->addChild(menu, 0);
        return menu;
    }
    void registerWithTouchDispatcher() override {
        engine::Director::instance().touchDispatcher().addTargetedDelegate(this, this, priority_, true);
    }

private:
    int priority_ = engine::kMenuHandlerPriority;
};

}  // namespace

Dressup_Class* Dressup_Class::create() { return engine::createAutoreleased<Dressup_Class>(); }

Dressup_Class::~Dressup_Class() = default;

engine::Vec2 Dressup_Class::flight(int k) {
    // Buttons 4 to 7 are those with x 378 in kButtonPoints, so this range has to follow any
    // reordering of that table. They fly opposite to the outer columns.
    const bool middleColumn = k >= 4 && k <= 7;
    return Layout::designOffset(0, middleColumn ? -kFlyDistance : kFlyDistance);
}

bool Dressup_Class::init() {
    if (!Layer::init()) return false;
    callActivityMethod("mainScreenFalse");
    registerHomeHandler(this, engine::nodeDataSelector(&Dressup_Class::ChangeLabelSelector));
    setKeypadEnabled(true);
    setTouchEnabled(true);
    Character_Selection = 1;
    winSize = Layout::winSize();
    const float m = Layout::baseScale();

    backgroundItem = ZebButtonImage::imageAdd("Black_Tranceprent_Bg.png", "Black_Tranceprent_Bg.png", this,
                                              &Dressup_Class::mainbgAction);
    if (backgroundItem) {
        backgroundItem->setScale(Layout::scaleX(), Layout::scaleY());
        Layout::fillScreen(backgroundItem);
        backgroundMenu = ChooserMenu::add(backgroundItem, this, {winSize.width / 2, winSize.height / 2}, kBackdropPriority);
    }

    closeItem = ZebButtonImage::imageAdd("Dressup_Cancel.png", "Dressup_Cancel.png", this, &Dressup_Class::CloseAction);
    if (closeItem) {
        closeItem->applyScale(m);
        closeItem->applyTag(kCloseTag);
        const engine::Vec2 at = Layout::designPoint(660, 985);
        closeMenu = ChooserMenu::add(closeItem, this, at, kButtonPriority);
        // Stays disabled until BTN_Enable, so a tap during the flight in cannot start the flight
        // out on top of it.
        if (closeMenu) closeMenu->applyEnabled(false);
    }

    // Null for a code outside the table; the buttons are then still built, but without thumbnails.
    const DressUpCategory* category = dressUpCategory(which_Item);
    const engine::Vec2 parked = Layout::designPoint(10000, 10000);
    for (int k = 1; k <= kChoices; ++k) {
        ZebButtonImage* item = ZebButtonImage::imageAdd(kItemFace, kItemFace, this, &Dressup_Class::Btn_Action);
        choiceItems[k - 1] = item;
        if (!item) continue;
        item->applyScale(m);
        // Btn_Action reads this tag back as the button number, so it has to stay the 1-based k.
        item->applyTag(k);
        ZebButton* menu = ChooserMenu::add(item, this, parked, kButtonPriority);
        choiceMenus[k - 1] = menu;
        if (menu) menu->applyEnabled(false);
        if (!category) continue;
        // Dress and hair have noneNumber 0, so their button 7 shows an ordinary thumbnail. For
        // caps, button 1 shows number 3 and button 7 shows the none picture.
        const bool none = k == kNoneButton && category->noneNumber != 0;
        ZebImage* thumb = ZebImage::imageAdd(none ? std::string(kNonePicture)
                                                  : category->thumbnailOf(category->numberOfButton(k)));
        choiceThumbs[k - 1] = thumb;
        if (!thumb) continue;
        const engine::Size s = item->contentSize();
        item->addChild(thumb, 1);
        thumb->setPosition(s.width / 2, s.height / 2);
        // The none picture sits a little off the middle of its button.
        if (none) thumb->setPosition(s.width / 2.05f, s.height / 1.9f);
    }

    for (int k = 1; k <= kChoices; ++k) {
        ZebButton* menu = choiceMenus[k - 1];
        if (!menu) continue;
        const engine::Vec2 home = Layout::designPoint(kButtonPoints[k - 1].x, kButtonPoints[k - 1].y);
        const engine::Vec2 by = flight(k);
        // Starting at home minus the flight makes the relative move end exactly at home. For
        // button 1 the start is 1500 design units lower in y than (167, 855), and the move adds
        // them back.
        menu->setPosition(home - by);
        menu->runAction(ZebEaseBackInOut::applyAction(ZebMoveBy::applyMove(kFlySeconds, by.x, by.y)));
    }
    if (closeMenu) {
        const engine::Vec2 slide = Layout::designOffset(kCloseSlide, 0);
        closeMenu->setPosition(closeMenu->position() + slide);
        // Takes as long as the button flights started just above, so BTN_Enable runs when the
        // choices have arrived too.
        closeMenu->runAction(ZebSequence::applyWithTwoActions(
            ZebEaseBackInOut::applyAction(ZebMoveBy::applyMove(kFlySeconds, -slide.x, -slide.y)),
            ZebCallFunc::create(this, engine::callSelector(&Dressup_Class::BTN_Enable))));
    }
    return true;
}

// Leaves the backdrop menu alone, so it goes on taking taps while the buttons are disabled.
void Dressup_Class::setButtonsEnabled(bool enabled) {
    for (ZebButton* menu : choiceMenus)
        if (menu) menu->applyEnabled(enabled);
    if (closeMenu) closeMenu->applyEnabled(enabled);
}

void Dressup_Class::BTN_Enable() { setButtonsEnabled(true); }

void Dressup_Class::BTN_Disble() { setButtonsEnabled(false); }

void Dressup_Class::Btn_Action(ZebButtonImage* item) {
    // Done first, so a second tap during the press animation can neither change the pick nor start
    // another close.
    BTN_Disble();
    // Tells CloseAction that the click sound has already been played for this pick.
    if (closeItem) closeItem->applyTag(kClosePickedTag);
    const float m = Layout::baseScale();
    // The four scalings last 0.15 + 0.15 + 0.1 + 0.1 = 0.5 seconds before CloseAction, so HideView
    // comes about 1.5 seconds after the tap.
    item->runAction(ZebSequence::applySequence(
        ZebScaleTo::applyScale(0.15f, 1.4f * m), ZebScaleTo::applyScale(0.15f, m), ZebScaleTo::applyScale(0.1f, 0.9f * m),
        ZebScaleTo::applyScale(0.1f, m), ZebCallFunc::create(this, engine::callSelector(&Dressup_Class::CloseAction)),
        nullptr));
    ZebSound::playEffect(kClick);
    // The global changes at once, but the scene does not act on it until HideView clears the flag.
    // Cap button 1 stores 3; cap button 7 stores 9, which means not worn.
    if (const DressUpCategory* category = dressUpCategory(which_Item))
        *category->pick = category->numberOfButton(item->fetchTag());
}

void Dressup_Class::CloseAction() {
    // Needed here as well, because a tap on the close button arrives without passing through
    // Btn_Action.
    BTN_Disble();
    if (closeItem && closeItem->fetchTag() == kCloseTag) ZebSound::playEffect(kClick);
    const float m = Layout::baseScale();
    if (closeItem) {
        closeItem->runAction(ZebSequence::applySequence(ZebScaleTo::applyScale(0.2f, 0.7f * m),
                                                        ZebScaleTo::applyScale(0.1f, 1.2f * m),
                                                        ZebScaleTo::applyScale(0.3f, m), nullptr));
    }
    for (int k = 1; k <= kChoices; ++k) {
        ZebButton* menu = choiceMenus[k - 1];
        if (!menu) continue;
        // The exact reverse of the entry move. Both are relative, so the menu returns to its
        // starting place only if the entry flight has finished.
        const engine::Vec2 back = -flight(k);
        menu->runAction(ZebEaseBackInOut::applyAction(ZebMoveBy::applyMove(kFlySeconds, back.x, back.y)));
    }
    if (closeMenu) {
        const engine::Vec2 slide = Layout::designOffset(kCloseSlide, 0);
        closeMenu->runAction(ZebEaseBackInOut::applyAction(ZebMoveBy::applyMove(kFlySeconds, slide.x, slide.y)));
    }
    if (backgroundItem) {
        // The delay of 0.7 and the shrink of 0.3 add up to the one-second flight, so the backdrop
        // vanishes as the buttons finish.
        backgroundItem->runAction(ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(0.7f),
                                                                   ZebScaleTo::applyScale(0.3f, 0, 0)));
    }
    runAction(ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(kFlySeconds),
                                               ZebCallFunc::create(this, engine::callSelector(&Dressup_Class::HideView))));
}

void Dressup_Class::HideView() {
    // CheackTextureChange returns early while this is true; clearing it lets its next run compare
    // the pick with what the boy wears.
    Selection_View_Tag = false;
    setVisible(false);
    // Hidden, the chooser is done: its menus already ignore touches inside an invisible layer,
    // and neither the back key nor touches reach it any more, so only the newest chooser reacts.
    setKeypadEnabled(false);
    setTouchEnabled(false);
}

// Empty because the backdrop's menu only has to take the tap, keeping it from the scene's menus
// underneath.
void Dressup_Class::mainbgAction() {}

void Dressup_Class::ChangeLabelSelector(engine::Node*, void*) { goHome(); }

void Dressup_Class::keyBackClicked() { callActivityMethod("getInstance"); }

void Dressup_Class::touchesBegan(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void Dressup_Class::touchesMoved(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}

void Dressup_Class::touchesEnded(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
}
