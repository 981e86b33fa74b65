/*
 * Backs the engine's services with the browser: language, links, notices, calls meant for Java and
 * files kept between visits go through the page's C functions. Memory the page returns is copied
 * and then freed here. Persistence works both ways: stored files are first restored to the
 * writable folder, then an observer copies later writes back, so the writable path must be set
 * beforehand.
 */
#include "engine/platform/web/WebServices.h"

#include <emscripten/emscripten.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/web/WebPage.h"

namespace engine::web {

// Page helpers -------------------------------------------------------------------------------------

std::string takeString(char* text) {
    if (!text) return {};
    std::string s(text);
    std::free(text);
    return s;
}

std::string pageQuery(const char* name) { return takeString(splashkin_web_query(name)); }

std::optional<std::vector<uint8_t>> storageRead(const std::string& key) {
    int size = 0;
    uint8_t* data = splashkin_web_storage_read(key.c_str(), &size);
    // A null pointer, not a zero size, marks a missing key, so a file kept empty can come back as
    // an empty vector.
    if (!data) return std::nullopt;
    std::vector<uint8_t> bytes(data, data + size);
    std::free(data);
    return bytes;
}

bool storageWrite(const std::string& key, const std::vector<uint8_t>& bytes) {
    // A pointer that is never null, so that an empty file is kept as empty rather than removed.
    static const uint8_t none = 0;
    return splashkin_web_storage_write(key.c_str(), bytes.empty() ? &none : bytes.data(), int(bytes.size())) != 0;
}

// Null data is the request to remove the key, which is why storageWrite() passes a real pointer
// even for no bytes.
bool storageRemove(const std::string& key) { return splashkin_web_storage_write(key.c_str(), nullptr, 0) != 0; }

// The application -----------------------------------------------------------------------------------

std::string WebAppBackend::twoLetterCode(const std::string& tag) {
    // "pt-BR" gives "pt" and "DE" gives "de". A third letter means a longer code, so "fil" falls
    // back to "en", as does an empty tag. The casts matter because isalpha() is undefined for
    // negative char values.
    if (tag.size() >= 2 && std::isalpha(static_cast<unsigned char>(tag[0])) &&
        std::isalpha(static_cast<unsigned char>(tag[1])) &&
        (tag.size() == 2 || !std::isalpha(static_cast<unsigned char>(tag[2])))) {
        return {char(std::tolower(static_cast<unsigned char>(tag[0]))), char(std::tolower(static_cast<unsigned char>(tag[1])))};
    }
    return "en";
}

WebAppBackend::WebAppBackend(std::string language)
    : language_(twoLetterCode(language.empty() ? takeString(splashkin_web_language()) : language)) {}

bool WebAppBackend::openURL(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    bool plain = true;
    // Control characters are refused; the cast lets the bytes of UTF-8 text, 0x80 and up, pass.
    for (char c : url) plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    if (!web || !plain) {
        log("web: \"%s\" is no web link; not opened here", url.c_str());
        return false;
    }
    log("web: open URL %s", url.c_str());
    return splashkin_web_open(url.c_str()) != 0;
}

void WebAppBackend::messageBox(const std::string& text, const std::string& title) {
    log("web: message box \"%s\": %s", title.c_str(), text.c_str());
    splashkin_web_notice(text.c_str(), title.c_str());
}

// The Java side ---------------------------------------------------------------------------------------

JavaObject WebJavaBackend::callStaticObjectMethod(const std::string& className, const std::string& method,
                                                  const std::string& signature) {
    if (!splashkin_web_java(0, className.c_str(), method.c_str(), signature.c_str())) return {};
    // What stands for the Java object: the page has none to hand, only its answers.
    return JavaObject(std::make_shared<int>(0), JavaSide::returnedClass(signature));
}

bool WebJavaBackend::callStaticVoidMethod(const std::string& className, const std::string& method,
                                          const std::string& signature) {
    return splashkin_web_java(0, className.c_str(), method.c_str(), signature.c_str()) != 0;
}

bool WebJavaBackend::callVoidMethod(const JavaObject& object, const std::string& method, const std::string& signature) {
    if (!object) return false;
    // Kind 1 marks a call on an object, 0 the static calls above. Only the class name reaches the
    // page, since the value inside the object carries nothing.
    return splashkin_web_java(1, object.className().c_str(), method.c_str(), signature.c_str()) != 0;
}

// Persisted files -------------------------------------------------------------------------------------

std::string storageKey(const std::string& fileName) { return "splashkin/" + fileName; }

void persistWritableFiles(const std::vector<std::string>& names) {
    FileUtils& files = FileUtils::instance();
    // Keyed by path because the observer is handed paths, while storage goes by name:
    // "UserDefault.xml" is kept under "splashkin/UserDefault.xml".
    std::map<std::string, std::string> keys;  // full path -> storage key
    for (const std::string& name : names) {
        const std::string path = files.writablePathForFilename(name);
        if (path.empty()) continue;  // logged
        keys[path] = storageKey(name);
        if (auto bytes = storageRead(keys[path])) {
            // Done before this call installs its observer, so a restored file is not sent back to
            // storage by it.
            if (!files.writeWritableFile(name, *bytes)) log("web: cannot restore %s from the browser's storage", name.c_str());
        }
    }
    // The map is captured by value because the observer outlives this call.
    files.setWrittenObserver([keys](const std::string& path) {
        auto it = keys.find(path);
        if (it == keys.end()) return;
        std::string why;
        auto bytes = FileUtils::readFile(path, &why);
        // A file that can no longer be read, for instance because it was deleted, loses its stored
        // copy too, so the next visit does not bring it back.
        const bool kept = bytes ? storageWrite(it->second, *bytes) : storageRemove(it->second);
        if (!kept) log("web: %s is not kept for the next visit (the browser's storage refused it)", path.c_str());
    });
}

}  // namespace engine::web
