#pragma once
// Method-pointer call-backs: a target object plus one of its methods.
//
// Game classes derive from engine classes, so a method of a derived class converts to a method
// of Ref with static_cast; the helpers below do that conversion. Keeping the target and the method
// (rather than a closure) lets timers and handlers be found again by (target, method).

#include "engine/base/Ref.h"

namespace engine {

class Node;

using TickSelector = void (Ref::*)(float);           // timers: elapsed seconds
using CallSelector = void (Ref::*)();                // call-back with no argument
using NodeSelector = void (Ref::*)(Node*);           // call-back with the node running it
using NodeDataSelector = void (Ref::*)(Node*, void*);// call-back with the node and a data pointer
using ObjectSelector = void (Ref::*)(Ref*);          // menu items (the item), notifications (the object)

template <class T>
constexpr TickSelector tickSelector(void (T::*m)(float)) { return static_cast<TickSelector>(m); }
template <class T>
constexpr CallSelector callSelector(void (T::*m)()) { return static_cast<CallSelector>(m); }
template <class T>
constexpr NodeSelector nodeSelector(void (T::*m)(Node*)) { return static_cast<NodeSelector>(m); }
template <class T>
constexpr NodeDataSelector nodeDataSelector(void (T::*m)(Node*, void*)) {
    return static_cast<NodeDataSelector>(m);
}
template <class T>
constexpr ObjectSelector objectSelector(void (T::*m)(Ref*)) { return static_cast<ObjectSelector>(m); }

}  // namespace engine
