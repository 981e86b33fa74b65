// Per-frame cost of the action manager and the scheduler with many nodes busy at once.
//
// Each benchmark builds a running scene of state.range(0) nodes, lets the first frames pass
// (every action's start frame), then measures frames only. Nothing is drawn.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Eases.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

/// A node with a per-frame update and a timed call that do a little work each.
class BusyNode : public engine::Node {
public:
    static BusyNode* create() { return engine::createAutoreleased<BusyNode>(); }
    void update(float dt) override { elapsed += dt; }
    void tick(float dt) { ++ticks; }
    float elapsed = 0;
    long ticks = 0;
};

/// The running scene, emptied and reset when the benchmark ends.
class BenchScene {
public:
    BenchScene() {
        engine::Director::reset();
        scene_ = engine::Scene::create();
        engine::Director::instance().runWithScene(scene_);
    }
    ~BenchScene() {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
    }
    engine::Scene* scene() const { return scene_; }

private:
    engine::Scene* scene_;
};

// The action that every node runs: a move and a rotation in a loop, one eased.
engine::Action* moveRotateLoop(int i) {
    const float d = 0.5f + float(i % 7) * 0.1f;
    auto* go = engine::Spawn::createWithTwoActions(engine::MoveBy::create(d, {10, 5}),
                                                   engine::EaseSineInOut::create(engine::RotateBy::create(d, 90)));
    auto* back = engine::Sequence::createWithTwoActions(engine::MoveBy::create(d, {-10, -5}),
                                                        engine::RotateTo::create(d / 2, 0));
    return engine::RepeatForever::create(engine::Sequence::createWithTwoActions(go, back));
}

// Adds count nodes running the looping sequence, each with a per-frame update and a timed call.
void addBusyNodes(engine::Scene* scene, int count) {
    for (int i = 0; i < count; ++i) {
        BusyNode* n = BusyNode::create();
        scene->addChild(n);
        n->runAction(moveRotateLoop(i));
        n->scheduleUpdate();
        n->schedule(engine::tickSelector(&BusyNode::tick), 0.1f);
    }
}

// The action manager alone: state.range(0) nodes, each running one looping sequence.
void BM_ActionManagerFrame(benchmark::State& state) {
    BenchScene bench;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Node* n = engine::Node::create();
        bench.scene()->addChild(n);
        n->runAction(moveRotateLoop(i));
    }
    auto& actions = engine::Director::instance().actionManager();
    actions.update(kFrame);  // every start frame
    engine::AutoreleasePool::current().drain();
    for (auto _ : state) actions.update(kFrame);
    state.counters["actions"] = double(actions.size());
    state.SetItemsProcessed(state.iterations() * int64_t(actions.size()));
}
BENCHMARK(BM_ActionManagerFrame)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Short actions that finish and are replaced by new ones every few frames: the manager's
// bookkeeping of removals and additions, not only its loop.
void BM_ActionManagerChurn(benchmark::State& state) {
    BenchScene bench;
    const int count = int(state.range(0));
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < count; ++i) {
        engine::Node* n = engine::Node::create();
        bench.scene()->addChild(n);
        nodes.push_back(n);
    }
    auto& actions = engine::Director::instance().actionManager();
    long frame = 0;
    for (auto _ : state) {
        // A tenth of the nodes start a 0.1 s move each frame; it ends six frames later.
        for (int i = int(frame % 10); i < count; i += 10) nodes[size_t(i)]->runAction(engine::MoveBy::create(0.1f, {1, 0}));
        actions.update(kFrame);
        engine::AutoreleasePool::current().drain();
        ++frame;
    }
    state.counters["running"] = double(actions.size());
}
BENCHMARK(BM_ActionManagerChurn)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The scheduler alone: state.range(0) nodes, each with a per-frame update and a timed call
// every 0.1 s (a sixth of them fire in any frame).
void BM_SchedulerFrame(benchmark::State& state) {
    BenchScene bench;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        BusyNode* n = BusyNode::create();
        bench.scene()->addChild(n);
        n->scheduleUpdate(i % 3);
        n->schedule(engine::tickSelector(&BusyNode::tick), 0.1f, engine::kRepeatForever, float(i % 6) * kFrame);
    }
    auto& scheduler = engine::Director::instance().scheduler();
    for (auto _ : state) scheduler.update(kFrame);
    state.counters["timers"] = double(scheduler.timerCount());
}
BENCHMARK(BM_SchedulerFrame)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole director frame with both: state.range(0) nodes running the looping sequence, with a
// per-frame update and a timed call each.
void BM_DirectorFrameWithActionsAndTimers(benchmark::State& state) {
    BenchScene bench;
    addBusyNodes(bench.scene(), int(state.range(0)));
    auto& director = engine::Director::instance();
    director.mainLoop(kFrame);
    for (auto _ : state) director.mainLoop(kFrame);
}
BENCHMARK(BM_DirectorFrameWithActionsAndTimers)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Building and tearing down the busy scene: scheduling, pausing on exit and unscheduling on
// destruction must not grow with the square of the node count.
void BM_BuildAndTearDownBusyScene(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        BenchScene bench;
        addBusyNodes(bench.scene(), count);
        engine::Director::instance().mainLoop(kFrame);
    }
}
BENCHMARK(BM_BuildAndTearDownBusyScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
