/*
 * Passes window measures on to ZebLayout, turns touches into GL coordinates and frees unused art
 * from the engine's caches.
 */
#include "Layout.h"

#include "ZebLayout.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/director/Touch.h"

engine::Size Layout::winSize() { return ZebLayout::windowSize(); }

float Layout::scaleX() { return ZebLayout::scaleX(); }

float Layout::scaleY() { return ZebLayout::scaleY(); }

float Layout::baseScale() { return ZebLayout::baseScale(); }

engine::Vec2 Layout::designPoint(float x, float y) { return ZebLayout::designPoint(x, y); }

// The set is ordered by pointer, so with several fingers down the one used is arbitrary, not the
// earliest.
engine::Vec2 Layout::touchPoint(const std::set<engine::Touch*>& touches, engine::Vec2 fallback) {
    if (touches.empty() || !*touches.begin()) return fallback;
    return touchPoint(*touches.begin());
}

engine::Vec2 Layout::touchPoint(const engine::Touch* touch) {
    if (!touch) return {};
    return engine::Director::instance().convertToGL(touch->locationInView());
}

void Layout::purgeCaches() {
    // Frames go first so that a texture held only by an unused frame can be dropped in the same
    // call.
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
    engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
}
