#pragma once
// Intrusive reference counting shared by every engine object.

#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

/// Base of every engine object: a reference count with retain, release and autorelease.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    /// Drops one reference; the object is deleted when the count reaches zero.
    void release();
    /// Hands one reference to the current autorelease pool, which releases it at the end of the frame.
    Ref* autorelease();
    unsigned referenceCount() const { return refCount_; }

    /// Number of engine objects alive right now (leak checks in tests).
    static long liveObjects();

    /// A flag that reads true while this object lives and false from the moment it is being
    /// destroyed. WeakRef holds it; it is made on first request.
    std::shared_ptr<const bool> aliveFlag() const;

protected:
    Ref();

private:
    void markDestroyed();

    unsigned refCount_ = 1;
    mutable std::shared_ptr<bool> alive_;  // null until a weak reference asks for it
};

/// Refers to an object without owning it: get() gives null once the object is destroyed, so a
/// registration holding it can never reach freed memory. Main thread only, like Ref itself.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p), alive_(p ? p->aliveFlag() : nullptr) {}  // NOLINT: implicit by design
    /// The object, or null when it was destroyed (or none was given).
    T* get() const { return alive_ && *alive_ ? p_ : nullptr; }
    bool expired() const { return get() == nullptr; }
    /// True when this refers to p, alive or not (for finding a registration again).
    bool refersTo(const T* p) const { return p_ == p && p_ != nullptr; }
    void reset() { p_ = nullptr; alive_.reset(); }

private:
    T* p_ = nullptr;
    std::shared_ptr<const bool> alive_;
};

/// Retains in a slot, releasing what the slot held before (null allowed on both sides).
template <class T>
void assignRetained(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

/// Owning smart pointer over Ref objects (retains on copy, releases on destruction).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(const RefPtr& o) { assignRetained(p_, o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { if (p_) p_->release(); p_ = std::exchange(o.p_, nullptr); }
        return *this;
    }
    RefPtr& operator=(T* p) { assignRetained(p_, p); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { if (p_) p_->release(); p_ = nullptr; }

private:
    T* p_ = nullptr;
};

/// Creates an autoreleased T that init(T&) sets up (for init methods of other names), or null
/// when init returns false.
template <class T, class Init>
T* createAutoreleasedWith(Init&& init) {
    T* obj = new T();
    if (init(*obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

/// Creates an autoreleased T from init(args...), or null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    return createAutoreleasedWith<T>([&](T& obj) { return obj.init(std::forward<Args>(args)...); });
}

}  // namespace engine
