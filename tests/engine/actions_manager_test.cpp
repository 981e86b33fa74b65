// The action manager: order, removal of finished actions, pausing, and call-backs that stop
// actions or remove their node while they run.

#include <string>
#include <vector>

#include "actions_fixture.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Value.h"

namespace enginetest {
namespace {

using namespace engine;

// A node that counts its destruction and offers call-back methods.
class Tracked : public Node {
public:
    static Tracked* create() { return createAutoreleased<Tracked>(); }
    ~Tracked() override { ++destroyed; }
    void ping() { ++pings; }
    void stopAllOf(Node* n) { n->stopAllActions(); }
    void removeSelf(Node* n) { n->removeFromParentAndCleanup(true); }
    void withData(Node* n, void* data) { *static_cast<Node**>(data) = n; }
    void withObject(Ref* o) { object = o; }

    static inline int destroyed = 0;
    int pings = 0;
    Ref* object = nullptr;
};

class ActionsManagerTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        Tracked::destroyed = 0;
    }
};

TEST_F(ActionsManagerTest, FinishedActionsAreRemovedAndTheCountDrops) {
    Node* n = makeNode();
    run(n, MoveBy::create(0.5f, {1, 0}));
    run(n, RotateBy::create(1, 10));
    run(makeNode(), RepeatForever::create(RotateBy::create(1, 10)));
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
    EXPECT_EQ(manager().size(), 3u);
    step(0);
    step(0.5f);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    step(0.5f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(manager().size(), 1u);
}

TEST_F(ActionsManagerTest, TargetsRunInOrderOfFirstActionAndActionsInOrderAdded) {
    Node* a = makeNode();
    Node* b = makeNode();
    run(a, mark("a1"));
    run(b, mark("b1"));
    run(a, mark("a2"));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b1"}));
}

TEST_F(ActionsManagerTest, PausedTargetsDoNotAdvanceAndResumeWhereTheyWere) {
    Node* n = makeNode();
    n->runAction(MoveBy::create(1, {10, 0}));  // not in a running scene: waits
    EXPECT_TRUE(manager().isTargetPaused(n));
    step(0.25f, 4);
    EXPECT_FLOAT_EQ(n->positionX(), 0);
    n->onEnter();
    step(0.25f);  // first step: the start
    step(0.25f);
    EXPECT_FLOAT_EQ(n->positionX(), 2.5f);
    n->onExit();
    step(0.25f, 8);
    EXPECT_FLOAT_EQ(n->positionX(), 2.5f);
    n->onEnter();
    step(0.25f);
    EXPECT_FLOAT_EQ(n->positionX(), 5);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

TEST_F(ActionsManagerTest, CallbackMayStopEveryActionOfItsNodeEvenItsOwnSequence) {
    Node* n = makeNode();
    Node* other = makeNode();
    RefPtr<Tracked> receiver(Tracked::create());
    run(n, Sequence::create({DelayTime::create(0.1f),
                             CallFuncN::create(receiver.get(), nodeSelector(&Tracked::stopAllOf)),
                             mark("after the stop")}));
    run(n, RotateBy::create(1, 90));
    run(other, RotateBy::create(1, 90));
    step(0);
    step(0.1f);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(other->numberOfRunningActions(), 1u);
    step(0.1f);
    // The rotation added after the sequence never got its step in the stopping frame.
    EXPECT_FLOAT_EQ(n->rotation(), 0);
    EXPECT_NEAR(other->rotation(), 18, 1e-4f);
}

TEST_F(ActionsManagerTest, CallbackMayRemoveItsNodeFromTheTree) {
    RefPtr<Node> parent(Node::create());
    Tracked* child = Tracked::create();
    parent->addChild(child);
    RefPtr<Tracked> receiver(Tracked::create());
    run(child, Sequence::create({DelayTime::create(0.1f),
                                 CallFuncN::create(receiver.get(), nodeSelector(&Tracked::removeSelf)),
                                 mark("after the removal")}));
    run(child, MoveBy::create(1, {5, 5}));
    AutoreleasePool::current().drain();  // now only the tree and the running actions hold it
    step(0);
    step(0.1f);
    EXPECT_EQ(parent->childrenCount(), 0u);
    EXPECT_EQ(Tracked::destroyed, 1);  // freed once its last action let go, after the step
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(manager().size(), 0u);
    step(0.1f);
}

TEST_F(ActionsManagerTest, CallbackTargetsStayAliveUntilTheCallbackIsGone) {
    Node* n = makeNode();
    Tracked* receiver = Tracked::create();
    Node* seenNode = nullptr;
    RefPtr<engine::String> payload(engine::String::create("payload"));
    run(n, Sequence::create({DelayTime::create(0.5f),
                             CallFunc::create(receiver, callSelector(&Tracked::ping)),
                             CallFuncND::create(receiver, nodeDataSelector(&Tracked::withData), &seenNode),
                             CallFuncO::create(receiver, objectSelector(&Tracked::withObject), payload.get()),
                             DelayTime::create(0.5f)}));
    AutoreleasePool::current().drain();  // nothing but the call-backs holds the receiver now
    EXPECT_EQ(Tracked::destroyed, 0);
    step(0);
    step(0.5f);
    EXPECT_EQ(Tracked::destroyed, 0);
    EXPECT_EQ(receiver->pings, 1);
    EXPECT_EQ(seenNode, n);
    EXPECT_EQ(receiver->object, payload.get());
    step(0.5f);
    EXPECT_EQ(Tracked::destroyed, 1);  // the finished sequence released it
}

TEST_F(ActionsManagerTest, StopAllActionsCalledByTheNodeDoesNotFreeItUnderIt) {
    Tracked* n = Tracked::create();
    n->onEnter();
    n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    AutoreleasePool::current().drain();
    EXPECT_EQ(Tracked::destroyed, 0);  // the running action keeps its node
    n->onExit();
    n->stopAllActions();  // the node's own method: it must survive to the end of it
    EXPECT_EQ(Tracked::destroyed, 0);
    AutoreleasePool::current().drain();
    EXPECT_EQ(Tracked::destroyed, 1);
}

TEST_F(ActionsManagerTest, CallbackMayChangeOtherActionsAndAddNewOnes) {
    Node* a = makeNode();
    Node* b = makeNode();
    Node* c = makeNode();
    run(a, CallFunc::create([&] {
        a->stopActionByTag(7);  // a later action of the entry being stepped
        b->stopAllActions();    // a target not stepped yet
        manager().removeAllActionsFromTarget(c);
        manager().addAction(MoveBy::create(0, {3, 0}), a, false);
        manager().addAction(MoveBy::create(0, {0, 4}), makeNode(), false);
    }));
    run(a, mark("a later"))->setTag(7);
    run(a, mark("a last"));
    run(b, mark("b"));
    run(c, mark("c"));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"a last"}));
    EXPECT_EQ(a->positionX(), 0);  // added during the update: starts on the next one
    EXPECT_EQ(manager().size(), 2u);
    step(kFrame);
    EXPECT_EQ(a->positionX(), 3);
    EXPECT_EQ(manager().size(), 0u);
}

TEST_F(ActionsManagerTest, CallbackMayPauseItsOwnTarget) {
    Node* n = makeNode();
    run(n, Sequence::create({CallFunc::create([&] { manager().pauseTarget(n); })}));
    run(n, mark("waits"));
    step(kFrame);
    EXPECT_TRUE(calls.empty());
    manager().resumeTarget(n);
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"waits"}));
}

TEST_F(ActionsManagerTest, CallbackMayRemoveEveryAction) {
    Node* a = makeNode();
    Node* b = makeNode();
    run(a, Sequence::create({mark("first"), CallFunc::create([&] { manager().removeAllActions(); }),
                             mark("never")}));
    run(a, mark("never either"));
    run(b, mark("nor this"));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(manager().size(), 0u);
}

TEST_F(ActionsManagerTest, TagsFindAndStopActions) {
    Node* n = makeNode();
    Action* a = MoveBy::create(1, {1, 0});
    a->setTag(3);
    Action* b = RotateBy::create(1, 1);
    b->setTag(4);
    n->runAction(a);
    n->runAction(b);
    EXPECT_EQ(n->actionByTag(4), b);
    EXPECT_EQ(n->actionByTag(5), nullptr);
    n->stopActionByTag(3);
    EXPECT_EQ(n->actionByTag(3), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    n->stopAction(b);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->stopAction(b);  // no longer running: nothing happens
    n->stopActionByTag(9);
    EXPECT_EQ(manager().size(), 0u);
}

TEST_F(ActionsManagerTest, AnActionRunsOnOneNodeAtATime) {
    Node* a = makeNode();
    Node* b = makeNode();
    MoveBy* move = MoveBy::create(1, {10, 0});
    run(a, move);
    run(b, move);
    EXPECT_TRUE(logContains("already running"));
    EXPECT_EQ(b->numberOfRunningActions(), 0u);
    step(0);
    step(1);
    EXPECT_FLOAT_EQ(a->positionX(), 10);
    EXPECT_FLOAT_EQ(b->positionX(), 0);
    run(b, move);  // finished: free to run again
    EXPECT_EQ(b->numberOfRunningActions(), 1u);
    EXPECT_EQ(b->runAction(nullptr), nullptr);  // logged, not a crash
}

// Many targets stopped at once (a scene torn down, a call-back clearing the others): the rest
// keep their order and their progress, and every stopped target is let go of at once.
TEST_F(ActionsManagerTest, ManyTargetsStoppedAtOnceLeaveTheOthersInOrder) {
    constexpr int kCount = 100;
    std::vector<Node*> nodes;
    for (int i = 0; i < kCount; ++i) {
        Node* n = makeNode();
        nodes.push_back(n);
        run(n, RepeatForever::create(Sequence::create({mark(std::to_string(i))})));
    }
    auto everyFifth = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kCount; i += 5) out.push_back(std::to_string(i));
        return out;
    };
    // Outside an update: four targets in five go.
    for (int i = 0; i < kCount; ++i)
        if (i % 5 != 0) nodes[size_t(i)]->stopAllActions();
    AutoreleasePool::current().drain();
    EXPECT_EQ(manager().size(), size_t(kCount / 5));
    for (int i = 1; i < kCount; i += 5) EXPECT_EQ(nodes[size_t(i)]->referenceCount(), 1u) << i;
    step(kFrame);
    EXPECT_EQ(calls, everyFifth());

    // A stopped target runs again, after the ones that kept running.
    calls.clear();
    run(nodes[1], mark("again"));
    step(kFrame);
    std::vector<std::string> expected = everyFifth();
    expected.push_back("again");
    EXPECT_EQ(calls, expected);

    // Inside an update: the first target stops every other one; they are skipped this frame.
    calls.clear();
    run(nodes[0], CallFunc::create([&] {
        for (int i = 5; i < kCount; i += 5) nodes[size_t(i)]->stopAllActions();
    }));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"0"}));
    step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(manager().size(), 1u);
    AutoreleasePool::current().drain();
    for (int i = 5; i < kCount; i += 5) EXPECT_EQ(nodes[size_t(i)]->referenceCount(), 1u) << i;
}

}  // namespace
}  // namespace enginetest
