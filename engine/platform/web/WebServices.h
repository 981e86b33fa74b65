#pragma once
// The engine's services as the page gives them: the application's (language, links, notices),
// the Java side's calls answered by the page, HTTP through fetch, and the writable files that
// outlive the page kept in the browser's storage.

#include <memory>
#include <string>
#include <vector>

#include "engine/services/Application.h"
#include "engine/services/HttpTransport.h"
#include "engine/services/JavaSide.h"

namespace engine::web {

/// Language from the options or the browser (navigator.languages, `?lang=` in the page's query
/// first); http and https links open in a new tab, other links (the advert's) are logged and
/// not opened; message boxes are the page's notices.
class WebAppBackend final : public AppBackend {
public:
    explicit WebAppBackend(std::string language);
    std::string languageCode() override { return language_; }
    bool openURL(const std::string& url) override;
    void messageBox(const std::string& text, const std::string& title) override;

    /// The two lower-case letters of a language tag ("en-US" gives "en"); "en" for anything else.
    static std::string twoLetterCode(const std::string& tag);

private:
    std::string language_;
};

/// Every call goes to the page (Module.splashkinJava), which logs it and says whether the
/// method exists; the advert calls do nothing there. A static object call that the page
/// answers returns an object standing for the activity, so instance calls on it reach the page.
class WebJavaBackend final : public JavaBackend {
public:
    JavaObject callStaticObjectMethod(const std::string& className, const std::string& method,
                                      const std::string& signature) override;
    bool callStaticVoidMethod(const std::string& className, const std::string& method,
                              const std::string& signature) override;
    bool callVoidMethod(const JavaObject& object, const std::string& method, const std::string& signature) override;
};

/// HTTP through the browser's fetch, on the page's thread: the limits as time-outs through an
/// abort (the reply's headers within the connect time-out, the whole reply within the transfer
/// time-out) and a body cut at the size limit. Requests to other origins need the server's
/// CORS answer, as every page's do.
std::unique_ptr<HttpTransport> makeFetchTransport();

/// The key a persisted file is kept under in the browser's storage.
std::string storageKey(const std::string& fileName);

/// Restores each named file of the writable directory from the browser's storage (the folder is
/// in memory, empty at each page load), then keeps storage in step with every write and removal
/// of them, so they survive a reload.
void persistWritableFiles(const std::vector<std::string>& names);

}  // namespace engine::web
