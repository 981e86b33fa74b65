#pragma once
// Shared helpers of the action tests: the director's action manager driven directly, nodes
// kept alive by the test, and an action that records the progress it is given.

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/InstantActions.h"
#include "engine/nodes/Node.h"

namespace enginetest {

inline constexpr float kFrame = 1.0f / 60;

/// Records every t its update receives, so tests see what wrappers hand down.
class ProbeAction : public engine::ActionInterval {
public:
    static ProbeAction* create(float duration) {
        return engine::createAutoreleased<ProbeAction>(duration);
    }
    ProbeAction* clone() const override { return create(duration_); }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
    }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    void update(float t) override { updates.push_back(t); }

    std::vector<float> updates;
    int starts = 0;
    int stops = 0;
};

class ActionsTest : public EngineTest {
protected:
    engine::ActionManager& manager() { return engine::Director::instance().actionManager(); }

    /// A plain node at a position, held by the test until TearDown.
    engine::Node* makeNode(engine::Vec2 at = {}) {
        engine::Node* n = engine::Node::create();
        n->setPosition(at);
        held_.emplace_back(n);
        return n;
    }

    /// Starts an action on a node that is not paused (no running scene needed).
    template <class A>
    A* run(engine::Node* n, A* action) {
        manager().addAction(action, n, false);
        return action;
    }

    void step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) manager().update(dt);
    }

    /// A call-back that appends a mark to the log of calls.
    engine::CallFunc* mark(const std::string& what) {
        return engine::CallFunc::create([this, what] { calls.push_back(what); });
    }
    std::vector<std::string> calls;

    void TearDown() override {
        held_.clear();
        EngineTest::TearDown();
    }

private:
    std::vector<engine::RefPtr<engine::Node>> held_;
};

}  // namespace enginetest
