/*
 * Builds one compact JSON line from a snapshot of the driver's services, the running scene's node
 * tree and two JSON texts given by the caller. stateLine fills a root object key by key, with
 * helpers that each turn one kind of value into a new jansson reference. Containers take those
 * references over, so freeing the root frees the whole tree. Text passes through visibleText on
 * its way in, because jansson refuses strings that are not valid UTF-8.
 */
#include "StateLine.h"

#include <jansson.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/NodeNames.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/headless/HeadlessDriver.h"

namespace headless {

namespace {

// Gives up one reference; jansson frees the value and what it contains when the count reaches
// zero.
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

/// Rounded to a thousandth so that lines stay short and comparable across runs.
json_t* real(double v) {
    // json_real returns a null pointer for NaN and infinities, and storing that would lose the
    // key. A JSON null keeps the key in the line.
    if (!std::isfinite(v)) return json_null();
    double r = std::round(v * 1000) / 1000;
    // For example, -0.0004 rounds to -0.0, which compares equal to 0 and is replaced by a positive
    // zero; 0.12345 becomes 0.123.
    if (r == 0) r = 0;  // no "-0.0"
    return json_real(r);
}

/// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or
/// code points past U+10FFFF), or 0.
size_t utf8SequenceAt(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // Lead bytes 80 to C1 and F5 to FF fall through to 0: they are continuation bytes, starts of
    // overlong forms or values out of range. The second byte's limits catch the remaining cases:
    // E0 needs at least A0 and F0 at least 90 (overlong), ED allows at most 9F (surrogates), F4 at
    // most 8F (past U+10FFFF). So E2 82 AC gives 3, while ED A0 80 gives 0.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The length test must come first: it stops the reads after it from running past the end when
    // a sequence is cut short.
    if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

// Copies well-formed sequences whole and escapes a bad byte alone, then tries again at the very
// next byte. The bytes E2 41 therefore give \xE2 followed by A, and the good letter after a broken
// lead survives.
std::string visibleText(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // NUL is well-formed UTF-8 but is escaped too: keys are handed to jansson as C strings,
        // and a raw NUL would cut them short.
        if (size_t n = utf8SequenceAt(s, i); n > 0 && s[i] != '\0') {
            out.append(s, i, n);
            i += n;
        } else {
            static const char* hex = "0123456789ABCDEF";
            const auto c = static_cast<unsigned char>(s[i++]);
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

namespace {

json_t* str(const std::string& s) {
    // Jansson takes UTF-8 only; other bytes (a broken file name, a key written by another
    // program) are shown as \xNN rather than dropped.
    const std::string shown = visibleText(s);
    return json_stringn(shown.data(), shown.size());
}

// The object takes over the value's reference even when storing fails, so callers must not release
// it afterwards. Setting a key that exists replaces its value.
void set(json_t* object, const char* key, json_t* value) { json_object_set_new(object, key, value); }
/// Keys may be any bytes: shown the way str shows text.
void set(json_t* object, const std::string& key, json_t* value) {
    json_object_set_new(object, visibleText(key).c_str(), value);
}

/// An object of the fields in the order given.
json_t* object(std::initializer_list<std::pair<const char*, json_t*>> fields) {
    json_t* j = json_object();
    for (const auto& [key, value] : fields) set(j, key, value);
    return j;
}

/// Text that should hold JSON of the given kind; a fallback (logged) when it does not.
json_t* parsed(const std::string& text, bool wantObject, const char* what) {
    if (text.empty()) return wantObject ? json_object() : json_array();
    json_error_t error;
    // JSON_DECODE_ANY lets bare values parse as well, so a text such as 5 is reported as the wrong
    // kind and not as a syntax error.
    json_t* j = json_loadb(text.data(), text.size(), JSON_DECODE_ANY, &error);
    if (!j || (wantObject ? !json_is_object(j) : !json_is_array(j))) {
        engine::log("state: the %s are not a JSON %s (%s); shown as null", what, wantObject ? "object" : "array",
                    j ? "wrong kind" : error.text);
        // Also reached with j null after a syntax error, which json_decref accepts.
        json_decref(j);
        return json_null();
    }
    return j;
}

// Declared ahead because childrenJson and nodeJson call each other to walk down the tree.
json_t* nodeJson(const engine::Node& node);

/// A JSON array of each item of the list as toJson shows it; items it gives nothing for are left out.
template <typename List, typename ToJson>
json_t* arrayOf(const List& list, ToJson toJson) {
    json_t* array = json_array();
    for (const auto& item : list) {
        if (json_t* j = toJson(item)) json_array_append_new(array, j);
    }
    return array;
}

json_t* childrenJson(const engine::Node& node) {
    return arrayOf(node.children(), [](const engine::Node* child) { return child ? nodeJson(*child) : nullptr; });
}

json_t* nodeJson(const engine::Node& node) {
    json_t* j = json_object();
    set(j, "kind", str(node.kind()));
    const std::string cls = engine::nodeClassName(node);
    // Left out when it equals the kind, so a missing class means the two are the same. A missing
    // picture likewise means an empty picture name.
    if (cls != node.kind()) set(j, "class", str(cls));
    set(j, "tag", json_integer(node.tag()));
    const std::string picture = node.pictureName();
    if (!picture.empty()) set(j, "picture", str(picture));
    set(j, "x", real(node.positionX()));
    set(j, "y", real(node.positionY()));
    set(j, "scaleX", real(node.scaleX()));
    set(j, "scaleY", real(node.scaleY()));
    set(j, "rotation", real(node.rotation()));
    set(j, "opacity", json_integer(node.opacity()));
    set(j, "visible", json_boolean(node.isVisible()));
    set(j, "z", json_integer(node.zOrder()));
    json_t* size = json_array();
    json_array_append_new(size, real(node.contentSize().width));
    json_array_append_new(size, real(node.contentSize().height));
    set(j, "size", size);
    // These casts are separate tests and not an else chain, so a node that is several of these
    // types gets the keys of each.
    if (auto* layer = dynamic_cast<const engine::Layer*>(&node)) {
        set(j, "touchEnabled", json_boolean(layer->isTouchEnabled()));
    }
    if (auto* menu = dynamic_cast<const engine::Menu*>(&node)) set(j, "enabled", json_boolean(menu->isEnabled()));
    if (auto* item = dynamic_cast<const engine::MenuItem*>(&node)) set(j, "enabled", json_boolean(item->isEnabled()));
    set(j, "actions", json_integer(node.numberOfRunningActions()));
    if (auto* transition = dynamic_cast<const engine::TransitionScene*>(&node)) {
        // The two scenes a transition shows are not its children.
        if (transition->inScene()) set(j, "inScene", nodeJson(*transition->inScene()));
        if (transition->outScene()) set(j, "outScene", nodeJson(*transition->outScene()));
    }
    set(j, "children", childrenJson(node));
    return j;
}

const char* defaultsTypeName(engine::DefaultsType type) {
    switch (type) {
        case engine::DefaultsType::Bool: return "bool";
        case engine::DefaultsType::Int: return "int";
        case engine::DefaultsType::Float: return "float";
        case engine::DefaultsType::Double: return "double";
        case engine::DefaultsType::String: return "string";
    }
    return "string";
}

/// A defaults entry as the game reads it: the JSON value of its kind, read as the store's
/// getters read it; the text when it does not read as one (the game then gets its fallback).
json_t* defaultsValue(const engine::DefaultsEntry& e) {
    // A case that cannot produce its value breaks out of the switch and ends at the stored text
    // below, so a string under a numeric type in defaultTypes marks an entry that did not read as
    // a finite number.
    switch (e.type) {
        case engine::DefaultsType::Bool:
            if (auto v = e.asBool()) return json_boolean(*v);
            break;
        case engine::DefaultsType::Int:
            if (auto v = e.asInt()) return json_integer(*v);
            break;
        case engine::DefaultsType::Float:
            // The shortest decimal that reads back as that float, so 0.1f shows as 0.1.
            if (auto v = e.asFloat(); v && std::isfinite(*v)) {
                // Widening 0.1f directly gives 0.10000000149, which ten digits would print as
                // 0.1000000015. to_chars writes the shortest form, "0.1", and strtod reads that as
                // the double nearest to 0.1. to_chars adds no terminating NUL, hence the string
                // built from the two ends.
                char buffer[32];
                auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *v);
                return json_real(ec == std::errc() ? std::strtod(std::string(buffer, end).c_str(), nullptr) : *v);
            }
            break;
        case engine::DefaultsType::Double:
            if (auto v = e.asDouble(); v && std::isfinite(*v)) return json_real(*v);
            break;
        case engine::DefaultsType::String: break;
    }
    return str(e.text);
}

}  // namespace

std::string stateLine(engine::HeadlessDriver& driver, const StateInputs& inputs) {
    // Taken once per line: it uses up the effects and Java calls gathered so far, so a second call
    // here would find them gone.
    engine::ServiceSnapshot snap = driver.takeSnapshot();
    engine::Scene* scene = driver.runningScene();
    Json root(json_object());
    json_t* r = root.get();

    set(r, "scene", scene ? str(engine::mainLayerClassName(scene)) : json_null());
    // A null scene passes through dynamic_cast as null, so no scene and a scene that is no
    // transition both show null.
    auto* transition = dynamic_cast<engine::TransitionScene*>(scene);
    set(r, "transition", transition ? str(transition->kind()) : json_null());
    set(r, "depth", json_integer(static_cast<json_int_t>(driver.director().sceneStackDepth())));
    set(r, "time", real(driver.elapsedSeconds()));
    set(r, "globals", parsed(inputs.globalsJson, true, "globals"));

    set(r, "music", object({{"file", str(snap.music.file)},
                            {"loop", json_boolean(snap.music.loop)},
                            {"playing", json_boolean(snap.music.playing)},
                            {"paused", json_boolean(snap.music.paused)},
                            {"volume", real(snap.music.volume)}}));
    set(r, "effectsVolume", real(snap.effectsVolume));

    set(r, "effects", arrayOf(snap.effects, [](const engine::StartedEffect& e) {
        return object({{"file", str(e.file)}, {"loop", json_boolean(e.loop)}});
    }));
    set(r, "playing", arrayOf(snap.playing, [](const engine::EffectState& e) {
        return object({{"file", str(e.file)}, {"loop", json_boolean(e.loop)}, {"paused", json_boolean(e.paused)}});
    }));
    set(r, "java", arrayOf(snap.java, [](const engine::JavaCall& c) {
        return object({{"kind", str(c.kind == engine::JavaCall::Kind::Static ? "static" : "instance")},
                       {"class", str(c.className)},
                       {"method", str(c.method)},
                       {"signature", str(c.signature)},
                       {"found", json_boolean(c.found)}});
    }));
    set(r, "urls", arrayOf(snap.urls, str));
    set(r, "messages", arrayOf(snap.messages, [](const engine::MessageBoxRecord& m) {
        return object({{"text", str(m.text)}, {"title", str(m.title)}});
    }));
    set(r, "http", parsed(inputs.httpJson, false, "HTTP requests"));

    json_t* defaults = json_object();
    json_t* defaultTypes = json_object();
    // Both objects get the same keys, so a reader can look up the stored type of any value shown.
    for (const auto& [key, entry] : snap.defaults) {
        set(defaults, key, defaultsValue(entry));
        set(defaultTypes, key, str(defaultsTypeName(entry.type)));
    }
    set(r, "defaults", defaults);
    set(r, "defaultTypes", defaultTypes);

    set(r, "tree", scene ? nodeJson(*scene) : json_null());

    // Ten significant digits print 0.1 as 0.1, where jansson's default of 17 would show its binary
    // tail; doubles from the defaults are shortened to ten as well. The text comes from malloc and
    // so goes back through free. Should dumping fail, the line is an empty object and still
    // parses.
    char* text = json_dumps(r, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(10));
    std::string out = text ? text : "{}";
    std::free(text);
    return out;
}

}  // namespace headless
