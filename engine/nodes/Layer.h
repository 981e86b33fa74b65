#pragma once
// Layers: window-sized nodes that take touches, the back key and accelerometer samples.

#include <set>

#include "engine/input/Accelerometer.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/nodes/Node.h"

namespace engine {

/// A window-sized node that registers its input handlers while it is running and enabled.
class Layer : public Node,
              public TargetedTouchDelegate,
              public StandardTouchDelegate,
              public KeypadDelegate,
              public AccelerometerDelegate {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    const char* kind() const override { return "Layer"; }

    /// Touch delivery on or off; takes effect at once while the layer is running.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// Back key delivery on or off.
    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }

    /// How the layer joins the touch dispatcher; by default a standard handler of priority 0.
    /// Subclasses that want one touch at a time register a targeted handler here instead.
    virtual void registerWithTouchDispatcher();
    /// Removes whichever touch registration the layer made.
    virtual void unregisterWithTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    // Single-touch handlers (used when registered as a targeted handler).
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    // Multi-touch handlers (used with the default standard registration).
    void touchesBegan(const std::set<Touch*>& touches) override;
    void touchesMoved(const std::set<Touch*>& touches) override;
    void touchesEnded(const std::set<Touch*>& touches) override;
    void touchesCancelled(const std::set<Touch*>& touches) override;

    void keyBackClicked() override;
    void didAccelerate(const Acceleration& acceleration) override;

protected:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool accelerometerEnabled_ = false;
};

/// A layer filled with one colour; its opacity and colour apply to the fill only, not to children.
class LayerColor : public Layer {
public:
    /// Transparent black, window-sized.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    const char* kind() const override { return "LayerColor"; }

    void draw(Renderer& renderer, const AffineTransform& toWindow) override;
};

}  // namespace engine
