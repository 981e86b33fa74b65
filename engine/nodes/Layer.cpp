#include "engine/nodes/Layer.h"

#include "engine/input/Input.h"
#include "engine/nodes/Renderer.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    // Position is the bottom-left corner; scaling and rotation pivot around the centre.
    setAnchorPoint(Vec2{0.5f, 0.5f});
    ignoreAnchorPointForPosition(true);
    setContentSize(Input::instance().winSize());
    return true;
}

// A registered layer is retained by the dispatchers, so it is never destroyed while registered.
Layer::~Layer() = default;

void Layer::setTouchEnabled(bool enabled) {
    // A repeated call with the same value stops here, so a running layer is not registered twice.
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    // Before the layer runs, only the flag changes; onEnter reads it later.
    if (!running_) return;
    if (enabled) registerWithTouchDispatcher();
    else unregisterWithTouchDispatcher();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    auto& keypad = Input::instance().keypadDispatcher();
    if (enabled) keypad.addDelegate(this, this);
    else keypad.removeDelegate(this);
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (accelerometerEnabled_ == enabled) return;
    accelerometerEnabled_ = enabled;
    if (!running_) return;
    auto& accelerometer = Input::instance().accelerometer();
    if (enabled) accelerometer.addDelegate(this, this);
    else accelerometer.removeDelegate(this);
}

void Layer::registerWithTouchDispatcher() {
    Input::instance().touchDispatcher().addStandardDelegate(this, this, 0);
}

void Layer::unregisterWithTouchDispatcher() {
    auto& touches = Input::instance().touchDispatcher();
    touches.removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    touches.removeDelegate(static_cast<StandardTouchDelegate*>(this));
}

void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) Input::instance().keypadDispatcher().addDelegate(this, this);
    if (accelerometerEnabled_) Input::instance().accelerometer().addDelegate(this, this);
    Node::onEnter();
}

void Layer::onExit() {
    // Unregistering always (not only when enabled) also covers a subclass that registered by hand.
    unregisterWithTouchDispatcher();
    Input::instance().keypadDispatcher().removeDelegate(this);
    Input::instance().accelerometer().removeDelegate(this);
    Node::onExit();
}

// False declines the touch; a targeted subclass must override this to claim one.
bool Layer::touchBegan(Touch*) { return false; }
void Layer::touchMoved(Touch*) {}
void Layer::touchEnded(Touch*) {}
void Layer::touchCancelled(Touch*) {}
void Layer::touchesBegan(const std::set<Touch*>&) {}
void Layer::touchesMoved(const std::set<Touch*>&) {}
void Layer::touchesEnded(const std::set<Touch*>&) {}
void Layer::touchesCancelled(const std::set<Touch*>&) {}
void Layer::keyBackClicked() {}
void Layer::didAccelerate(const Acceleration&) {}

// LayerColor ------------------------------------------------------------------------------------

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) { return createAutoreleased<LayerColor>(color); }

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init() { return init(Color4B{0, 0, 0, 0}); }

bool LayerColor::init(const Color4B& color) {
    const Size win = Input::instance().winSize();
    return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    // Layer::init sets the window size, so it must run before the requested size is stored.
    if (!Layer::init()) return false;
    // Alpha is split off into the opacity: {255, 0, 0, 128} becomes colour {255, 0, 0} and opacity
    // 128, which draw joins again.
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size{width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWindow) {
    // The rectangle starts at the local origin; toWindow supplies the placement.
    renderer.fillRect(toWindow, Rect{Vec2{}, contentSize_}, Color4B{color_.r, color_.g, color_.b, opacity_});
}

}  // namespace engine
