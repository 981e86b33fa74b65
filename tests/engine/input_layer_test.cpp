// Layers: size and placement, touch registration following the life cycle, colour layer drawing.

#include <set>
#include <vector>

#include "EngineTest.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"

namespace {

using engine::Director;
using engine::Layer;
using engine::LayerColor;
using engine::StandardTouchDelegate;
using engine::TargetedTouchDelegate;
using engine::Touch;
using engine::TouchPhase;

/// A layer that records the touch sets it receives.
class TouchLayer : public Layer {
public:
    static TouchLayer* create() { return engine::createAutoreleased<TouchLayer>(); }
    // One entry per call, holding how many touches came in that set.
    std::vector<size_t> began;
    void touchesBegan(const std::set<Touch*>& touches) override { began.push_back(touches.size()); }
};

/// A layer that takes touches one at a time, as the toolkit's shared menus do.
class TargetedLayer : public Layer {
public:
    static TargetedLayer* create() { return engine::createAutoreleased<TargetedLayer>(); }
    int began = 0;
    // Replaces the standard registration with a targeted one at priority 0 that does not swallow,
    // so a claimed touch can still reach other handlers.
    void registerWithTouchDispatcher() override {
        Director::instance().touchDispatcher().addTargetedDelegate(this, this, 0, false);
    }
    // The comma expression counts the call and then returns true, which claims the touch.
    bool touchBegan(Touch*) override { return ++began, true; }
};

class LayerTest : public enginetest::EngineTest {
protected:
    // Later tests add layers to the returned scene, and since it is already running, those layers
    // enter as they are added.
    engine::Scene* runScene() {
        auto* scene = engine::Scene::create();
        Director::instance().runWithScene(scene);
        frames(1);
        EXPECT_TRUE(scene->isRunning());
        return scene;
    }
    static bool standardRegistered(Layer* l) {
        // A layer is a delegate of both kinds and isRegistered is overloaded on them, so the cast
        // picks which registration is asked about.
        return Director::instance().touchDispatcher().isRegistered(static_cast<StandardTouchDelegate*>(l));
    }
    static bool targetedRegistered(Layer* l) {
        return Director::instance().touchDispatcher().isRegistered(static_cast<TargetedTouchDelegate*>(l));
    }
};

TEST_F(LayerTest, IsWindowSizedAndPlacedByItsCorner) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), (engine::Size{320, 480}));
    EXPECT_EQ(layer->anchorPoint(), (engine::Vec2{0.5f, 0.5f}));
    // The position therefore places the bottom-left corner, while scaling still works around the
    // anchor at the centre.
    EXPECT_TRUE(layer->ignoresAnchorPointForPosition());
    EXPECT_STREQ(layer->kind(), "Layer");
    // Scaled by half around its centre: the bottom-left corner moves to a quarter of the window.
    layer->setScale(0.5f);
    // Half of the lost width and height falls on each side: (320 - 160) / 2 = 80 and (480 - 240) /
    // 2 = 120.
    const engine::Rect box = layer->boundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 80);
    EXPECT_FLOAT_EQ(box.origin.y, 120);
}

TEST_F(LayerTest, TouchRegistrationFollowsTheLifeCycle) {
    engine::Scene* scene = runScene();
    TouchLayer* layer = TouchLayer::create();
    // Before the layer runs, the setter only remembers the wish; the registration follows when
    // addChild makes the layer enter.
    layer->setTouchEnabled(true);
    EXPECT_FALSE(standardRegistered(layer)) << "not running yet";
    scene->addChild(layer);
    EXPECT_TRUE(standardRegistered(layer)) << "entering registers";
    layer->setTouchEnabled(false);
    EXPECT_FALSE(standardRegistered(layer)) << "switched off while running";
    layer->setTouchEnabled(true);
    EXPECT_TRUE(standardRegistered(layer)) << "switched on while running";

    // The test owns this touch, uses it for two dispatches and releases it at the end.
    auto* touch = new Touch(1, Director::instance().convertToUI(engine::Vec2{10, 10}));
    Director::instance().touchDispatcher().dispatch(TouchPhase::Began, {touch});
    // With braces this is a vector of one element with the value 1, meaning one call that carried
    // one touch.
    EXPECT_EQ(layer->began, std::vector<size_t>{1});

    // Removing the layer drops the parent's reference, and this one keeps the layer readable for
    // the checks that follow.
    layer->retain();
    layer->removeFromParentAndCleanup(true);
    EXPECT_FALSE(standardRegistered(layer)) << "leaving unregisters";
    // Sends the same touch again to show that the layer is really not called, beyond what
    // isRegistered reports.
    Director::instance().touchDispatcher().dispatch(TouchPhase::Began, {touch});
    EXPECT_EQ(layer->began.size(), 1u);
    layer->release();
    touch->release();
}

TEST_F(LayerTest, TouchesOffByDefaultAndSubclassesChooseTheirRegistration) {
    engine::Scene* scene = runScene();
    TouchLayer* quiet = TouchLayer::create();
    TargetedLayer* targeted = TargetedLayer::create();
    targeted->setTouchEnabled(true);
    scene->addChild(quiet);
    scene->addChild(targeted);
    // This layer entered without its touch flag being set, so entering alone must not register it.
    EXPECT_FALSE(standardRegistered(quiet));
    EXPECT_TRUE(targetedRegistered(targeted));
    // The override replaces the default registration instead of adding to it, so the layer does
    // not get each touch twice.
    EXPECT_FALSE(standardRegistered(targeted));
    // Switching off must also undo a registration that the subclass chose for itself.
    targeted->setTouchEnabled(false);
    EXPECT_FALSE(targetedRegistered(targeted));
}

TEST_F(LayerTest, ReplacedSceneLayersAreUnregisteredAndFreed) {
    engine::Scene* scene = runScene();
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);
    Director::instance().replaceScene(engine::Scene::create());
    // The replacement is given two frames to happen. The old scene and its layer are not used
    // after it, since the test holds no reference to them.
    frames(2);
    auto& d = Director::instance();
    // A dispatcher retains the owner of what is registered, so an entry left behind would keep the
    // layer alive after its scene is gone.
    EXPECT_EQ(d.touchDispatcher().standardCount(), 0u);
    EXPECT_EQ(d.keypadDispatcher().delegateCount(), 0u);
    EXPECT_EQ(d.accelerometer().delegateCount(), 0u);
}

/// Records fills.
class FillRecorder : public engine::Renderer {
public:
    struct Fill {
        engine::Rect rect;
        engine::Color4B color;
    };
    std::vector<Fill> fills;
    void drawQuad(const engine::AffineTransform&, const engine::TexturedQuad&) override {}
    // The transform is ignored, so the recorded rectangles are in each layer's own coordinates and
    // start at 0, 0.
    void fillRect(const engine::AffineTransform&, const engine::Rect& r, engine::Color4B c) override {
        fills.push_back({r, c});
    }
};

TEST_F(LayerTest, ColourLayerFillsItsOwnSizeWithItsOwnColourOnly) {
    // Without a size the layer takes that of the window, and its opacity comes from the fourth
    // colour component, here 0.
    LayerColor* backdrop = LayerColor::create(engine::Color4B{255, 0, 0, 0});  // transparent
    LayerColor* patch = LayerColor::create(engine::Color4B{0, 0, 255, 200}, 30, 20);
    backdrop->addChild(patch);
    EXPECT_STREQ(backdrop->kind(), "LayerColor");
    EXPECT_EQ(backdrop->contentSize(), (engine::Size{320, 480}));
    EXPECT_EQ(backdrop->opacity(), 0);

    FillRecorder r;
    backdrop->visit(r, engine::AffineTransform::identity());
    // Two fills are expected, parent before child: a transparent layer still issues its fill, and
    // its children are still visited.
    ASSERT_EQ(r.fills.size(), 2u);
    EXPECT_EQ(r.fills[0].rect, (engine::Rect{0, 0, 320, 480}));
    EXPECT_EQ(r.fills[0].color, (engine::Color4B{255, 0, 0, 0}));
    EXPECT_EQ(r.fills[1].rect, (engine::Rect{0, 0, 30, 20}));
    EXPECT_EQ(r.fills[1].color, (engine::Color4B{0, 0, 255, 200})) << "the parent's opacity 0 must not reach it";

    patch->setColor(engine::Color3B{1, 2, 3});
    patch->setOpacity(9);
    // Clears the earlier fills, so that index 0 below is the one drawn with the new colour.
    r.fills.clear();
    patch->visit(r, engine::AffineTransform::identity());
    ASSERT_EQ(r.fills.size(), 1u);
    // Colour and opacity are set apart and joined when drawing: {1, 2, 3} with 9 gives {1, 2, 3,
    // 9}.
    EXPECT_EQ(r.fills[0].color, (engine::Color4B{1, 2, 3, 9}));
}

}  // namespace
