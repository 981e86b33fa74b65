#include "NDKHelper.h"

#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/actions/InstantActions.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/nodes/Node.h"

using engine::Node;
using engine::NodeDataSelector;
using engine::Ref;

namespace {

constexpr const char* kNameKey = "calling_method_name";
constexpr const char* kParamsKey = "calling_method_params";

struct Registration {
    std::string group;
    std::string name;
    NodeDataSelector handler;
    engine::WeakRef<Node> target;  // never owning: a scene must be free to go
};

std::vector<Registration>& registrations() {
    static auto* list = [] {
        auto* l = new std::vector<Registration>();
        engine::onEngineReset([l] { l->clear(); });
        return l;
    }();
    return *list;
}

/// Drops the registrations whose target has been destroyed.
void pruneDestroyedTargets() {
    auto& list = registrations();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Registration& r) { return r.target.expired(); }),
               list.end());
}

/// A short, printable form of untrusted text for a log line.
std::string printable(const std::string& text, size_t max = 64) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= max) {
            out += "...";
            break;
        }
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    return out;
}

/// JSON to engine values: object to Dictionary, array to Array, a string to its text, any other
/// value to its JSON text. The parser bounds the nesting depth, so the recursion is bounded too.
Ref* toEngineValue(const json_t* value) {
    if (json_is_object(value)) {
        engine::Dictionary* dict = engine::Dictionary::create();
        const char* key;
        json_t* member;
        json_object_foreach(const_cast<json_t*>(value), key, member) {
            dict->setObject(toEngineValue(member), key);
        }
        return dict;
    }
    if (json_is_array(value)) {
        engine::Array* array = engine::Array::create();
        size_t index;
        json_t* item;
        json_array_foreach(value, index, item) { array->addObject(toEngineValue(item)); }
        return array;
    }
    if (json_is_string(value))
        return engine::String::create(std::string(json_string_value(value), json_string_length(value)));
    char* text = json_dumps(value, JSON_ENCODE_ANY | JSON_COMPACT);
    engine::String* out = engine::String::create(text ? text : "");
    free(text);
    return out;
}

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

JsonPtr parse(const std::string& text, std::string* error) {
    json_error_t err;
    // Duplicate keys would leave it to the parser which name or parameters count; such a
    // message is ambiguous and is refused.
    json_t* root = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES | JSON_DECODE_ANY, &err);
    if (!root && error) *error = std::string(err.text) + " at line " + std::to_string(err.line) +
                                 ", column " + std::to_string(err.column);
    return JsonPtr(root, &json_decref);
}

/// Runs one handler on its target; it keeps the converted parameters alive until it has run.
class BridgeCall : public engine::CallFuncND {
public:
    static BridgeCall* create(Ref* target, NodeDataSelector handler, Ref* params) {
        return engine::createAutoreleased<BridgeCall>(target, handler, params);
    }
    bool init(Ref* target, NodeDataSelector handler, Ref* params) {
        params_ = params;
        handler_ = handler;
        return CallFuncND::init(target, handler, params);
    }
    BridgeCall* clone() const override { return create(callbackTarget(), handler_, params_.get()); }

private:
    engine::RefPtr<Ref> params_;
    NodeDataSelector handler_ = nullptr;
};

}  // namespace

void NDKHelper::AddSelector(const char* group, const char* name, NodeDataSelector handler, Node* target) {
    if (!group || !name || !*name || !handler || !target) {
        engine::log("NDKHelper: AddSelector(%s, %s) refused: it needs a group, a name, a handler and a target",
                    group ? group : "null", name ? name : "null");
        return;
    }
    pruneDestroyedTargets();
    auto& list = registrations();
    for (const Registration& r : list)
        if (r.group == group && r.name == name && r.handler == handler && r.target.refersTo(target)) return;
    list.push_back({group, name, handler, engine::WeakRef<Node>(target)});
}

void NDKHelper::RemoveSelectorsInGroup(const char* group) {
    if (!group) return;
    auto& list = registrations();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [group](const Registration& r) { return r.group == group; }),
               list.end());
}

Node* NDKHelper::SelectorTarget(const char* group, const char* name) {
    if (!group || !name) return nullptr;
    pruneDestroyedTargets();
    const auto& list = registrations();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->group == group && it->name == name) return it->target.get();
    return nullptr;
}

std::size_t NDKHelper::SelectorCount() {
    pruneDestroyedTargets();
    return registrations().size();
}

std::size_t NDKHelper::SelectorCount(const char* group) {
    if (!group) return 0;
    pruneDestroyedTargets();
    const auto& list = registrations();
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [group](const Registration& r) { return r.group == group; }));
}

Ref* NDKHelper::ConvertParams(const std::string& jsonValue) {
    JsonPtr value = parse(jsonValue, nullptr);
    return value ? toEngineValue(value.get()) : nullptr;
}

void NDKHelper::HandleMessage(const std::string& json) {
    if (json.size() > kMaxMessageBytes) {
        engine::log("NDKHelper: message of %zu bytes dropped (at most %zu)", json.size(), kMaxMessageBytes);
        return;
    }
    std::string error;
    JsonPtr root = parse(json, &error);
    if (!root) {
        engine::log("NDKHelper: message dropped: not JSON (%s)", printable(error, 120).c_str());
        return;
    }
    if (!json_is_object(root.get())) {
        engine::log("NDKHelper: message dropped: not a JSON object");
        return;
    }
    const json_t* nameValue = json_object_get(root.get(), kNameKey);
    if (!json_is_string(nameValue) || json_string_length(nameValue) == 0) {
        engine::log("NDKHelper: message dropped: \"%s\" is missing or not a name", kNameKey);
        return;
    }
    // A name with a NUL inside cannot match a registered name; compare the whole length.
    const std::string name(json_string_value(nameValue), json_string_length(nameValue));

    pruneDestroyedTargets();
    std::vector<Registration> handlers;
    for (const Registration& r : registrations())
        if (r.name == name) handlers.push_back(r);
    if (handlers.empty()) {
        engine::log("NDKHelper: no handler for \"%s\"; message dropped", printable(name).c_str());
        return;
    }

    const json_t* paramsValue = json_object_get(root.get(), kParamsKey);
    Ref* params = paramsValue ? toEngineValue(paramsValue) : nullptr;  // autoreleased
    for (const Registration& r : handlers) {
        Node* target = r.target.get();
        if (!target) continue;
        // The action retains the target until it has run, and goes with the target's actions if
        // the scene is cleaned up first.
        target->runAction(BridgeCall::create(target, r.handler, params));
    }
}
