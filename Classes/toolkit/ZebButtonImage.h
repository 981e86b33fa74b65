#pragma once
// Image menu items: the faces of the game's buttons.

#include <string>
#include <type_traits>

#include "ZebNodeOps.h"
#include "engine/nodes/MenuItem.h"

/// An image menu item with the toolkit's setters, getters and creators (the shared ones from
/// ZebVisualOps).
class ZebButtonImage : public ZebVisualOps<engine::MenuItemImage> {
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

    using ZebVisualOps<engine::MenuItemImage>::applyPosition;
    /// Puts the item where the other node is.
    void applyPosition(const engine::Node* other) { zebPlaceAt(this, other, "ZebButtonImage::applyPosition"); }
    /// Tint; each component converted to an unsigned byte (low 8 bits).
    void applyColor(float r, float g, float b);
    void applyEnabled(bool enabled) { setEnabled(enabled); }
    /// Replace the normal or selected picture with a new sprite of the file; a file that does
    /// not load leaves the picture as it was (logged).
    void changeNormalImage(const std::string& file);
    void changeSelectedImage(const std::string& file);

    engine::Vec2 fetchPosition() const { return position(); }
    /// The visible flag itself (true while shown), unlike ZebImage::fetchHidden.
    bool fetchHidden() const { return isVisible(); }
    bool fetchEnable() const { return isEnabled(); }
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
