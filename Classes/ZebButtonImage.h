#pragma once
// Image menu items: the faces of the game's buttons.

#include <string>
#include <type_traits>

#include "engine/actions/Action.h"
#include "engine/nodes/MenuItem.h"

/// An image menu item with the toolkit's setters, getters and creators.
class ZebButtonImage : public engine::MenuItemImage {
public:
    /// No target: activating the item does nothing.
    static ZebButtonImage* imageAdd(const std::string& normal, const std::string& selected);
    /// Activating calls (target->*selector)(item).
    static ZebButtonImage* imageAdd(const std::string& normal, const std::string& selected,
                                    engine::Ref* target, engine::ObjectSelector selector);
    /// With a disabled picture; null if the item cannot be initialised.
    static ZebButtonImage* imageAdd(const std::string& normal, const std::string& selected,
                                    const std::string& disabled);
    static ZebButtonImage* imageAdd(const std::string& normal, const std::string& selected,
                                    const std::string& disabled, engine::Ref* target,
                                    engine::ObjectSelector selector);
    /// A target method (of the target's class or one of its bases) taking the item as the
    /// caller's own type, such as int Scene::pick(ZebButtonImage*); its result is ignored. It is
    /// called only when the item is of that type. The target is not retained.
    template <class T, class C, class R, class Arg>
    static ZebButtonImage* imageAdd(const std::string& normal, const std::string& selected, T* target,
                                    R (C::*method)(Arg*));
    /// A target method without arguments, such as void Scene::menu().
    template <class T, class C, class R>
    static ZebButtonImage* imageAdd(const std::string& normal, const std::string& selected, T* target,
                                    R (C::*method)());

    void applyPosition(float x, float y) { setPosition(x, y); }
    /// Puts the item where the other node is.
    void applyPosition(const engine::Node* other);
    void applyPositionX(float x) { setPositionX(x); }
    void applyPositionY(float y) { setPositionY(y); }
    void applyScale(float s) { setScale(s); }
    void applyScaleX(float s) { setScaleX(s); }
    void applyScaleY(float s) { setScaleY(s); }
    void applyHidden(bool hidden) { setVisible(!hidden); }
    /// Opacity = the value as an unsigned integer, low 8 bits (256.0 gives 0).
    void applyAlpha(float alpha);
    void applyTag(int tag) { setTag(tag); }
    void applyAnchorPoint(float x, float y) { setAnchorPoint(engine::Vec2{x, y}); }
    /// Tint; each component converted to an unsigned byte (low 8 bits).
    void applyColor(float r, float g, float b);
    /// Sets the engine's ignore-anchor-for-position flag to the negation of the argument.
    void applyIgnoreAnchorePoint(bool value) { ignoreAnchorPointForPosition(!value); }
    void applyReorder(engine::Node* child, int z) { reorderChild(child, z); }
    void applyAction(engine::Action* action) { runAction(action); }
    void addObject(engine::Node* child) { addChild(child, 0); }
    void applyEnabled(bool enabled) { setEnabled(enabled); }
    /// Replace the normal or selected picture with a new sprite of the file; a file that does
    /// not load leaves the picture as it was (logged).
    void changeNormalImage(const std::string& file);
    void changeSelectedImage(const std::string& file);

    engine::Vec2 fetchPosition() const { return position(); }
    float fetchPositionX() const { return positionX(); }
    float fetchPositionY() const { return positionY(); }
    float fetchScale() const { return scale(); }
    float fetchScaleX() const { return scaleX(); }
    float fetchScaleY() const { return scaleY(); }
    int fetchTag() const { return tag(); }
    float fetchAlpha() const { return opacity(); }
    unsigned fetchRunAction() const { return numberOfRunningActions(); }
    /// The visible flag itself (true while shown), unlike ZebImage::fetchHidden.
    bool fetchHidden() const { return isVisible(); }
    bool fetchEnable() const { return isEnabled(); }
    float fetchWidth() const { return contentSize().width; }
    float fetchHeight() const { return contentSize().height; }
    bool fetchIgnoreAnchorePoint() const { return ignoresAnchorPointForPosition(); }
};

template <class T, class C, class R, class Arg>
ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected, T* target,
                                         R (C::*method)(Arg*)) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target");
    ZebButtonImage* item = imageAdd(normal, selected);
    if (item && target && method) {
        item->setCallback([target, method](engine::Ref* sender) {
            if (auto* arg = dynamic_cast<Arg*>(sender)) (target->*method)(arg);
        });
    }
    return item;
}

template <class T, class C, class R>
ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected, T* target,
                                         R (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target");
    ZebButtonImage* item = imageAdd(normal, selected);
    if (item && target && method) item->setCallback([target, method](engine::Ref*) { (target->*method)(); });
    return item;
}
