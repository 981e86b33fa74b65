/*
 * Creates image menu items and changes their look afterwards. The four imageAdd forms here differ
 * only in which arguments they fill in; all lead to the same five-argument initialisation, and
 * none adds the item to a menu. Picture changes build the new sprite first and touch the item only
 * once that has succeeded.
 */
#include "ZebButtonImage.h"

#include "ZebConvert.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

// The header's template forms also start from this one and then set a callback of their own.
ZebButtonImage* ZebButtonImage::imageAdd(const std::string& normal, const std::string& selected) {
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

void ZebButtonImage::applyPosition(const engine::Node* other) {
    if (!other) {
        engine::log("ZebButtonImage::applyPosition: no node given; the position is unchanged");
        return;
    }
    setPosition(other->position());
}

// The scale is 0 to 255, not 0 to 1: an alpha of 1.0 gives opacity 1, almost transparent.
void ZebButtonImage::applyAlpha(float alpha) { setOpacity(zebLowByte(alpha)); }

void ZebButtonImage::applyColor(float r, float g, float b) {
    // Components wrap instead of clamping: 256 becomes 0 and 300 becomes 44.
    setColor(engine::Color3B{zebLowByte(r), zebLowByte(g), zebLowByte(b)});
}

void ZebButtonImage::changeNormalImage(const std::string& file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) {
        engine::log("ZebButtonImage::changeNormalImage: image '%s' not found; the picture is unchanged",
                    file.c_str());
        return;
    }
    setNormalImage(sprite);
}

// Replaces the selected face only; a button whose whole look changes needs changeNormalImage as
// well.
void ZebButtonImage::changeSelectedImage(const std::string& file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) {
        engine::log("ZebButtonImage::changeSelectedImage: image '%s' not found; the picture is unchanged",
                    file.c_str());
        return;
    }
    setSelectedImage(sprite);
}
