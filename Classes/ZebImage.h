#pragma once
// Sprites the scenes create, place and change through one small set of calls.

#include <string>

#include "engine/actions/Action.h"
#include "engine/nodes/Sprite.h"

namespace engine {
class SpriteFrame;
}

/// A sprite with the toolkit's setters (apply...), getters (fetch...) and creators (imageAdd).
class ZebImage : public engine::Sprite {
public:
    /// A sprite of the file at (x, y) in window points, added to the parent at z 0.
    static ZebImage* imageAdd(engine::Node* parent, const std::string& file, float x, float y);
    /// The same with a z order of its own.
    static ZebImage* imageAdd(engine::Node* parent, const std::string& file, float x, float y, int z);
    /// Added to the parent at z 0, left at (0, 0).
    static ZebImage* imageAdd(engine::Node* parent, const std::string& file);
    /// Not added anywhere.
    static ZebImage* imageAdd(const std::string& file);
    /// Null when the frame is null or the sprite cannot be initialised.
    static ZebImage* imageAddWithSpriteFrame(engine::SpriteFrame* frame);
    /// The cached frame of that name; null (after a logged assertion) when the cache has none.
    static ZebImage* imageAddWithSpriteFrameName(const std::string& frameName);

    void applyPosition(float x, float y) { setPosition(x, y); }
    void applyPositionX(float x) { setPositionX(x); }
    void applyPositionY(float y) { setPositionY(y); }
    void applyRotation(float degrees) { setRotation(degrees); }
    void applyScale(float s) { setScale(s); }
    void applyScaleX(float s) { setScaleX(s); }
    void applyScaleY(float s) { setScaleY(s); }
    void applyHidden(bool hidden) { setVisible(!hidden); }
    /// Opacity = the value as an unsigned integer, low 8 bits (256.0 gives 0).
    void applyAlpha(float alpha);
    void applyTag(int tag) { setTag(tag); }
    void applyFlipX(bool flip) { setFlipX(flip); }
    void applyFlipY(bool flip) { setFlipY(flip); }
    void applyAnchorPoint(float x, float y) { setAnchorPoint(engine::Vec2{x, y}); }
    /// Tint; each component keeps its low 8 bits.
    void applyColor(int r, int g, int b);
    /// Sets the engine's ignore-anchor-for-position flag to the negation of the argument.
    void applyIgnoreAnchorePoint(bool value) { ignoreAnchorPointForPosition(!value); }
    void applyReorder(engine::Node* child, int z) { reorderChild(child, z); }
    void applyAction(engine::Action* action) { runAction(action); }
    void addObject(engine::Node* child) { addChild(child, 0); }
    /// Loads the file through the texture cache and shows it through the same texture rectangle.
    void imageChange(const std::string& file);

    engine::Vec2 fetchPosition() const { return position(); }
    float fetchPositionX() const { return positionX(); }
    float fetchPositionY() const { return positionY(); }
    float fetchRotation() const { return rotation(); }
    float fetchScale() const { return scale(); }
    float fetchScaleX() const { return scaleX(); }
    float fetchScaleY() const { return scaleY(); }
    int fetchTag() const { return tag(); }
    float fetchAlpha() const { return opacity(); }
    unsigned fetchRunAction() const { return numberOfRunningActions(); }
    /// True when the sprite is not visible.
    bool fetchHidden() const { return !isVisible(); }
    float fetchWidth() const { return contentSize().width; }
    float fetchHeight() const { return contentSize().height; }
    bool fetchIgnoreAnchorePoint() const { return ignoresAnchorPointForPosition(); }
};
