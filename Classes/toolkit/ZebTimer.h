#pragma once
// One-call access to a node's timed callbacks, per-frame update and pausing.

#include <type_traits>

#include "engine/base/Selectors.h"
#include "engine/nodes/Node.h"

/// Stateless forwarding to a node's scheduler. Every operation takes the node first; a callback
/// is a method of that node (or of one of its bases) taking the seconds since its previous call,
/// for example ZebTimer::ZebSchedule(this, &BathView::checkTasks, 0.5f). A null node is logged
/// and changes nothing.
class ZebTimer {
public:
    /// Calls the method every frame.
    template <class N, class M>
    static void ZebSchedule(N* node, void (M::*method)(float)) {
        schedule(node, selectorOf<N>(method), 0, engine::kRepeatForever, 0);
    }
    /// Calls it every `interval` seconds (0: every frame).
    template <class N, class M>
    static void ZebSchedule(N* node, void (M::*method)(float), float interval) {
        schedule(node, selectorOf<N>(method), interval, engine::kRepeatForever, 0);
    }
    /// Calls it every `interval` seconds, the first time after `delay`, repeat + 1 times in all
    /// (engine::kRepeatForever: until unscheduled).
    template <class N, class M>
    static void ZebSchedule(N* node, void (M::*method)(float), float interval, unsigned repeat, float delay) {
        schedule(node, selectorOf<N>(method), interval, repeat, delay);
    }
    /// Calls it once, `delay` seconds from now.
    template <class N, class M>
    static void ZebScheduleOnce(N* node, void (M::*method)(float), float delay) {
        scheduleOnce(node, selectorOf<N>(method), delay);
    }
    /// Stops that one callback of the node.
    template <class N, class M>
    static void ZebUnschedule(N* node, void (M::*method)(float)) {
        unschedule(node, selectorOf<N>(method));
    }
    /// Stops every timed callback of the node (not its per-frame update).
    static void ZebUnscheduleAllSelectors(engine::Node* node);
    /// Pauses or resumes the node's callbacks and actions.
    static void ZebPauseSchedulerAndActions(engine::Node* node);
    static void ZebResumeSchedulerAndActions(engine::Node* node);
    /// Starts or stops the node's per-frame update().
    static void ZebScheduleUpdate(engine::Node* node);
    static void ZebUnscheduleUpdate(engine::Node* node);
    /// Calls the node's update() at once with dt.
    static void ZebUpdate(engine::Node* node, float dt);

private:
    template <class N, class M>
    static engine::TickSelector selectorOf(void (M::*method)(float)) {
        static_assert(std::is_base_of_v<engine::Node, N>, "the timer's target must be a node");
        static_assert(std::is_base_of_v<M, N>, "the callback must be a method of the node");
        return engine::tickSelector(method);
    }
    static void schedule(engine::Node* node, engine::TickSelector method, float interval, unsigned repeat,
                         float delay);
    static void scheduleOnce(engine::Node* node, engine::TickSelector method, float delay);
    static void unschedule(engine::Node* node, engine::TickSelector method);
};
