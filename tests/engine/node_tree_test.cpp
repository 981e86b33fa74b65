// The node tree: a node can never become its own ancestor, whether the tree is running or not.

#include <functional>
#include <ostream>
#include <string>

#include "EngineTest.h"
#include "director_support.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace {

using engine::Node;
using engine::RefPtr;

/// A scene with a child and a grandchild; `running` enters it through the director.
struct Tree {
    RefPtr<engine::Scene> scene{engine::Scene::create()};
    Node* child = Node::create();
    Node* grandchild = Node::create();
    Tree() {
        scene->addChild(child);
        child->addChild(grandchild);
    }
};

struct CycleCase {
    const char* name;
    bool running;
    // Adds a node under itself or one of its descendants; returns the node that was offered.
    std::function<Node*(Tree&)> add;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class NodeCycle : public enginetest::EngineTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(NodeCycle, IsRefusedWithALogLineAndTheTreeStaysAsItWas) {
    const CycleCase& c = GetParam();
    Tree tree;
    if (c.running) {
        engine::Director::instance().runWithScene(tree.scene.get());
        frames(1);
    }
    Node* offered = c.add(tree);

    EXPECT_TRUE(logContains("own descendant")) << "no log line names the refusal";
    EXPECT_EQ(tree.scene->parent(), nullptr);
    EXPECT_EQ(tree.child->parent(), tree.scene.get());
    EXPECT_EQ(tree.grandchild->parent(), tree.child);
    EXPECT_EQ(tree.scene->childrenCount(), 1u);
    EXPECT_EQ(tree.child->childrenCount(), 1u);
    EXPECT_EQ(tree.grandchild->childrenCount(), 0u);
    EXPECT_EQ(tree.grandchild->tag(), engine::kInvalidTag) << "a refused node keeps its tag";
    // Walking up from anywhere ends at the scene: there is no loop.
    int steps = 0;
    for (Node* n = tree.grandchild; n && steps < 10; n = n->parent()) ++steps;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(offered->isRunning(), c.running);
    // The tree still works: a fresh node joins and, when running, enters.
    Node* fresh = Node::create();
    tree.grandchild->addChild(fresh);
    EXPECT_EQ(fresh->isRunning(), c.running);
}

const auto addSceneUnderGrandchild = [](Tree& t) -> Node* {
    t.grandchild->addChild(t.scene.get());
    return t.scene.get();
};
const auto addSceneUnderItself = [](Tree& t) -> Node* {
    t.scene->addChild(t.scene.get());
    return t.scene.get();
};
const auto addGrandchildUnderItself = [](Tree& t) -> Node* {
    RefPtr<Node> keep(t.grandchild);
    t.grandchild->removeFromParentAndCleanup(false);
    t.grandchild->addChild(t.grandchild, 3, 9);
    t.child->addChild(t.grandchild);
    return t.grandchild;
};
const auto addChildUnderItsGrandchild = [](Tree& t) -> Node* {
    RefPtr<Node> keep(t.child);
    t.child->removeFromParentAndCleanup(false);
    t.grandchild->addChild(t.child);
    t.scene->addChild(t.child);
    return t.child;
};

INSTANTIATE_TEST_SUITE_P(
    Table, NodeCycle,
    ::testing::Values(CycleCase{"RunningSceneUnderItsGrandchild", true, addSceneUnderGrandchild},
                      CycleCase{"SceneUnderItsGrandchildOffstage", false, addSceneUnderGrandchild},
                      CycleCase{"RunningSceneUnderItself", true, addSceneUnderItself},
                      CycleCase{"NodeUnderItselfOffstage", false, addGrandchildUnderItself},
                      CycleCase{"ChildUnderItsOwnGrandchild", true, addChildUnderItsGrandchild}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
