/*
 * Creates plain and coloured layers from one class and attaches them to a parent. The filled_ flag
 * tells the two apart: draw() and kind() both depend on it.
 */
#include "ZebLayer.h"

ZebLayer* ZebLayer::addTo(engine::Node* parent, ZebLayer* layer) {
    zebAddToParent(parent, layer, 0, "ZebLayer::layerAdd");
    return layer;
}

ZebLayer* ZebLayer::layerAdd(engine::Node* parent) {
    return addTo(parent, engine::createAutoreleased<ZebLayer>());
}

ZebLayer* ZebLayer::layerAdd(engine::Node* parent, int r, int g, int b, int opacity) {
    // Components wrap at 256, so an opacity of 256 becomes 0 and the fill turns transparent.
    auto* layer = engine::createAutoreleased<ZebLayer>(
        engine::Color4B{zebLowByte(r), zebLowByte(g), zebLowByte(b), zebLowByte(opacity)});
    // Without this flag the colour would be stored but never drawn.
    if (layer) layer->filled_ = true;
    return addTo(parent, layer);
}

ZebLayer* ZebLayer::layerAdd(engine::Node* parent, int r, int g, int b, int opacity, float width, float height) {
    ZebLayer* layer = layerAdd(parent, r, g, b, opacity);
    if (layer) layer->applyContentSize(width, height);
    return layer;
}

void ZebLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& toWindow) {
    if (filled_) engine::LayerColor::draw(renderer, toWindow);
}
