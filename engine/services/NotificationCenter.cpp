/*
 * Keeps one list of registrations (target, method, name, object filter) and calls the matching
 * methods when a name is posted. A post runs over its own list of shared entries, so observers_
 * may change under it; whatever takes an entry out of observers_ also sets its removed flag, which
 * is how a running post learns of it. Entries of destroyed targets are swept out on registration
 * and after a post that met one. No lock guards the list, so a post from another thread is first
 * moved to the engine's thread.
 */
#include "engine/services/NotificationCenter.h"

#include <algorithm>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"

namespace engine {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter();  // never destroyed
        onEngineReset([c] {
            for (auto& o : c->observers_) o->removed = true;  // a post in progress skips them
            c->observers_.clear();
        });
        return c;
    }();
    return *center;
}

void NotificationCenter::addObserver(Ref* target, ObjectSelector selector, const std::string& name,
                                     Ref* object) {
    if (!target || !selector || name.empty()) {
        log("NotificationCenter: observer without a target, method or name ignored");
        return;
    }
    // The object filter is no part of this check: registering the same target and name with a
    // different object changes nothing, and the first filter stays in force.
    if (isObserving(target, name)) return;
    // Sweeping here keeps dead entries from piling up under names that are never posted.
    dropDestroyedTargets();
    observers_.push_back(std::make_shared<Observer>(Observer{target, selector, name, object}));
}

void NotificationCenter::removeWhere(const Ref* target, const std::string* name, int* count) {
    auto gone = [&](const std::shared_ptr<Observer>& o) {
        // A null name matches every name, which is how removeAllObservers takes out all of a
        // target's entries in one pass.
        if (!o->target.refersTo(target) || (name && o->name != *name)) return false;
        o->removed = true;
        if (count) ++*count;
        return true;
    };
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), gone), observers_.end());
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    removeWhere(target, &name, nullptr);
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int count = 0;
    removeWhere(target, nullptr, &count);
    return count;
}

bool NotificationCenter::isObserving(const Ref* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return !o->target.expired() && o->target.refersTo(target) && o->name == name; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    Director& director = Director::instance();
    if (!director.isOnEngineThread()) {
        // Observers live on the engine's thread: the post waits for its next frame. The object is
        // held until then (the poster hands it over; it must not use it meanwhile).
        director.scheduler().performInMainThread(
            [name, held = RefPtr<Ref>(object)] { NotificationCenter::instance().postNotification(name, held.get()); });
        return;
    }
    // A snapshot, so that observers may add and remove registrations while being called; the
    // shared entries carry the removal mark into the snapshot.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_)
        if (o->name == name && (!o->object || o->object == object)) snapshot.push_back(o);
    bool destroyed = false;
    for (const auto& o : snapshot) {
        if (o->removed) continue;
        Ref* target = o->target.get();
        if (!target) {
            o->removed = true;
            destroyed = true;
            continue;
        }
        (target->*(o->selector))(object);
    }
    // One sweep after the loop covers every dead target met, instead of one sweep for each.
    if (destroyed) dropDestroyedTargets();
}

void NotificationCenter::dropDestroyedTargets() {
    auto gone = [](const std::shared_ptr<Observer>& o) {
        if (!o->target.expired()) return false;
        o->removed = true;
        return true;
    };
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), gone), observers_.end());
}

}  // namespace engine
