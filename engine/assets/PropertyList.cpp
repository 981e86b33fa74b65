/*
 * Turns XML property lists into trees of Dictionary, Array and String objects, and reads checked
 * numbers and geometry out of their text. PropertyList::parse loads the XML and lets readValue
 * build the tree recursively; the file functions add loading, logging and a check of the root's
 * type. Scalars all stay text in the tree, so a number gets its range check only when
 * CheckedNumbers reads it. The functions for points, sizes and rectangles work on plain strings
 * and share one small pattern matcher.
 */
#include "engine/assets/PropertyList.h"

#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace engine {

namespace {

// Deeper nesting than any real file has; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 200;

// Carries a rejection out of any depth of readValue to parse. It does not derive from
// std::exception, so parse needs a catch clause of its own for it.
struct ParseError {
    std::string what;
};

// The casts to unsigned char matter because isspace is undefined for negative values, which bytes
// above 127 can be. Text of nothing but spaces gives an empty string.
std::string trimmedText(const pugi::xml_node& node) {
    std::string text = node.text().get();
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// Checks the form only: the conversion must consume the whole text, so "12abc" fails. An
// overflowing number still passes, since the end pointer reaches the terminator all the same.
bool isNumber(const std::string& text, bool integer) {
    // Without this an empty text would pass, because the end pointer would already stand on the
    // terminator.
    if (text.empty()) return false;
    char* end = nullptr;
    if (integer) std::strtoll(text.c_str(), &end, 10);
    else std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// Returns an object with one reference owned by the caller.
Ref* readValue(const pugi::xml_node& node, int depth) {
    // The top value has depth 0, so depth 200 is still read and 201 is refused.
    if (depth > kMaxDepth) throw ParseError{"nesting too deep"};
    const std::string name = node.name();
    if (name == "dict") {
        auto* dict = new Dictionary();
        try {
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                if (std::string(child.name()) != "key") throw ParseError{"dict entry without a key"};
                std::string key = child.text().get();
                // Text nodes between a key and its value are skipped, so the value is the next
                // element. A second <key> in that place means the first one has no value.
                pugi::xml_node value = child.next_sibling();
                while (value && value.type() != pugi::node_element) value = value.next_sibling();
                if (!value || std::string(value.name()) == "key")
                    throw ParseError{"key '" + key + "' has no value"};
                Ref* v = readValue(value, depth + 1);
                dict->setObject(v, key);
                // Gives back the reference readValue returned; from here on the tree relies on the
                // one the container holds.
                v->release();
                // Jumps to the value so that the loop's own step moves on to the next key instead
                // of reading the value as one.
                child = value;
            }
        } catch (...) {
            // Each level drops its half-built container before passing the error up, since the
            // caller never receives the pointer.
            dict->release();
            throw;
        }
        return dict;
    }
    if (name == "array") {
        auto* array = new Array();
        try {
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                Ref* v = readValue(child, depth + 1);
                array->addObject(v);
                v->release();
            }
        } catch (...) {
            array->release();
            throw;
        }
        return array;
    }
    // Kept exactly as written, surrounding spaces included, unlike the numbers below.
    if (name == "string" || name == "date") return new String(node.text().get());
    if (name == "integer" || name == "real") {
        std::string text = trimmedText(node);
        if (!isNumber(text, name == "integer")) throw ParseError{"bad <" + name + "> '" + text + "'"};
        return new String(text);
    }
    if (name == "true") return new String("true");
    if (name == "false") return new String("false");
    // The encoded text is kept without its line breaks and indentation; it is not decoded here.
    if (name == "data") {
        std::string text = node.text().get(), compact;
        for (char c : text)
            if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
        return new String(compact);
    }
    throw ParseError{"unknown element <" + name + ">"};
}

}  // namespace

Ref* PropertyList::parse(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](const std::string& why) -> Ref* {
        if (error) *error = why;
        return nullptr;
    };
    if (!data || size == 0) return fail("empty file");
    // Tested before the XML parser runs, so that a binary file gets this reason and not a puzzling
    // syntax error.
    if (size >= 6 && std::string(reinterpret_cast<const char*>(data), 6) == "bplist")
        return fail("binary property lists are not supported");
    pugi::xml_document doc;
    // The extra flag keeps a text of only spaces when it is an element's sole content, so <string>
    // </string> yields a space; the default would drop it.
    pugi::xml_parse_result result = doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) return fail(std::string("not XML: ") + result.description() + " at byte " + std::to_string(result.offset));
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "plist") return fail("the root element is not <plist>");
    // Only the first element inside <plist> is read; later siblings are ignored.
    pugi::xml_node top = root.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) return fail("the plist is empty");
    try {
        Ref* value = readValue(top, 0);
        // Hands readValue's reference to the autorelease mechanism, so callers must not release
        // the result themselves.
        value->autorelease();
        return value;
    } catch (const ParseError& e) {
        return fail(e.what);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

namespace {
Ref* parseFile(const std::string& name) {
    auto data = FileUtils::instance().getFileData(name);
    if (!data) return nullptr;  // logged
    std::string why;
    Ref* root = PropertyList::parse(data->data(), data->size(), &why);
    if (!root) log("PropertyList: rejected '%s': %s", name.c_str(), why.c_str());
    return root;
}
}  // namespace

Dictionary* PropertyList::dictionaryFromFile(const std::string& name) {
    Ref* root = parseFile(name);
    if (!root) return nullptr;
    auto* dict = dynamic_cast<Dictionary*>(root);
    // A root of the wrong type needs no release here, because parse has already autoreleased it.
    if (!dict) log("PropertyList: rejected '%s': its root is not a dict", name.c_str());
    return dict;
}

Array* PropertyList::arrayFromFile(const std::string& name) {
    Ref* root = parseFile(name);
    if (!root) return nullptr;
    auto* array = dynamic_cast<Array*>(root);
    if (!array) log("PropertyList: rejected '%s': its root is not an array", name.c_str());
    return array;
}

CheckedNumbers::CheckedNumbers(const Dictionary* dictionary, std::string fileName)
    : dictionary_(dictionary), fileName_(std::move(fileName)) {}

// A null dictionary, a missing key and a value that is not a String all look the same to callers:
// nothing, without a log line.
std::optional<std::string> CheckedNumbers::text(const std::string& key) const {
    auto* s = dictionary_ ? dynamic_cast<String*>(dictionary_->objectForKey(key)) : nullptr;
    if (!s) return std::nullopt;
    return s->text();
}

// Counts and logs the refusal, but the caller still has to return the fallback. Text over 40
// characters is cut, to keep the log line short.
void CheckedNumbers::refuse(const std::string& key, const std::string& text, const char* why, double fallback) const {
    ++refused_;
    const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    log("PropertyList: '%s': %s '%s' %s; using %g", fileName_.c_str(), key.c_str(), shown.c_str(), why, fallback);
}

// A missing key yields the fallback silently; text that is present but refused is counted and
// logged too. The fallback itself is not checked against lo and hi, which are both allowed values.
double CheckedNumbers::real(const std::string& key, double fallback, double lo, double hi) const {
    auto t = text(key);
    if (!t) return fallback;
    const char* start = t->c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
    // condemn a good number.
    errno = 0;
    const double v = std::strtod(start, &end);
    while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Trailing spaces were skipped above, so "12 " passes while "12px" stops at the p and is
    // refused.
    if (end == start || !end || *end != '\0') {
        refuse(key, *t, "is not a number", fallback);
        return fallback;
    }
    // Must come before the range test: NaN compares false with both limits and would slip through
    // it.
    if (!std::isfinite(v) || errno == ERANGE) {
        refuse(key, *t, "is not a finite number", fallback);
        return fallback;
    }
    if (v < lo || v > hi) {
        char why[96];
        std::snprintf(why, sizeof why, "is outside %g to %g", lo, hi);
        refuse(key, *t, why, fallback);
        return fallback;
    }
    return v;
}

int CheckedNumbers::integer(const std::string& key, int fallback, int lo, int hi) const {
    // Read as a double: exact for every int, and a huge value stays huge instead of wrapping.
    auto t = text(key);
    if (!t) return fallback;
    // The wide limits leave range refusals to the check below, which names the int limits in its
    // message. A fallback returned by real passes through that check as well, so keep it within lo
    // and hi.
    const double v = real(key, fallback, -1e300, 1e300);
    // Fractions are cut toward zero before the check: with hi = 10, "10.9" becomes 10 and is
    // accepted. The cast to int is only defined because the range has been checked first.
    const double whole = std::trunc(v);
    if (whole < lo || whole > hi) {
        char why[96];
        std::snprintf(why, sizeof why, "is outside %d to %d", lo, hi);
        refuse(key, *t, why, fallback);
        return fallback;
    }
    return static_cast<int>(whole);
}

namespace {

// Reads the numbers of a "{a,b}" or "{{a,b},{c,d}}" text in order, ignoring spaces; the braces
// must match the expected shape exactly.
bool readNumbers(const std::string& text, const char* shape, float* out, int count) {
    // In the shape, '#' stands for a number and any other character for itself. For "{10, 20}" and
    // "{#,#}", i goes from 0 to 1 past the brace, to 3 past the 10, to 4 past the comma, then over
    // the space and the 20 to the closing brace. On failure out may be partly filled, so callers
    // discard it.
    size_t i = 0;
    int n = 0;
    auto skip = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    for (const char* s = shape; *s; ++s) {
        skip();
        if (*s == '#') {
            if (n >= count || i >= text.size()) return false;
            const char* start = text.c_str() + i;
            char* end = nullptr;
            float v = std::strtof(start, &end);
            if (end == start) return false;
            out[n++] = v;
            i += size_t(end - start);
        } else {
            if (i >= text.size() || text[i] != *s) return false;
            ++i;
        }
    }
    skip();
    // Refuses leftover text after the last brace, and a shape with fewer numbers than the caller's
    // array expects.
    return i == text.size() && n == count;
}

}  // namespace

std::optional<Vec2> pointFromString(const std::string& text) {
    float v[2];
    if (!readNumbers(text, "{#,#}", v, 2)) return std::nullopt;
    return Vec2(v[0], v[1]);
}

std::optional<Size> sizeFromString(const std::string& text) {
    float v[2];
    if (!readNumbers(text, "{#,#}", v, 2)) return std::nullopt;
    return Size(v[0], v[1]);
}

std::optional<Rect> rectFromString(const std::string& text) {
    float v[4];
    // The numbers arrive in text order, so "{{1,2},{3,4}}" becomes Rect(1, 2, 3, 4); a flat
    // "{1,2,3,4}" fails at the second brace.
    if (!readNumbers(text, "{{#,#},{#,#}}", v, 4)) return std::nullopt;
    return Rect(v[0], v[1], v[2], v[3]);
}

}  // namespace engine
