#pragma once
// Reference-counted value objects: a string, an array and a dictionary of objects.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// A reference-counted text.
class String : public Ref {
public:
    static String* create(const std::string& text);
    /// printf-style.
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const std::string& text() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    void setText(const std::string& text) { text_ = text; }
    int intValue() const;
    float floatValue() const;
    bool boolValue() const;

    explicit String(std::string text = {}) : text_(std::move(text)) {}

private:
    std::string text_;
};

/// An ordered array that retains its objects.
class Array : public Ref {
public:
    static Array* create();
    /// The objects in order; a null first object gives an empty array.
    static Array* createWithObjects(std::initializer_list<Ref*> objects);

    Array() = default;
    ~Array() override;

    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void removeObject(Ref* object);
    void removeObjectAtIndex(size_t index);
    void removeAllObjects();
    Ref* objectAtIndex(size_t index) const;
    Ref* lastObject() const;
    size_t count() const { return items_.size(); }
    bool containsObject(const Ref* object) const;
    long indexOfObject(const Ref* object) const;

    const std::vector<Ref*>& items() const { return items_; }
    std::vector<Ref*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Ref*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Ref*> items_;
};

/// A map from text keys to objects; retains its objects. Keys iterate in sorted order.
class Dictionary : public Ref {
public:
    static Dictionary* create();

    Dictionary() = default;
    ~Dictionary() override;

    void setObject(Ref* object, const std::string& key);
    void removeObjectForKey(const std::string& key);
    Ref* objectForKey(const std::string& key) const;
    /// The text of a String entry, or the fallback when missing or of another kind.
    std::string stringForKey(const std::string& key, const std::string& fallback = {}) const;
    float floatForKey(const std::string& key, float fallback = 0) const;
    int intForKey(const std::string& key, int fallback = 0) const;
    Dictionary* dictionaryForKey(const std::string& key) const;
    Array* arrayForKey(const std::string& key) const;
    std::vector<std::string> allKeys() const;
    size_t count() const { return items_.size(); }

    const std::map<std::string, Ref*>& items() const { return items_; }

private:
    std::map<std::string, Ref*> items_;
};

}  // namespace engine
