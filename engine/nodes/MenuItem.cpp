/*
 * Implements the buttons of a menu: the action they run and how they look in each state. An item
 * holds one action, either a target with a selector or a call-back, and activate runs it while the
 * item is enabled. Sprite items keep up to three pictures as children and show one according to
 * the enabled and selected flags; label items recolour a single child instead. The init chains run
 * the base first, because the picture and label setters read those flags, and install a call-back
 * last.
 */
#include "engine/nodes/MenuItem.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace engine {

namespace {
// Tags of a sprite item's pictures among its children.
constexpr int kNormalTag = 1, kSelectedTag = 2, kDisabledTag = 3;
}  // namespace

// MenuItem --------------------------------------------------------------------------------------

MenuItem* MenuItem::create() { return createAutoreleased<MenuItem>(); }
MenuItem* MenuItem::create(Ref* target, ObjectSelector selector) {
    return createAutoreleased<MenuItem>(target, selector);
}
MenuItem* MenuItem::create(MenuCallback callback) {
    return createAutoreleased<MenuItem>(std::move(callback));
}

bool MenuItem::init() { return init(nullptr, nullptr); }

bool MenuItem::init(Ref* target, ObjectSelector selector) {
    if (!Node::init()) return false;
    // Menu's alignment code computes item centres, so it depends on this anchor.
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setTarget(target, selector);
    enabled_ = true;
    selected_ = false;
    return true;
}

bool MenuItem::init(MenuCallback callback) {
    // The base form clears callback_ through setTarget, so the call-back must be stored after it.
    if (!init(nullptr, nullptr)) return false;
    setCallback(std::move(callback));
    return true;
}

void MenuItem::setTarget(Ref* target, ObjectSelector selector) {
    // The target is a plain pointer that is not retained; it must outlive its use here or be
    // cleared with setTarget(nullptr, nullptr).
    target_ = target;
    selector_ = selector;
    // activate tries the call-back first, so one left here would hide the new target.
    callback_ = nullptr;
}

void MenuItem::setCallback(MenuCallback callback) {
    callback_ = std::move(callback);
    target_ = nullptr;
    selector_ = nullptr;
}

void MenuItem::activate() {
    if (!enabled_) return;
    // The action may remove this item (or its menu) from the tree; keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    // An item with neither kind of action does nothing when activated.
    if (callback_) {
        MenuCallback cb = callback_;  // the call-back may replace itself
        cb(this);
    } else if (target_ && selector_) {
        (target_->*selector_)(this);
    }
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

Rect MenuItem::rect() const { return boundingBox(); }

// MenuItemSprite --------------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    // The two nulls leave the item without an action until setTarget or setCallback supplies one.
    return createAutoreleased<MenuItemSprite>(normal, selected, disabled, nullptr, nullptr);
}
MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, ObjectSelector selector) {
    return createAutoreleased<MenuItemSprite>(normal, selected, nullptr, target, selector);
}
MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       ObjectSelector selector) {
    return createAutoreleased<MenuItemSprite>(normal, selected, disabled, target, selector);
}
MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    return createAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Ref* target,
                          ObjectSelector selector) {
    // Must come first: installing a picture updates visibility from enabled_ and selected_, which
    // this call resets.
    if (!MenuItem::init(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    if (!init(normal, selected, disabled, nullptr, nullptr)) return false;
    setCallback(std::move(callback));
    return true;
}

std::string MenuItemSprite::pictureName() const { return normal_ ? normal_->pictureName() : std::string(); }

// Shared by the three picture setters; slot refers to the member being replaced, so assigning it
// updates the item itself.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    // Setting the current picture again must not reach the removal below, which could destroy the
    // node about to be added.
    if (slot == image) return;
    // A picture that already has a parent is refused and the slot keeps its old one. One node
    // therefore cannot serve two slots: after its first use its parent is this item.
    if (image && image->parent()) {
        ENGINE_ASSERT(image->parent() == nullptr, "MenuItemSprite: the picture already has a parent");
        return;
    }
    // The old picture leaves the tree while slot still points to it.
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // The picture fills the item's (0, 0, size) box.
        image->setAnchorPoint(Vec2{0, 0});
        image->setPosition(Vec2{0, 0});
        addChild(image, 0, tag);
        // The new picture takes the item's colour and opacity, overwriting its own.
        image->setColor(color_);
        image->setOpacity(opacity_);
    }
    // Needed even for a null image: removing the selected picture during a press must bring the
    // normal one back.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    // Only the normal picture sets the size, and so the area Menu tests for touches. Removing it
    // leaves the previous size in place.
    if (normal_) setContentSize(normal_->contentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image, kSelectedTag); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image, kDisabledTag); }

void MenuItemSprite::selected() {
    // The flag must change before the visibility update, which reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Exactly one picture shows; a missing selected or disabled picture falls back to the normal one.
void MenuItemSprite::updateImagesVisibility() {
    // Disabled outranks selected. For an item both disabled and selected but with no disabled
    // picture, the first test fails for lack of a picture and the second for lack of enabled_, so
    // the normal one stays chosen.
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    // Without a normal picture shown can be null, and then the pictures present are all hidden.
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::setColor(const Color3B& color) {
    // Hidden pictures are coloured too, so a later state change shows the right colour at once.
    MenuItem::setColor(color);
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setColor(color);
}

void MenuItemSprite::setOpacity(uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setOpacity(opacity);
}

// MenuItemImage ---------------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile) {
    // The empty third name means no disabled picture; spriteFor turns it into null.
    return createAutoreleased<MenuItemImage>(normalFile, selectedFile, std::string(), nullptr, nullptr);
}
MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Ref* target, ObjectSelector selector) {
    return createAutoreleased<MenuItemImage>(normalFile, selectedFile, std::string(), target, selector);
}
MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Ref* target, ObjectSelector selector) {
    return createAutoreleased<MenuItemImage>(normalFile, selectedFile, disabledFile, target, selector);
}
MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuCallback callback) {
    return createAutoreleased<MenuItemImage>(normalFile, selectedFile, std::string(), std::move(callback));
}

// A missing file leaves that picture out (logged) rather than failing the item: the game calls
// methods on the item it gets back without checking.
Node* MenuItemImage::spriteFor(const std::string& file) {
    // No picture was asked for, so this is not logged as a failed load.
    if (file.empty()) return nullptr;
    Node* sprite = Sprite::create(file);
    if (!sprite) log("MenuItemImage: cannot load picture '%s'", file.c_str());
    return sprite;
}

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, Ref* target, ObjectSelector selector) {
    // The sprites are created before the base init runs, in an order C++ leaves unspecified; none
    // depends on another. A null from spriteFor leaves its slot empty.
    return MenuItemSprite::init(spriteFor(normalFile), spriteFor(selectedFile), spriteFor(disabledFile),
                                target, selector);
}

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, MenuCallback callback) {
    return MenuItemSprite::init(spriteFor(normalFile), spriteFor(selectedFile), spriteFor(disabledFile),
                                std::move(callback));
}

// If the file cannot be loaded, spriteFor returns null and the current picture is removed rather
// than kept.
void MenuItemImage::setNormalImageFile(const std::string& file) { setNormalImage(spriteFor(file)); }
void MenuItemImage::setSelectedImageFile(const std::string& file) { setSelectedImage(spriteFor(file)); }
void MenuItemImage::setDisabledImageFile(const std::string& file) { setDisabledImage(spriteFor(file)); }

// MenuItemLabel ---------------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label) {
    return createAutoreleased<MenuItemLabel>(label, nullptr, nullptr);
}
MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, ObjectSelector selector) {
    return createAutoreleased<MenuItemLabel>(label, target, selector);
}
MenuItemLabel* MenuItemLabel::create(Node* label, MenuCallback callback) {
    return createAutoreleased<MenuItemLabel>(label, std::move(callback));
}

bool MenuItemLabel::init(Node* label, Ref* target, ObjectSelector selector) {
    if (!MenuItem::init(target, selector)) return false;
    setLabel(label);
    return true;
}

bool MenuItemLabel::init(Node* label, MenuCallback callback) {
    if (!init(label, nullptr, nullptr)) return false;
    setCallback(std::move(callback));
    return true;
}

std::string MenuItemLabel::pictureName() const { return label_ ? label_->pictureName() : std::string(); }

void MenuItemLabel::setLabel(Node* label) {
    // Passing the same label again does not re-read its size or colour.
    if (label == label_) return;
    // As with sprite pictures, a node that already has a parent is refused and the old label
    // stays.
    if (label && label->parent()) {
        ENGINE_ASSERT(label->parent() == nullptr, "MenuItemLabel: the label already has a parent");
        return;
    }
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label_) {
        label_->setAnchorPoint(Vec2{0, 0});
        label_->setPosition(Vec2{0, 0});
        addChild(label_);
        // The label's own colour must be saved before the disabled colour covers it, or enabling
        // the item would restore the wrong one.
        enabledColor_ = label_->color();
        if (!enabled_) label_->setColor(disabledColor_);
        setContentSize(label_->contentSize());
    } else {
        // Unlike a sprite item without its normal picture, an item without a label drops to zero
        // size.
        setContentSize(Size{});
    }
}

void MenuItemLabel::setString(const std::string& text) {
    // The label may be any node, so the cast also fails for other node types, as it does for null.
    auto* label = dynamic_cast<Label*>(label_);
    if (!label) {
        log("MenuItemLabel: setString on an item that shows no Label");
        return;
    }
    label->setString(text);
    // New text can change the label's size, and the touch area has to follow. Neighbouring items
    // are not realigned.
    setContentSize(label->contentSize());
}

void MenuItemLabel::setDisabledColor(const Color3B& color) {
    disabledColor_ = color;
    // While the item is enabled the colour is only stored; setEnabled(false) applies it.
    if (!enabled_ && label_) label_->setColor(color);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // This guard protects enabledColor_. Without it, disabling a white label twice would save
    // {126, 126, 126} as the enabled colour, and enabling would leave the label grey.
    if (enabled_ == enabled) return;
    if (label_) {
        // Saved at the moment of disabling, so a colour given to the label since setLabel
        // survives. A colour set on the label while disabled is lost on enabling.
        if (!enabled) enabledColor_ = label_->color();
        label_->setColor(enabled ? enabledColor_ : disabledColor_);
    }
    MenuItem::setEnabled(enabled);
}

}  // namespace engine
