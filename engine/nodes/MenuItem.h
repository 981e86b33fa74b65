#pragma once
// Menu items: the buttons a menu holds. Activating one calls its target's method with the item.

#include <functional>
#include <string>

#include "engine/nodes/Node.h"

namespace engine {

/// Call-back form of an item's action; receives the item.
using MenuCallback = std::function<void(Ref* sender)>;

/// A touchable item of a menu: enabled flag, selected state and the action run on activation.
/// The target is not retained: it usually owns the menu, and retaining it would make a cycle.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, ObjectSelector selector);
    static MenuItem* create(MenuCallback callback);

    bool init() override;
    bool init(Ref* target, ObjectSelector selector);
    bool init(MenuCallback callback);

    const char* kind() const override { return "MenuItem"; }

    /// Replaces the action (a target method or a call-back; setting one drops the other).
    void setTarget(Ref* target, ObjectSelector selector);
    void setCallback(MenuCallback callback);
    Ref* target() const { return target_; }

    /// Runs the action, only when the item is enabled.
    virtual void activate();
    /// Shows the item as pressed (a finger is on it).
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    /// The item's box in its parent's (the menu's) space.
    Rect rect() const;

protected:
    Ref* target_ = nullptr;
    ObjectSelector selector_ = nullptr;
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

/// An item drawn by up to three image nodes (normal, selected, disabled), usually sprites.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, ObjectSelector selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                  ObjectSelector selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

    bool init(Node* normal, Node* selected, Node* disabled, Ref* target, ObjectSelector selector);
    bool init(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

    const char* kind() const override { return "MenuItemSprite"; }
    std::string pictureName() const override;

    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return selectedImage_; }
    Node* disabledImage() const { return disabled_; }
    /// Replaces a picture (null removes it); the normal one also sets the item's content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    /// Colour and opacity go to the pictures, which are what the item draws.
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

protected:
    void replaceImage(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();

    Node* normal_ = nullptr;         // children of the item; the tree keeps them alive
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

/// A sprite item made from image files.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Ref* target, ObjectSelector selector);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Ref* target, ObjectSelector selector);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 MenuCallback callback);

    bool init(const std::string& normalFile, const std::string& selectedFile,
              const std::string& disabledFile, Ref* target, ObjectSelector selector);
    bool init(const std::string& normalFile, const std::string& selectedFile,
              const std::string& disabledFile, MenuCallback callback);

    const char* kind() const override { return "MenuItemImage"; }

    /// Replace a picture with a new sprite made from the file.
    void setNormalImageFile(const std::string& file);
    void setSelectedImageFile(const std::string& file);
    void setDisabledImageFile(const std::string& file);

private:
    static Node* spriteFor(const std::string& file);
};

/// An item that shows a label node; greyed while disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, Ref* target, ObjectSelector selector);
    static MenuItemLabel* create(Node* label, MenuCallback callback);

    bool init(Node* label, Ref* target, ObjectSelector selector);
    bool init(Node* label, MenuCallback callback);

    const char* kind() const override { return "MenuItemLabel"; }
    std::string pictureName() const override;

    Node* label() const { return label_; }
    /// Replaces the label (null allowed); the item's content size follows it.
    void setLabel(Node* label);
    /// Changes the text of a Label shown by the item; the item's content size follows it.
    /// Does nothing (logged) when the item shows no Label.
    void setString(const std::string& text);

    const Color3B& disabledColor() const { return disabledColor_; }
    void setDisabledColor(const Color3B& color);
    void setEnabled(bool enabled) override;

private:
    Node* label_ = nullptr;
    Color3B disabledColor_{126, 126, 126};
    Color3B enabledColor_;
};

}  // namespace engine
