#pragma once
// Layers and colour layers the scenes group their nodes in.

#include "ZebNodeOps.h"
#include "engine/nodes/Layer.h"

/// A layer with the toolkit's setters, getters and creators (the shared ones from ZebNodeOps;
/// layers have no opacity, ignore-anchor or child operations of their own). The plain form
/// draws nothing; the colour form fills its content size with its colour (opacity of the fill
/// only).
class ZebLayer : public ZebNodeOps<engine::LayerColor> {
public:
    /// A plain layer added to the parent (z 0).
    static ZebLayer* layerAdd(engine::Node* parent);
    /// A window-sized colour layer (components 0-255) added to the parent (z 0).
    static ZebLayer* layerAdd(engine::Node* parent, int r, int g, int b, int opacity);
    /// The same with its content size set to width x height.
    static ZebLayer* layerAdd(engine::Node* parent, int r, int g, int b, int opacity, float width,
                              float height);

    const char* kind() const override { return filled_ ? "LayerColor" : "Layer"; }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& toWindow) override;

    void applyRotation(float degrees) { setRotation(degrees); }
    void applyContentSize(float width, float height) { setContentSize(engine::Size{width, height}); }
    /// A window point in the layer's own space (its world-to-node transform applied).
    engine::Vec2 ZebconvertToNodeSpace(const engine::Vec2& point) const { return convertToNodeSpace(point); }

    engine::Vec2 fetchPosition() const { return position(); }
    float fetchRotation() const { return rotation(); }
    /// The visible flag itself.
    bool checkHidden() const { return isVisible(); }
    bool checkTouchEnabled() const { return isTouchEnabled(); }

private:
    static ZebLayer* addTo(engine::Node* parent, ZebLayer* layer);
    bool filled_ = false;
};
