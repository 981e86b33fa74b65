#pragma once
// One finger on the screen.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

/// A touch: its id and its current and previous locations, kept in view pixels (origin top left).
class Touch : public Ref {
public:
    Touch(int id, Vec2 viewLocation) : id_(id), location_(viewLocation), previous_(viewLocation) {}

    int id() const { return id_; }
    Vec2 locationInView() const { return location_; }
    Vec2 previousLocationInView() const { return previous_; }
    /// The location in window points (y up), through the view's conversion.
    Vec2 location() const;
    Vec2 previousLocation() const;

    void moveTo(Vec2 viewLocation) { previous_ = location_; location_ = viewLocation; }

private:
    int id_;
    Vec2 location_;
    Vec2 previous_;
};

}  // namespace engine
