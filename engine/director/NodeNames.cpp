/*
 * Turns a node's runtime type into a readable class name, and picks which node's name stands for a
 * whole scene. The scene lookup hands its choice to the node lookup, so both give names in the
 * same form.
 */
#include "engine/director/NodeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "engine/director/Transition.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace engine {

std::string nodeClassName(const Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must go back through free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The engine's namespace and file-local classes (tests) read better without their prefix.
    for (std::string_view prefix : {std::string_view("engine::"), std::string_view("(anonymous namespace)::")}) {
        // The prefix order matters: engine::(anonymous namespace)::Foo loses both in turn and
        // becomes Foo.
        if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    }
    return name;
}

std::string mainLayerClassName(const Scene* scene) {
    if (!scene) return {};
    if (auto* transition = dynamic_cast<const TransitionScene*>(scene)) {
        // A transition that has released its scenes has no in-scene and gives its own class.
        return transition->inScene() ? mainLayerClassName(transition->inScene()) : nodeClassName(*scene);
    }
    for (const Node* child : scene->children()) {
        if (dynamic_cast<const Layer*>(child)) return nodeClassName(*child);
    }
    if (!scene->children().empty() && scene->children().front()) return nodeClassName(*scene->children().front());
    return nodeClassName(*scene);
}

}  // namespace engine
