/*
 * Stores settings as text with a type name under string keys, in memory, and keeps them in an XML
 * file in the writable directory. The file is read on first access, since each public method that
 * touches the entries goes through ensureLoaded. Setters and removeKey change only the memory;
 * flush writes the whole set out, and changes not flushed are lost on reload. Getters convert the
 * text when asked and return the caller's fallback if the key is absent or the text does not fit.
 */
#include "engine/services/UserDefaults.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <type_traits>

#include <pugixml.hpp>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/assets/FileUtils.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRootName = "userDefaults";
// Keep text exactly as written: no whitespace trimming or conversion of line ends or tabs.
constexpr unsigned kParseFlags =
    (pugi::parse_default | pugi::parse_ws_pcdata) & ~(pugi::parse_eol | pugi::parse_wconv_attribute);

// These names go into the file and must match the table in typeFromName: an entry whose name is
// not found there is skipped on the next load.
const char* typeName(DefaultsType t) {
    switch (t) {
        case DefaultsType::Bool: return "bool";
        case DefaultsType::Int: return "int";
        case DefaultsType::Float: return "float";
        case DefaultsType::Double: return "double";
        case DefaultsType::String: return "string";
    }
    // Reached only by a value outside the enumeration; it is then treated as plain text.
    return "string";
}

bool typeFromName(const std::string& name, DefaultsType& out) {
    static const std::pair<const char*, DefaultsType> kTypes[] = {
        {"bool", DefaultsType::Bool},     {"int", DefaultsType::Int},
        {"float", DefaultsType::Float},   {"double", DefaultsType::Double},
        {"string", DefaultsType::String},
    };
    for (const auto& [n, t] : kTypes) {
        if (name == n) {
            out = t;
            return true;
        }
    }
    return false;
}

// Some standard libraries (the web build's libc++) have from_chars and to_chars for integers
// only; there the C library reads and prints reals instead, as strictly: no spaces, no '+', no
// hexadecimal, nothing out of range.
#if defined(__cpp_lib_to_chars)
constexpr bool kRealCharconv = true;
#else
constexpr bool kRealCharconv = false;
#endif

// The whole text must be a number: "12" is accepted, while "12abc" fails because reading stops
// before the end. In that case out may already hold 12, so callers must go by the result.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    // Has to be decided at compile time: where the library has no from_chars for reals, the other
    // branch would not compile for them.
    if constexpr (std::is_floating_point_v<T> && !kRealCharconv) {
        if (text.empty() || text.find_first_of(" \t\n\r\f\v+xXpP") != std::string::npos) return false;
        // strtof and strtod set errno on a range error but do not clear it, so an older ERANGE
        // would make a good number fail.
        errno = 0;
        char* end = nullptr;
        // A float is read with strtof so that its own range applies: 1e39 fits a double but is out
        // of range for a float.
        const T value = std::is_same_v<T, float> ? T(std::strtof(first, &end)) : T(std::strtod(first, &end));
        if (end != last || errno == ERANGE) return false;
        out = value;
        return true;
    } else {
        auto [ptr, ec] = std::from_chars(first, last, out);
        return ec == std::errc() && ptr == last;
    }
}

/// The shortest text that reads back as the same value.
template <class T>
std::string shortestText(T value) {
    // Ample room: the shortest form of a double takes at most 24 characters, so the "0" further
    // down is only a last resort.
    char buffer[64];
    if constexpr (std::is_floating_point_v<T> && !kRealCharconv) {
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(value));
            T back{};
            if (parseNumber(buffer, back) && back == value) break;
        }
        return buffer;
    } else {
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
    }
}

}  // namespace

UserDefaults& UserDefaults::instance() {
    static UserDefaults* store = [] {
        auto* s = new UserDefaults();  // never destroyed
        // A reset drops what is in memory, unflushed changes included; the file stays as it is.
        onEngineReset([s] { s->reload(); });
        return s;
    }();
    return *store;
}

std::string UserDefaults::filePath() const {
    // Reading needs no directory: a first run finds no file. flush() creates it.
    return (fs::path(FileUtils::instance().writableDirectory()) / kFileName).string();
}

// Reads nothing itself. The empty path makes the next ensureLoaded read the file again.
void UserDefaults::reload() {
    loadedPath_.clear();
    entries_.clear();
}

void UserDefaults::ensureLoaded() {
    std::string path = filePath();  // never empty, so an empty loadedPath_ means "not loaded"
    // The path is worked out on every access, so if the writable directory changes, the next
    // access replaces the entries in memory with those of the file there.
    if (path == loadedPath_) return;
    // Set before load(), which takes the path from here. It also stays set when loading fails, so
    // an unreadable file is tried and logged once, not on every access.
    loadedPath_ = std::move(path);
    load();
}

void UserDefaults::load() {
    entries_.clear();
    const std::string& path = loadedPath_;
    std::error_code ec;
    // exists() follows links and is false for one whose target is gone. The second test lets such
    // a link go on to the read, where the failure is logged instead of passing for a first run.
    if (!fs::exists(path, ec) && !fs::is_symlink(path, ec)) return;  // first run: nothing stored yet

    std::string why;
    const auto content = FileUtils::readFile(path, &why);
    if (!content) {
        // Not a store at all (a directory, a device, a FIFO, a huge file): it is left where it
        // is, untouched, and the game runs on its defaults.
        log("UserDefaults: %s cannot be read (%s); using the defaults", path.c_str(), why.c_str());
        return;
    }

    std::string problem;
    pugi::xml_document doc;
    {
        pugi::xml_parse_result result = doc.load_buffer(content->data(), content->size(), kParseFlags);
        if (!result) problem = std::string("is not valid XML (") + result.description() + ")";
        else if (!doc.child(kRootName)) problem = "has no <userDefaults> element";
    }
    if (!problem.empty()) {
        // Keep the damaged file for a look rather than overwrite it on the next flush.
        const std::string aside = path + ".bad";
        // rename clears ec on success, so the log below reports this step and not an error left
        // from the checks above.
        fs::rename(path, aside, ec);
        log("UserDefaults: %s %s; starting empty%s", path.c_str(), problem.c_str(),
            ec ? (", and it could not be moved aside: " + ec.message()).c_str()
               : (", kept as " + aside).c_str());
        return;
    }

    // Elements with other names are passed over. Whether the text suits its type is not checked
    // here: an int entry holding "abc" is loaded, and intForKey then returns its fallback.
    for (pugi::xml_node node : doc.child(kRootName).children("entry")) {
        std::string key = node.attribute("key").as_string();
        DefaultsType type;
        if (key.empty() || !typeFromName(node.attribute("type").as_string(), type)) {
            log("UserDefaults: entry without a key or with an unknown type skipped in %s", path.c_str());
            continue;
        }
        // If a key occurs twice in the file, the later entry wins.
        entries_[key] = DefaultsEntry{type, node.text().get()};
    }
}

bool UserDefaults::flush() {
    // Without this, a flush before any other access would write an empty store over the saved
    // file.
    ensureLoaded();
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRootName);
    // The map is sorted by key, so the order of the entries in the file does not depend on the
    // order in which they were set.
    for (const auto& [key, entry] : entries_) {
        pugi::xml_node node = root.append_child("entry");
        node.append_attribute("key") = key.c_str();
        node.append_attribute("type") = typeName(entry.type);
        node.text().set(entry.text.c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);

    // Creates the directory on the first flush; temporary file, sync, rename: a crash or a failed
    // write keeps the previous file whole.
    if (!FileUtils::instance().writeWritableFile(kFileName, out.str())) {
        log("UserDefaults: flush to %s failed; the previous file is kept", loadedPath_.c_str());
        return false;
    }
    return true;
}

// Replaces both type and text of an existing key, so a key may change its type.
void UserDefaults::set(const std::string& key, DefaultsType type, std::string text) {
    if (key.empty()) {
        log("UserDefaults: a value without a key is not stored");
        return;
    }
    // Must come before the assignment: load() clears the entries, so a value stored first would be
    // wiped by the first access after it.
    ensureLoaded();
    entries_[key] = DefaultsEntry{type, std::move(text)};
}

void UserDefaults::setBoolForKey(const std::string& key, bool value) {
    set(key, DefaultsType::Bool, value ? "true" : "false");
}
void UserDefaults::setIntForKey(const std::string& key, int value) {
    set(key, DefaultsType::Int, std::to_string(value));
}
void UserDefaults::setFloatForKey(const std::string& key, float value) {
    set(key, DefaultsType::Float, shortestText(value));
}
void UserDefaults::setDoubleForKey(const std::string& key, double value) {
    set(key, DefaultsType::Double, shortestText(value));
}
void UserDefaults::setStringForKey(const std::string& key, const std::string& value) {
    set(key, DefaultsType::String, value);
}

// Exact spellings only: "TRUE" or "yes" gives no value, and neither does a number such as "2".
std::optional<bool> DefaultsEntry::asBool() const {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

// Goes by the text and not the stored type: a string entry "5" reads as 5, while "3.0" gives no
// value because reading stops at the point.
std::optional<int> DefaultsEntry::asInt() const {
    int v;
    return parseNumber(text, v) ? std::optional<int>(v) : std::nullopt;
}

std::optional<float> DefaultsEntry::asFloat() const {
    float v;
    return parseNumber(text, v) ? std::optional<float>(v) : std::nullopt;
}

std::optional<double> DefaultsEntry::asDouble() const {
    double v;
    return parseNumber(text, v) ? std::optional<double>(v) : std::nullopt;
}

// The pointer leads into entries_ and is good until the key is removed or the store is reloaded.
// The typed getters use it at once and do not keep it.
const DefaultsEntry* UserDefaults::find(const std::string& key) {
    ensureLoaded();
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

bool UserDefaults::boolForKey(const std::string& key, bool fallback) {
    const DefaultsEntry* e = find(key);
    // The fallback covers two cases, an absent key and a text that is no bool, and the caller
    // cannot tell them apart.
    return e ? e->asBool().value_or(fallback) : fallback;
}

int UserDefaults::intForKey(const std::string& key, int fallback) {
    const DefaultsEntry* e = find(key);
    return e ? e->asInt().value_or(fallback) : fallback;
}

float UserDefaults::floatForKey(const std::string& key, float fallback) {
    const DefaultsEntry* e = find(key);
    return e ? e->asFloat().value_or(fallback) : fallback;
}

double UserDefaults::doubleForKey(const std::string& key, double fallback) {
    const DefaultsEntry* e = find(key);
    return e ? e->asDouble().value_or(fallback) : fallback;
}

std::string UserDefaults::stringForKey(const std::string& key, const std::string& fallback) {
    const DefaultsEntry* e = find(key);
    // Takes the text of an entry of any type, so a bool set to true reads as "true". An entry with
    // empty text gives that empty text, not the fallback.
    return e ? e->text : fallback;
}

// Tells that an entry exists, not that a typed getter can read it.
bool UserDefaults::hasKey(const std::string& key) {
    ensureLoaded();
    return entries_.count(key) != 0;
}

void UserDefaults::removeKey(const std::string& key) {
    // Loading first matters here too: otherwise the key would come back when the file is read on
    // the next access.
    ensureLoaded();
    entries_.erase(key);
}

// A reference to the live map, not a copy: later sets, removals and reloads show through it.
const std::map<std::string, DefaultsEntry>& UserDefaults::entries() {
    ensureLoaded();
    return entries_;
}

}  // namespace engine
