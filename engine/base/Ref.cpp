/*
 * Counts references, deletes objects at zero and keeps the autorelease pool that postpones
 * releases. The pool holds raw pointers, each standing for one reference it will drop when
 * drained.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<long> g_liveObjects{0};
}

Ref::Ref() { ++g_liveObjects; }

Ref::~Ref() {
    // Repeats the marking in release() for objects deleted directly, such as one whose init
    // failed.
    markDestroyed();
    --g_liveObjects;
}

std::shared_ptr<const bool> Ref::aliveFlag() const {
    // Objects that are never weakly referenced avoid this allocation.
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

void Ref::markDestroyed() {
    if (alive_) *alive_ = false;
}

void Ref::retain() {
    ENGINE_ASSERT(refCount_ > 0, "retain of an object that is being destroyed");
    ++refCount_;
}

void Ref::release() {
    ENGINE_ASSERT(refCount_ > 0, "release of an object without references");
    // Assertions only log, so this return is what keeps the unsigned count from wrapping below
    // zero.
    if (refCount_ == 0) return;
    if (--refCount_ == 0) {
        // Weak references read "gone" before any destructor runs, derived ones included.
        markDestroyed();
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

long Ref::liveObjects() { return g_liveObjects.load(); }

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // Releasing may autorelease more objects (a destructor creating a temporary); keep going
    // until the pool is empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        // Swapping first lets add() grow objects_ during the releases without invalidating this
        // loop. An object added twice appears twice and is released twice.
        batch.swap(objects_);
        for (Ref* obj : batch) obj->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
