// Weak references: they follow an object without keeping it alive and read null once it is gone.

#include "EngineTest.h"
#include "engine/base/Value.h"
#include "engine/nodes/Node.h"

namespace {

using engine::WeakRef;

/// Records, from inside its own destructor, what a weak reference to it reads at that moment.
class Probe : public engine::Ref {
public:
    explicit Probe(const void** seen) : seen_(seen) {}
    ~Probe() override { *seen_ = self.get(); }
    WeakRef<Probe> self;

private:
    const void** seen_;
};

class RefWeakTest : public enginetest::EngineTest {};

TEST_F(RefWeakTest, FollowsTheObjectWithoutOwningIt) {
    engine::Node* node = engine::Node::create();
    node->retain();
    WeakRef<engine::Node> weak(node);
    WeakRef<engine::Node> copy = weak;
    EXPECT_EQ(weak.get(), node);
    EXPECT_EQ(node->referenceCount(), 2u) << "one for the test, one for the pool; none for weak refs";

    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(weak.get(), node) << "still held by the test";

    node->release();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(copy.expired());
    EXPECT_TRUE(weak.refersTo(node)) << "the registration can still be found by its address";
}

TEST_F(RefWeakTest, ReadsGoneWhileDerivedDestructorsRun) {
    // A handler reached from a destructor must not find the half-destroyed object.
    const void* seen = &seen;
    auto* probe = new Probe(&seen);
    probe->self = WeakRef<Probe>(probe);
    probe->retain();
    probe->release();
    EXPECT_EQ(probe->self.get(), probe) << "a release that leaves a reference changes nothing";
    probe->release();
    EXPECT_EQ(seen, nullptr);
}

TEST_F(RefWeakTest, DirectDeleteAlsoExpires) {
    // Objects destroyed without release (a failed init deletes its object) expire too.
    auto* text = new engine::String("x");
    WeakRef<engine::String> weak(text);
    delete text;
    EXPECT_TRUE(weak.expired());
}

TEST_F(RefWeakTest, EmptyAndResetReferencesAreNull) {
    WeakRef<engine::Node> none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_FALSE(none.refersTo(nullptr));

    engine::Node* node = engine::Node::create();
    WeakRef<engine::Node> weak(node);
    weak.reset();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(weak.refersTo(node));
    engine::AutoreleasePool::current().drain();
}

}  // namespace
