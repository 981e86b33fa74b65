/*
 * Creates menus and lays out their children. The btnAdd forms all go through single(), which
 * builds a one-item menu and attaches it to the parent, while btnAddWithArray leaves attaching to
 * the caller. The align methods measure the children present at the time of the call, so they must
 * run again after an item is added or resized.
 */
#include "ZebButton.h"

#include <vector>

#include "ZebConvert.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

ZebButton* ZebButton::single(engine::MenuItem* item, engine::Node* parent) {
    // A null item does not stop creation: the menu is still built and attached.
    if (!item) engine::log("ZebButton::btnAdd: no menu item; the menu is empty");
    auto* menu = engine::createAutoreleased<ZebButton>(std::vector<engine::MenuItem*>{item});
    if (!menu) return nullptr;
    if (parent) parent->addChild(menu, 0);
    else engine::log("ZebButton::btnAdd: no parent; the menu is not added");
    return menu;
}

ZebButton* ZebButton::btnAdd(engine::MenuItem* item, engine::Node* parent, float x, float y, ...) {
    ZebButton* menu = single(item, parent);
    if (menu) menu->setPosition(x, y);
    return menu;
}

ZebButton* ZebButton::btnAdd(engine::MenuItem* item, engine::Node* parent, ...) { return single(item, parent); }

ZebButton* ZebButton::btnAdd(engine::Node* parent, engine::MenuItem* item, ...) { return single(item, parent); }

ZebButton* ZebButton::btnAddWithArray(engine::Array* items) {
    std::vector<engine::MenuItem*> list;
    if (items) {
        for (engine::Ref* object : *items) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(object)) list.push_back(item);
            else engine::log("ZebButton::btnAddWithArray: skipped an object that is not a menu item");
        }
    }
    return engine::createAutoreleased<ZebButton>(list);
}

void ZebButton::applyPosition(const engine::Node* other) {
    if (!other) {
        engine::log("ZebButton::applyPosition: no node given; the position is unchanged");
        return;
    }
    setPosition(other->position());
}

void ZebButton::applyAlpha(float alpha) { setOpacity(zebLowByte(alpha)); }

void ZebButton::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per child, one more than there are
    // gaps: widths 40 and 60 with padding 5 give 105.
    float width = -padding;
    for (engine::Node* child : children_) width += child->contentSize().width * child->scaleX() + padding;
    float left = -width / 2;
    for (engine::Node* child : children_) {
        const float w = child->contentSize().width * child->scaleX();
        // left is the child's left edge, so its centre lies half a width further, at -32.5 and
        // 22.5 in that example. This fits children anchored at their middle.
        child->setPosition(left + w / 2, 0);
        left += w + padding;
    }
}

void ZebButton::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (engine::Node* child : children_) height += child->contentSize().height * child->scaleY() + padding;
    // y grows upwards, so the column starts at its top edge: heights 40 and 60 with padding 5 put
    // the centres at 32.5 and -22.5.
    float top = height / 2;
    for (engine::Node* child : children_) {
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition(0, top - h / 2);
        top -= h + padding;
    }
}
