/*
 * Maps the screen's own finger keys to small ids and remembers where each finger was last. An id
 * is taken in down, stays with its key through moves, and is free for reuse once up or liftAll
 * forgets the finger.
 */
#include "engine/input/ScreenFingers.h"

#include <algorithm>

namespace engine {

std::optional<int> ScreenFingers::down(Key key, Vec2 point) {
    if (down_.count(key)) return std::nullopt;
    // With 10 and 12 in use the search stops at 11.
    int id = kFirstId;
    auto used = [&](int candidate) {
        return std::any_of(down_.begin(), down_.end(), [&](const auto& entry) { return entry.second.id == candidate; });
    };
    while (used(id)) ++id;
    down_[key] = Finger{id, point};
    return id;
}

bool ScreenFingers::move(Key key, Vec2 point) {
    auto it = down_.find(key);
    if (it == down_.end()) return false;
    it->second.last = point;
    return true;
}

std::optional<std::pair<int, Vec2>> ScreenFingers::up(Key key, Vec2 point) {
    auto it = down_.find(key);
    if (it == down_.end()) return std::nullopt;
    const int id = it->second.id;
    down_.erase(it);
    return std::make_pair(id, point);
}

ScreenFingers::Fingers ScreenFingers::all() const {
    Fingers fingers;
    for (const auto& [key, finger] : down_) fingers.emplace_back(finger.id, finger.last);
    // The map iterates by key, which says nothing about the order of ids.
    std::sort(fingers.begin(), fingers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return fingers;
}

ScreenFingers::Fingers ScreenFingers::liftAll() {
    Fingers fingers = all();
    down_.clear();
    return fingers;
}

}  // namespace engine
