/*
 * Creates image menu items and swaps their pictures afterwards. The imageAdd forms differ only in
 * which arguments they fill in: all of them pass two pictures, a disabled picture, a target and a
 * selector to the same creation call. The change methods load through pictureOf and touch the item
 * only once a sprite exists.
 */
#include "ZebButtonImage.h"

#include "ZebConvert.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected) {
    // The null target and selector leave the item without a callback; the templated imageAdd forms
    // start from this one and set theirs afterwards.
    return engine::createAutoreleased<ZebButtonImage>(normal, selected, std::string(), nullptr, nullptr);
}

ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected,
                                         engine::Ref* target, engine::ObjectSelector selector) {
    return engine::createAutoreleased<ZebButtonImage>(normal, selected, std::string(), target, selector);
}

ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected,
                                         const std::string& disabled) {
    return engine::createAutoreleased<ZebButtonImage>(normal, selected, disabled, nullptr, nullptr);
}

ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, engine::Ref* target,
                                         engine::ObjectSelector selector) {
    return engine::createAutoreleased<ZebButtonImage>(normal, selected, disabled, target, selector);
}

void ZebButtonImage::applyColor(float r, float g, float b) {
    // The float overload of zebLowByte applies here: 300.0 becomes 44 and -1.0 becomes 0, whereas
    // the int overload would turn -1 into 255.
    setColor(engine::Color3B{zebLowByte(r), zebLowByte(g), zebLowByte(b)});
}

namespace {

// A new sprite of the file, or null (logged as `who`) when the file does not load.
engine::Sprite* pictureOf(const std::string& file, const char* who) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) engine::log("%s: image '%s' not found; the picture is unchanged", who, file.c_str());
    return sprite;
}

}  // namespace

void ZebButtonImage::changeNormalImage(const std::string& file) {
    // The new sprite is made before the old one is replaced, so a failed load cannot leave the
    // item without its face.
    if (engine::Sprite* sprite = pictureOf(file, "ZebButtonImage::changeNormalImage")) setNormalImage(sprite);
}

void ZebButtonImage::changeSelectedImage(const std::string& file) {
    if (engine::Sprite* sprite = pictureOf(file, "ZebButtonImage::changeSelectedImage")) setSelectedImage(sprite);
}
