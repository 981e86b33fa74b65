#pragma once
// The native side of the message bridge with the Java side of the application.
//
// Scenes register handlers by group and name; the Java side sends a JSON object
//   {"calling_method_name": "<name>", "calling_method_params": <any JSON value>}
// and every live handler registered under that name runs, as a call-back action on its target
// node, with the parameters converted to engine values (object: Dictionary, array: Array, a
// string: String of its text, any other value: String of its JSON text such as "12", "true").
// The handler's data pointer is that engine value (an engine::Ref*), or null when the message
// carries no parameters; it stays valid until the handler returns.
//
// Registrations do not keep their targets alive and never outlive them: a handler whose target
// has been destroyed is dropped and never called. Everything here runs on the engine's thread.

#include <cstddef>
#include <string>

#include "engine/base/Selectors.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

class NDKHelper {
public:
    /// Registers handler on target under (group, name). The same (name, target, handler) in the
    /// same group is kept once. Null or empty names, a null handler or a null target are refused
    /// (logged).
    static void AddSelector(const char* group, const char* name, engine::NodeDataSelector handler,
                            engine::Node* target);
    /// Forgets every handler of the group.
    static void RemoveSelectorsInGroup(const char* group);
    /// The target of the latest registration of (group, name) whose target lives, or null.
    static engine::Node* SelectorTarget(const char* group, const char* name);
    /// Parses a message from the Java side and hands it to the handlers of its name. Malformed
    /// messages (not JSON, not an object, no string name, too long) are logged and dropped.
    static void HandleMessage(const std::string& json);

    /// Handlers currently registered with a live target (all groups, or one group).
    static std::size_t SelectorCount();
    static std::size_t SelectorCount(const char* group);

    /// The engine value a message's parameters convert to (autoreleased), or null when the text
    /// is not JSON. Exposed for the bridge's callers and tests.
    static engine::Ref* ConvertParams(const std::string& jsonValue);

    /// Longest message accepted, in bytes.
    static constexpr std::size_t kMaxMessageBytes = 256 * 1024;
};
