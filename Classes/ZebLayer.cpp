/*
 * Creates layers, plain or filled with colour, and attaches them to a parent. filled_ separates
 * the two kinds: the coloured forms set it after creation, and draw() paints the colour only when
 * it is set.
 */
#include "ZebLayer.h"

#include "ZebConvert.h"
#include "engine/base/Log.h"

ZebLayer* ZebLayer::addTo(engine::Node* parent, ZebLayer* layer) {
    // Lets the creators pass on a failed creation without checking for it themselves.
    if (!layer) return nullptr;
    if (parent) parent->addChild(layer, 0);
    else engine::log("ZebLayer::layerAdd: no parent; the layer is not added");
    return layer;
}

ZebLayer* ZebLayer::layerAdd(engine::Node* parent) {
    return addTo(parent, engine::createAutoreleased<ZebLayer>());
}

ZebLayer* ZebLayer::layerAdd(engine::Node* parent, int r, int g, int b, int opacity) {
    // Each component is cut to its low byte, so 256 counts as 0.
    auto* layer = engine::createAutoreleased<ZebLayer>(
        engine::Color4B{zebLowByte(r), zebLowByte(g), zebLowByte(b), zebLowByte(opacity)});
    if (layer) layer->filled_ = true;
    return addTo(parent, layer);
}

ZebLayer* ZebLayer::layerAdd(engine::Node* parent, int r, int g, int b, int opacity, float width, float height) {
    auto* layer = engine::createAutoreleased<ZebLayer>(
        engine::Color4B{zebLowByte(r), zebLowByte(g), zebLowByte(b), zebLowByte(opacity)}, width, height);
    if (layer) layer->filled_ = true;
    return addTo(parent, layer);
}

void ZebLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& toWindow) {
    if (filled_) engine::LayerColor::draw(renderer, toWindow);
}
