// A small application for the Java host's tests of the library's entry points: each event it
// sees becomes a call of a static method of com.quorvel.hosttest.Probe, which the host records.

#include <memory>
#include <set>
#include <string>

#include "NDKHelper.h"
#include "SplashkinApplication.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/View.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/services/JavaSide.h"
#include "engine/services/NotificationCenter.h"

namespace {

constexpr const char* kProbe = "com/quorvel/hosttest/Probe";
constexpr const char* kReturnsProbe = "()Lcom/quorvel/hosttest/Probe;";

void report(const std::string& event) { engine::JavaSide::callStaticVoidMethod(kProbe, event, "()V"); }

/// "TopLeft" and so on: which quarter of the 320 x 480 window a touch fell in.
std::string quarter(engine::Touch* touch) {
    engine::Vec2 p = touch->location();
    return std::string(p.y >= 240 ? "Top" : "Bottom") + (p.x < 160 ? "Left" : "Right");
}

class ProbeLayer : public engine::Layer {
public:
    static engine::Scene* scene(int generation) {
        engine::Scene* s = engine::Scene::create();
        ProbeLayer* layer = engine::createAutoreleased<ProbeLayer>();
        layer->generation_ = generation;
        s->addChild(layer);
        return s;
    }

    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        scheduleUpdate();
        NDKHelper::RemoveSelectorsInGroup("HelloWorldSelectors");
        NDKHelper::AddSelector("HelloWorldSelectors", "ChangeLabelSelector",
                               engine::nodeDataSelector(&ProbeLayer::home), this);
        NDKHelper::AddSelector("ProbeSelectors", "Echo", engine::nodeDataSelector(&ProbeLayer::echo), this);
        engine::NotificationCenter::instance().addObserver(
            this, engine::objectSelector(&ProbeLayer::surfaceRestored), engine::kEventComeToForeground);
        return true;
    }
    ~ProbeLayer() override { engine::NotificationCenter::instance().removeAllObservers(this); }

    void update(float) override {
        if (!ticked_) report("firstFrame");
        ticked_ = true;
    }
    void touchesBegan(const std::set<engine::Touch*>& touches) override {
        for (engine::Touch* t : touches) report("touchBegan" + quarter(t));
    }
    void touchesMoved(const std::set<engine::Touch*>& touches) override {
        report("touchesMoved" + std::to_string(touches.size()));
    }
    void touchesEnded(const std::set<engine::Touch*>& touches) override {
        for (engine::Touch* t : touches) report("touchEnded" + quarter(t));
    }
    void touchesCancelled(const std::set<engine::Touch*>& touches) override {
        report("touchesCancelled" + std::to_string(touches.size()));
    }
    void keyBackClicked() override {
        report("backKey");
        // An object from Java, then a method on it; and a method the Java side does not have.
        engine::JavaObject probe = engine::JavaSide::callStaticObjectMethod(kProbe, "getInstance", kReturnsProbe);
        engine::JavaSide::callVoidMethod(probe, "adhide", "()V");
        engine::JavaSide::callVoidMethod(probe, "notThere", "()V");
        engine::JavaSide::callStaticVoidMethod(kProbe, "missingStatic", "()V");
    }
    void didAccelerate(const engine::Acceleration& a) override {
        report(a.x > 1.5 ? "shaken" : "accelerated");
    }

    /// The home message: back to a fresh scene at once, as the game does.
    void home(engine::Node*, void*) {
        report("home" + std::to_string(generation_));
        engine::Director::instance().replaceScene(scene(generation_ + 1));
    }
    void echo(engine::Node*, void* data) {
        auto* dict = dynamic_cast<engine::Dictionary*>(static_cast<engine::Ref*>(data));
        if (!dict) return report("echoNoDictionary");
        const std::string word = dict->stringForKey("word", "none");
        // U+1F600 arrives from Java as a surrogate pair and must be one 4-byte sequence here.
        report(word == "\xF0\x9F\x98\x80" ? "echo_emoji" : "echo_" + word);
    }
    void surfaceRestored(engine::Ref*) { report("surfaceRestored"); }

private:
    int generation_ = 0;
    bool ticked_ = false;
};

class ProbeApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director& d = engine::Director::instance();
        d.openGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
        report("launched");
        // A Java method that throws: logged and cleared, the launch goes on.
        report("explode");
        d.runWithScene(ProbeLayer::scene(1));
        return true;
    }
    void applicationDidEnterBackground() override {
        engine::Director::instance().stopAnimation();
        report("background");
    }
    void applicationWillEnterForeground() override {
        engine::Director::instance().startAnimation();
        report("foreground");
    }
};

}  // namespace

std::unique_ptr<engine::Application> splashkinCreateApplication() { return std::make_unique<ProbeApplication>(); }
