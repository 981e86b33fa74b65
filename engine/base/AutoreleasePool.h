#pragma once
// The per-frame autorelease pool.

#include <vector>

namespace engine {

class Ref;

/// Holds autoreleased objects until the end of the frame, then releases each once per autorelease.
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void add(Ref* object);
    /// Releases everything added so far; objects added while draining are released too.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
