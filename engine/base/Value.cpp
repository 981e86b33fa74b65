/*
 * Stores text, lists and keyed maps as reference-counted objects. The create functions hand back
 * autoreleased objects, so a caller that wants to keep one must retain it or put it in a
 * container. The containers take one reference per stored entry and give it back when the entry
 * goes. The dictionary's typed getters look the entry up, check its kind with dynamic_cast and
 * parse the text on each call.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <strings.h>

#include "engine/base/Log.h"

namespace engine {

String* String::create(const std::string& text) {
    auto* s = new String(text);
    s->autorelease();
    return s;
}

String* String::createWithFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return create(out);
}

// Parses the leading decimal part and drops the rest: "12abc" gives 12, "3.7" gives 3, and text
// without a number gives 0.
int String::intValue() const { return static_cast<int>(std::strtol(text_.c_str(), nullptr, 10)); }

float String::floatValue() const { return std::strtof(text_.c_str(), nullptr); }

bool String::boolValue() const {
    if (text_.empty()) return false;
    // These words match in any letter case; other text is true when its number is not zero, so "2"
    // is true while "0.0" and "no" are false.
    if (strcasecmp(text_.c_str(), "true") == 0 || strcasecmp(text_.c_str(), "yes") == 0) return true;
    return floatValue() != 0.0f;
}

Array* Array::create() {
    auto* a = new Array();
    a->autorelease();
    return a;
}

Array* Array::createWithObjects(std::initializer_list<Ref*> objects) {
    Array* a = create();
    for (Ref* o : objects) {
        if (!o) break;
        a->addObject(o);
    }
    return a;
}

Array::~Array() { removeAllObjects(); }

void Array::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    items_.push_back(object);
}

void Array::insertObject(Ref* object, size_t index) {
    if (!object) return;
    object->retain();
    // An index past the end is clamped to an append: index 10 in an array of 3 inserts at 3.
    items_.insert(items_.begin() + static_cast<long>(std::min(index, items_.size())), object);
}

void Array::removeObject(Ref* object) {
    auto it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return;
    // Only the first match goes; it is erased before the release, so a destructor run by the
    // release no longer meets this entry.
    items_.erase(it);
    object->release();
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= items_.size()) return;
    Ref* o = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    o->release();
}

void Array::removeAllObjects() {
    std::vector<Ref*> old;
    // With the entries swapped out first, destructors run by the releases see an empty array.
    old.swap(items_);
    for (Ref* o : old) o->release();
}

Ref* Array::objectAtIndex(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

Ref* Array::lastObject() const { return items_.empty() ? nullptr : items_.back(); }

bool Array::containsObject(const Ref* object) const { return indexOfObject(object) >= 0; }

long Array::indexOfObject(const Ref* object) const {
    // Compares pointers, so another String with equal text is not found.
    auto it = std::find(items_.begin(), items_.end(), object);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

Dictionary* Dictionary::create() {
    auto* d = new Dictionary();
    d->autorelease();
    return d;
}

Dictionary::~Dictionary() {
    std::map<std::string, Ref*> old;
    old.swap(items_);
    for (auto& [key, obj] : old) obj->release();
}

void Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    // Retaining before the old entry is released keeps the object alive when it is set again under
    // its own key.
    object->retain();
    auto [it, inserted] = items_.emplace(key, object);
    if (!inserted) {
        it->second->release();
        it->second = object;
    }
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return;
    Ref* o = it->second;
    items_.erase(it);
    o->release();
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second;
}

std::string Dictionary::stringForKey(const std::string& key, const std::string& fallback) const {
    auto* s = dynamic_cast<String*>(objectForKey(key));
    return s ? s->text() : fallback;
}

float Dictionary::floatForKey(const std::string& key, float fallback) const {
    // A missing key and an entry of another kind both end as null here and take the fallback; a
    // String without a number gives 0 instead.
    auto* s = dynamic_cast<String*>(objectForKey(key));
    return s ? s->floatValue() : fallback;
}

int Dictionary::intForKey(const std::string& key, int fallback) const {
    auto* s = dynamic_cast<String*>(objectForKey(key));
    return s ? s->intValue() : fallback;
}

Dictionary* Dictionary::dictionaryForKey(const std::string& key) const {
    return dynamic_cast<Dictionary*>(objectForKey(key));
}

Array* Dictionary::arrayForKey(const std::string& key) const {
    return dynamic_cast<Array*>(objectForKey(key));
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(items_.size());
    for (auto& [k, v] : items_) keys.push_back(k);
    return keys;
}

}  // namespace engine
