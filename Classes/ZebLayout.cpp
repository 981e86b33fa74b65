/*
 * Derives the scale factors from the director's current window size, caching nothing; a 1536 x
 * 1024 window gives scaleX 2, scaleY 1 and baseScale 1.5.
 */
#include "ZebLayout.h"

#include "engine/director/Director.h"

engine::Size ZebLayout::windowSize() { return engine::Director::instance().winSize(); }

float ZebLayout::scaleX() { return windowSize().width / 768.0f; }

float ZebLayout::scaleY() { return windowSize().height * 0.0009765625f; }

float ZebLayout::baseScale() { return (scaleX() + scaleY()) / 2; }

engine::Vec2 ZebLayout::designPoint(float x, float y) {
    const engine::Size win = windowSize();
    return {x * (win.width / 768.0f), y * (win.height * 0.0009765625f)};
}
