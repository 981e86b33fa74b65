#pragma once
// A touch screen's fingers as a device reports them: small ids for whatever the screen calls its
// fingers, and moves that carry every finger down.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

/// Keeps the fingers down on a screen that names them its own way (SDL's device and finger, a
/// browser's touch identifier). Each finger gets the lowest id from kFirstId up that is not in
/// use, so ids stay small however many touches come and go. Pure: no window, no clock.
class ScreenFingers {
public:
    /// Ids below are left to the mouse's fingers (MouseTouches).
    static constexpr int kFirstId = 10;
    using Key = std::pair<int64_t, int64_t>;
    using Fingers = std::vector<std::pair<int, Vec2>>;

    /// A finger went down: its id, or nothing when that finger is down already.
    std::optional<int> down(Key key, Vec2 point);
    /// A finger moved: false when it is not down.
    bool move(Key key, Vec2 point);
    /// A finger went up: its id and last point, or nothing when it was not down.
    std::optional<std::pair<int, Vec2>> up(Key key, Vec2 point);
    /// Every finger down with its last point, by id: what one move event carries on a device.
    Fingers all() const;
    /// The fingers down, which are forgotten (to be sent as cancelled).
    Fingers liftAll();
    bool empty() const { return down_.empty(); }

private:
    struct Finger {
        int id;
        Vec2 last;
    };
    std::map<Key, Finger> down_;
};

}  // namespace engine
