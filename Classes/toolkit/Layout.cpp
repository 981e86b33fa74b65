/*
 * Turns design-canvas measurements into window scales and points, and fits nodes, backdrops and
 * touches to the screen. Window and screen sizes are asked of the director on each call and
 * nothing is cached here, so a result kept by a caller goes stale if the window changes.
 */
#include "Layout.h"

#include <algorithm>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

engine::Size Layout::winSize() { return engine::Director::instance().winSize(); }

float Layout::scaleX() { return winSize().width / kCanvasWidth; }

// H times 1 / 1024, a power of two: exactly H / 1024.
float Layout::scaleY() { return winSize().height * 0.0009765625f; }

// At 320 x 480 this is (0.4167 + 0.46875) / 2, about 0.4427.
float Layout::baseScale() { return (scaleX() + scaleY()) / 2; }

engine::Rect Layout::visibleRect() { return engine::Director::instance().visibleRect(); }

// Null and other node types match neither cast and are left alone, so a button may lack some of
// its pictures.
void Layout::fillScreen(engine::Node* backdrop) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(backdrop)) {
        sprite->setFillsScreen(true);
    } else if (auto* item = dynamic_cast<engine::MenuItemSprite*>(backdrop)) {
        for (engine::Node* picture : {item->normalImage(), item->selectedImage(), item->disabledImage()})
            fillScreen(picture);
    }
}

// Each axis is handled alone, and a coordinate from 0 to the window size stays put. With a visible
// minX of -40, x = -50 becomes -90; the clamp to 0 keeps the point from ever being pulled inward.
engine::Vec2 Layout::offScreen(engine::Vec2 p) {
    const engine::Rect screen = visibleRect();
    const engine::Size win = winSize();
    if (p.x < 0) p.x += std::min(0.0f, screen.minX());
    else if (p.x > win.width) p.x += std::max(0.0f, screen.maxX() - win.width);
    if (p.y < 0) p.y += std::min(0.0f, screen.minY());
    else if (p.y > win.height) p.y += std::max(0.0f, screen.maxY() - win.height);
    return p;
}

engine::Vec2 Layout::designPoint(float x, float y) {
    const engine::Size win = winSize();
    return {x * (win.width / kCanvasWidth), y * (win.height * 0.0009765625f)};
}

// The set is ordered by pointer, so the touch picked need not be the earliest one.
engine::Vec2 Layout::touchPoint(const std::set<engine::Touch*>& touches, engine::Vec2 fallback) {
    if (touches.empty() || !*touches.begin()) return fallback;
    return touchPoint(*touches.begin());
}

engine::Vec2 Layout::touchPoint(const engine::Touch* touch) {
    if (!touch) return {};
    return engine::Director::instance().convertToGL(touch->locationInView());
}

void Layout::purgeCaches() {
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
}

// Replaces the node's scale instead of multiplying it, so repeated calls do not compound.
void Layout::applyFit(engine::Node* node, Fit fit, engine::Vec2 factor) {
    if (!node) return;
    switch (fit) {
        case Fit::PerAxis: node->setScale(factor.x * scaleX(), factor.y * scaleY()); break;
        case Fit::Base: node->setScale(factor.x * baseScale(), factor.y * baseScale()); break;
        case Fit::Hidden: node->setScale(0); break;
        case Fit::Keep: break;
    }
}
