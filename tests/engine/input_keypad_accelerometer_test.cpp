// Back-key and accelerometer dispatch: registration order, ownership, changes during a dispatch,
// and layers receiving them only while running with the input enabled.

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"

namespace {

using engine::Acceleration;
using engine::Accelerometer;
using engine::KeypadDispatcher;

/// A handler of both kinds noting its name; the hook runs inside its next call.
class Listener : public engine::Ref, public engine::KeypadDelegate, public engine::AccelerometerDelegate {
public:
    // The journal is borrowed, so it has to outlive the listener. The destroyed flag is optional
    // and is written by the destructor, which lets a test see that the object was freed without
    // reading freed memory.
    Listener(std::string name, std::vector<std::string>* journal, bool* destroyed = nullptr)
        : name_(std::move(name)), journal_(journal), destroyed_(destroyed) {}
    ~Listener() override {
        if (destroyed_) *destroyed_ = true;
    }
    // Empty by default, and empty again once it has run. Tests use it to change the registrations
    // from inside a dispatch.
    std::function<void()> hook;
    void keyBackClicked() override { heard("back"); }
    // The x value is cut to an int, so tests pass whole numbers: x = 2 gives "accel2", the same
    // text that AccelerometerSide::word(2) builds.
    void didAccelerate(const Acceleration& a) override { heard("accel" + std::to_string(int(a.x))); }

private:
    void heard(const std::string& what) {
        // The entry is written before the hook runs, so the journal holds this call even when the
        // hook removes the listener.
        journal_->push_back(name_ + ":" + what);
        // The hook is moved out and cleared before it is called, so it runs once, and the
        // temporary keeps the closure alive until the call returns, whatever the hook does to the
        // registrations.
        if (hook) std::exchange(hook, nullptr)();
    }
    std::string name_;
    std::vector<std::string>* journal_;
    bool* destroyed_;
};

/// Both dispatchers behind one face, so each behaviour is checked on both.
struct KeypadSide {
    KeypadDispatcher d;
    // One object fills both roles, the reference-counted owner and the delegate that is called.
    void add(Listener* l) { d.addDelegate(l, l); }
    void remove(Listener* l) { d.removeDelegate(l); }
    // A back click carries no value, so the number is dropped and two fires leave identical "back"
    // entries.
    void fire(int) { d.dispatchBackClicked(); }
    size_t count() const { return d.delegateCount(); }
    static std::string word(int) { return "back"; }
};
struct AccelerometerSide {
    Accelerometer d;
    void add(Listener* l) { d.addDelegate(l, l); }
    void remove(Listener* l) { d.removeDelegate(l); }
    void fire(int x) { d.dispatch(Acceleration{double(x), 0, 0, 0}); }
    size_t count() const { return d.delegateCount(); }
    static std::string word(int x) { return "accel" + std::to_string(x); }
};

// The typed suite builds this fixture around one side at a time, so a test body may use only what
// both sides offer: add, remove, fire, count and word.
template <class Side>
class SimpleDispatchTest : public enginetest::EngineTest {
protected:
    void TearDown() override {
        // The dispatcher gives up its references first, so the releases below drop the fixture's
        // own, before the engine is torn down.
        side.d.removeAllDelegates();
        for (Listener* l : owned_) l->release();
        EngineTest::TearDown();
    }
    Listener* listener(const std::string& name) {
        // The reference that comes with new stays with the fixture until TearDown, so a listener
        // made here survives being removed from the dispatcher in mid-test.
        owned_.push_back(new Listener(name, &journal));
        return owned_.back();
    }
    // Builds the entry expected from one call: heard("a", 1) is "a:back" on the keypad side and
    // "a:accel1" on the accelerometer side.
    std::string heard(const std::string& name, int x) { return name + ":" + Side::word(x); }

    Side side;
    std::vector<std::string> journal;

private:
    std::vector<Listener*> owned_;
};

using Sides = ::testing::Types<KeypadSide, AccelerometerSide>;
TYPED_TEST_SUITE(SimpleDispatchTest, Sides);

TYPED_TEST(SimpleDispatchTest, RegistrationOrderAndNoDuplicates) {
    Listener* a = this->listener("a");
    Listener* b = this->listener("b");
    // Counts are compared with this baseline, so the test does not depend on what a new object
    // starts with.
    const unsigned before = a->referenceCount();
    this->side.add(b);
    this->side.add(a);
    // The repeated add must change nothing: the count stays at 2, and b keeps its first place and
    // is called once, ahead of a.
    this->side.add(b);
    EXPECT_EQ(a->referenceCount(), before + 1);
    EXPECT_EQ(this->side.count(), 2u);
    this->side.fire(1);
    EXPECT_EQ(this->journal, (std::vector<std::string>{this->heard("b", 1), this->heard("a", 1)}));
    this->side.remove(a);
    EXPECT_EQ(a->referenceCount(), before);
}

TYPED_TEST(SimpleDispatchTest, ChangesDuringDispatchApplyAfterIt) {
    Listener* first = this->listener("first");
    Listener* removed = this->listener("removed");
    Listener* added = this->listener("added");
    // The two changes are not alike. The removed listener is next in line yet must not hear event
    // 1, while the added one must wait for event 2.
    first->hook = [&] {
        this->side.remove(removed);
        this->side.add(added);
    };
    this->side.add(first);
    this->side.add(removed);
    this->side.fire(1);
    this->side.fire(2);
    EXPECT_EQ(this->journal, (std::vector<std::string>{this->heard("first", 1), this->heard("first", 2),
                                                       this->heard("added", 2)}));
}

TYPED_TEST(SimpleDispatchTest, OwnerRemovedDuringDispatchLivesUntilItEnds) {
    bool destroyed = false;
    // Made by hand because listener() would keep a reference for the fixture, and the object could
    // then not die inside the test.
    auto* self = new Listener("self", &this->journal, &destroyed);
    this->side.add(self);
    self->release();  // the dispatcher's reference is the last one
    bool aliveAfterRemoval = false;
    // The flag is read while the listener's own callback is still on the stack, which is the
    // moment when freeing it would pull the object from under its running method.
    self->hook = [&] {
        this->side.remove(self);
        aliveAfterRemoval = !destroyed;
    };
    this->side.fire(1);
    EXPECT_TRUE(aliveAfterRemoval);
    // By the time fire has returned, the dispatcher must have dropped the reference it held back.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(this->side.count(), 0u);
}

// --- layers -----------------------------------------------------------------------------------

/// A layer counting what reaches it.
class CountingLayer : public engine::Layer {
public:
    static CountingLayer* create() { return engine::createAutoreleased<CountingLayer>(); }
    int backs = 0;
    // Holds the x of each sample in order of arrival, so both the number of calls and their values
    // can be checked.
    std::vector<double> samples;
    void keyBackClicked() override { ++backs; }
    void didAccelerate(const Acceleration& a) override { samples.push_back(a.x); }
};

class LayerInputTest : public enginetest::EngineTest {
protected:
    engine::Scene* runScene() {
        auto* scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        // The scene is expected to be running only after a frame has passed. The check below is an
        // EXPECT because gtest's ASSERT macros need a function that returns void.
        frames(1);
        EXPECT_TRUE(scene->isRunning());
        return scene;
    }
};

TEST_F(LayerInputTest, BackKeyAndAccelerometerReachOnlyRunningLayersThatEnabledThem) {
    engine::Scene* scene = runScene();
    auto* keys = CountingLayer::create();
    keys->setKeypadEnabled(true);
    auto* tilt = CountingLayer::create();
    tilt->setAccelerometerEnabled(true);
    auto* neither = CountingLayer::create();
    auto* offstage = CountingLayer::create();  // enabled but never entered
    // This layer never gets a parent, so the test holds its own reference, paired with the release
    // at the end.
    offstage->retain();
    offstage->setKeypadEnabled(true);
    offstage->setAccelerometerEnabled(true);
    // The scene is already running, so adding a layer makes it enter, and the flags set above turn
    // into registrations here.
    for (auto* l : {keys, tilt, neither}) scene->addChild(l);

    auto& director = engine::Director::instance();
    director.keypadDispatcher().dispatchBackClicked();
    director.accelerometer().dispatch(Acceleration{0.5, 0, -1, 1.0});
    EXPECT_EQ(keys->backs, 1);
    EXPECT_TRUE(keys->samples.empty());
    EXPECT_EQ(tilt->backs, 0);
    EXPECT_EQ(tilt->samples, std::vector<double>{0.5});
    // Neither term can be negative, so a sum of 0 proves both are 0.
    EXPECT_EQ(neither->backs + int(neither->samples.size()), 0);
    EXPECT_EQ(offstage->backs + int(offstage->samples.size()), 0);

    // Switching off while running, and leaving the scene, both stop delivery at once.
    keys->setKeypadEnabled(false);
    // The test holds no reference to tilt, so from here on it checks the dispatcher's count and
    // leaves the layer alone.
    tilt->removeFromParentAndCleanup(true);
    director.keypadDispatcher().dispatchBackClicked();
    director.accelerometer().dispatch(Acceleration{0.25, 0, 0, 2.0});
    EXPECT_EQ(keys->backs, 1);
    // Zero also shows that offstage never got onto the list, although its flag is still on.
    EXPECT_EQ(director.keypadDispatcher().delegateCount(), 0u);
    EXPECT_EQ(director.accelerometer().delegateCount(), 0u);
    offstage->release();
}

TEST_F(LayerInputTest, EnablingWhileRunningRegistersAtOnce) {
    engine::Scene* scene = runScene();
    auto* layer = CountingLayer::create();
    scene->addChild(layer);
    // The layer has already entered, so no life cycle step follows that could register it; the
    // setters must do so themselves.
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    engine::Director::instance().keypadDispatcher().dispatchBackClicked();
    engine::Director::instance().accelerometer().dispatch(Acceleration{1, 0, 0, 0});
    EXPECT_EQ(layer->backs, 1);
    EXPECT_EQ(layer->samples.size(), 1u);
}

}  // namespace
