#pragma once
// Named notifications from one part of the engine or game to whoever registered for them.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Selectors.h"

namespace engine {

/// Name posted after the drawing surface was re-created (textures reloaded).
inline constexpr const char* kEventComeToForeground = "event_come_to_foreground";

/// Observers register a target and method for a name; posting calls them on the engine's thread,
/// in order of registration: at once when posted there, at the start of the next frame when
/// posted from another thread. Targets are held weakly (an observer holding its own
/// registration must not keep itself alive): a target should remove itself before it goes, and
/// one that is destroyed without doing so is dropped instead of called.
class NotificationCenter {
public:
    static NotificationCenter& instance();

    /// With an object filter, only posts of that object reach the observer; null takes them all.
    /// Registering the same (target, name) again is ignored.
    void addObserver(Ref* target, ObjectSelector selector, const std::string& name,
                     Ref* object = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    /// Removes every registration of the target; returns how many there were.
    int removeAllObservers(Ref* target);
    /// Calls each observer of the name with the posted object. Observers added during the post
    /// are not called by it; observers removed during it are not called after their removal.
    /// From another thread than the engine's the post is queued for the engine's next frame (the
    /// object is retained until then); that is the only call that may come from another thread.
    void postNotification(const std::string& name, Ref* object = nullptr);

    bool isObserving(const Ref* target, const std::string& name) const;
    /// Registrations kept, those of destroyed targets that no post has dropped yet included.
    size_t observerCount() const { return observers_.size(); }

private:
    NotificationCenter() = default;
    struct Observer {
        WeakRef<Ref> target;
        ObjectSelector selector;
        std::string name;
        Ref* object;
        bool removed = false;
    };
    void removeWhere(const Ref* target, const std::string* name, int* count);
    void dropDestroyedTargets();

    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
