/*
 * Checks the pointers of each timer call, then forwards it to the node's own scheduling methods.
 * The header's templates turn a member function into an engine::TickSelector and end in the
 * private schedule, scheduleOnce and unschedule here. A failed check logs the operation and
 * returns normally, so the caller gets no sign of it but the log.
 */
#include "ZebTimer.h"

#include "engine/base/Log.h"

namespace {

// The operation is the public name the caller used, which is why the private functions pass texts
// such as "ZebSchedule".
bool present(const engine::Node* node, const char* operation) {
    if (node) return true;
    engine::log("ZebTimer::%s: no node; nothing scheduled or changed", operation);
    return false;
}

// The node is tested first, so with both pointers null only the missing node is logged.
bool present(const engine::Node* node, engine::TickSelector method, const char* operation) {
    if (!present(node, operation)) return false;
    if (method) return true;
    engine::log("ZebTimer::%s: no method; nothing scheduled or changed", operation);
    return false;
}

}  // namespace

void ZebTimer::schedule(engine::Node* node, engine::TickSelector method, float interval, unsigned repeat,
                        float delay) {
    if (present(node, method, "ZebSchedule")) node->schedule(method, interval, repeat, delay);
}

void ZebTimer::scheduleOnce(engine::Node* node, engine::TickSelector method, float delay) {
    if (present(node, method, "ZebScheduleOnce")) node->scheduleOnce(method, delay);
}

void ZebTimer::unschedule(engine::Node* node, engine::TickSelector method) {
    if (present(node, method, "ZebUnschedule")) node->unschedule(method);
}

void ZebTimer::ZebUnscheduleAllSelectors(engine::Node* node) {
    if (present(node, "ZebUnscheduleAllSelectors")) node->unscheduleAllSelectors();
}

void ZebTimer::ZebPauseSchedulerAndActions(engine::Node* node) {
    if (present(node, "ZebPauseSchedulerAndActions")) node->pauseSchedulerAndActions();
}

void ZebTimer::ZebResumeSchedulerAndActions(engine::Node* node) {
    if (present(node, "ZebResumeSchedulerAndActions")) node->resumeSchedulerAndActions();
}

void ZebTimer::ZebScheduleUpdate(engine::Node* node) {
    if (present(node, "ZebScheduleUpdate")) node->scheduleUpdate();
}

void ZebTimer::ZebUnscheduleUpdate(engine::Node* node) {
    if (present(node, "ZebUnscheduleUpdate")) node->unscheduleUpdate();
}

void ZebTimer::ZebUpdate(engine::Node* node, float dt) {
    if (present(node, "ZebUpdate")) node->update(dt);
}
