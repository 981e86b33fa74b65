// Cost of one touch (began, moved, ended) through a crowded dispatcher.

#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace {

/// Claims every touch without swallowing it, and takes the multi-touch sets, touching a counter
/// so the calls are not optimised away.
class BenchHandler : public engine::Ref,
                     public engine::TargetedTouchDelegate,
                     public engine::StandardTouchDelegate {
public:
    BenchHandler() = default;
    long calls = 0;
    bool touchBegan(engine::Touch*) override { return ++calls, true; }
    void touchMoved(engine::Touch*) override { ++calls; }
    void touchEnded(engine::Touch*) override { ++calls; }
    void touchesBegan(const std::set<engine::Touch*>& t) override { calls += long(t.size()); }
    void touchesMoved(const std::set<engine::Touch*>& t) override { calls += long(t.size()); }
    void touchesEnded(const std::set<engine::Touch*>& t) override { calls += long(t.size()); }
};

// state.range(0) handlers, half targeted (non-swallowing, priorities spread), half standard.
void BM_TouchThroughHandlers(benchmark::State& state) {
    const int count = int(state.range(0));
    engine::TouchDispatcher dispatcher;
    std::vector<BenchHandler*> handlers;
    for (int i = 0; i < count; ++i) {
        auto* h = new BenchHandler;
        if (i % 2 == 0) dispatcher.addTargetedDelegate(h, h, i % 7 - 3, false);
        else dispatcher.addStandardDelegate(h, h, i % 5);
        handlers.push_back(h);
    }
    auto* touch = new engine::Touch(1, engine::Vec2{100, 100});
    const std::vector<engine::Touch*> event{touch};
    for (auto _ : state) {
        dispatcher.dispatch(engine::TouchPhase::Began, event);
        touch->moveTo(engine::Vec2{101, 102});
        dispatcher.dispatch(engine::TouchPhase::Moved, event);
        dispatcher.dispatch(engine::TouchPhase::Ended, event);
    }
    long total = 0;
    for (BenchHandler* h : handlers) total += h->calls;
    benchmark::DoNotOptimize(total);
    state.counters["handler_calls_per_touch"] = double(total) / double(state.iterations());
    dispatcher.removeAllDelegates();
    for (BenchHandler* h : handlers) h->release();
    touch->release();
}
BENCHMARK(BM_TouchThroughHandlers)->Arg(100)->Arg(10);

}  // namespace
