#pragma once
// Sprites the scenes create, place and change through one small set of calls.

#include <string>

#include "ZebNodeOps.h"
#include "engine/nodes/Sprite.h"

namespace engine {
class SpriteFrame;
}

/// A sprite with the toolkit's setters (apply...), getters (fetch...) and creators (imageAdd);
/// the operations all wrappers share come from ZebVisualOps.
class ZebImage : public ZebVisualOps<engine::Sprite> {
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

    void applyRotation(float degrees) { setRotation(degrees); }
    void applyFlipX(bool flip) { setFlipX(flip); }
    void applyFlipY(bool flip) { setFlipY(flip); }
    /// Tint; each component keeps its low 8 bits.
    void applyColor(int r, int g, int b);
    /// Loads the file through the texture cache and shows it through the same texture rectangle.
    void imageChange(const std::string& file);

    engine::Vec2 fetchPosition() const { return position(); }
    float fetchRotation() const { return rotation(); }
    /// True when the sprite is not visible.
    bool fetchHidden() const { return !isVisible(); }
};
