/*
 * Keeps the pointer to the current application delegate and routes language, URL and message-box
 * calls through one shared back end. The static services go through a slot that gets a recording
 * back end on first use, so they work before an Application is constructed. Language text from the
 * environment, a caller or the back end passes through one helper that cuts it to two lower-case
 * letters before it is matched against the table.
 */
#include "engine/services/Application.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

struct LanguageCode {
    Language language;
    const char* code;
};

constexpr LanguageCode kLanguages[] = {
    {Language::English, "en"},   {Language::Chinese, "zh"},    {Language::French, "fr"},
    {Language::Italian, "it"},   {Language::German, "de"},     {Language::Spanish, "es"},
    {Language::Russian, "ru"},   {Language::Korean, "ko"},     {Language::Japanese, "ja"},
    {Language::Hungarian, "hu"}, {Language::Portuguese, "pt"}, {Language::Arabic, "ar"},
};

/// The first two letters of a locale-like text, lower case; empty when it does not start so.
std::string twoLetters(const std::string& text) {
    // The casts matter because std::isalpha is undefined for negative char values, which bytes of
    // UTF-8 text can be. "pt_BR" passes and gives "pt"; "spa" is turned down below for its third
    // letter.
    if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isalpha(static_cast<unsigned char>(text[1])))
        return {};
    if (text.size() > 2 && std::isalpha(static_cast<unsigned char>(text[2]))) return {};  // "C.UTF-8" ok, "POSIX" not
    std::string out;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
    return out;
}

Application* g_application = nullptr;

// The slot is allocated once and never deleted, so it can still be used during static destruction.
// The reset hook holds the slot rather than the back end in it, so it resets whichever back end is
// installed at that time.
std::unique_ptr<AppBackend>& backendSlot() {
    static auto* slot = [] {
        auto* s = new std::unique_ptr<AppBackend>(std::make_unique<RecordingAppBackend>());
        onEngineReset([s] { (*s)->reset(); });
        return s;
    }();
    return *slot;
}

}  // namespace

// Text that yields no two letters gives an empty string, which matches no entry and so also ends
// as English.
Language languageFromCode(const std::string& code) {
    std::string two = twoLetters(code);
    for (const auto& l : kLanguages)
        if (two == l.code) return l.language;
    return Language::English;
}

const char* languageCode(Language language) {
    for (const auto& l : kLanguages)
        if (l.language == language) return l.code;
    return "en";
}

// RecordingAppBackend -------------------------------------------------------------------------

RecordingAppBackend::RecordingAppBackend() : language_(defaultLanguageCode()) {}

// LANG "de_DE.UTF-8" gives "de"; an unset LANG or "C.UTF-8" gives "en". A code outside the table,
// such as "nl", is kept here and becomes English only in languageFromCode().
std::string RecordingAppBackend::defaultLanguageCode() {
    const char* lang = std::getenv("LANG");
    std::string two = lang ? twoLetters(lang) : std::string();
    return two.empty() ? "en" : two;
}

void RecordingAppBackend::setLanguageCode(const std::string& code) {
    std::string two = twoLetters(code);
    if (two.empty()) {
        log("Application: language code \"%s\" not understood; using English", code.c_str());
        two = "en";
    }
    language_ = two;
}

bool RecordingAppBackend::openURL(const std::string& url) {
    log("Application: open URL %s", url.c_str());
    urls_.push_back(url);
    return true;
}

void RecordingAppBackend::messageBox(const std::string& text, const std::string& title) {
    log("Application: message box \"%s\": %s", title.c_str(), text.c_str());
    messages_.push_back({text, title});
}

// Reads LANG again, so a language set through setLanguageCode() does not survive a reset.
void RecordingAppBackend::reset() {
    clearRecords();
    language_ = defaultLanguageCode();
}

// Application --------------------------------------------------------------------------------

Application::Application() {
    ENGINE_ASSERT(g_application == nullptr, "a second application was created; it replaces the first");
    g_application = this;
}

Application::~Application() {
    // A later application may have taken over the pointer, and destroying the earlier one must not
    // clear it.
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

bool Application::run() {
    if (launched_) {
        log("Application: already launched; run() ignored");
        return launchResult_;
    }
    // Set before the handler runs, so a nested run() from inside it returns false, the initial
    // result, instead of launching again.
    launched_ = true;
    launchResult_ = applicationDidFinishLaunching();
    if (!launchResult_) log("Application: the launch handler reported a failure");
    return launchResult_;
}

int Application::currentLanguage() {
    return static_cast<int>(languageFromCode(currentLanguageCode()));
}

std::string Application::currentLanguageCode() {
    // Cut again here because another back end may answer with a longer form such as "pt_BR".
    std::string two = twoLetters(backend().languageCode());
    return two.empty() ? "en" : two;
}

bool Application::openURL(const std::string& url) {
    if (url.empty()) {
        log("Application: open URL without a URL ignored");
        return false;
    }
    return backend().openURL(url);
}

void Application::messageBox(const std::string& text, const std::string& title) {
    backend().messageBox(text, title);
}

void Application::setBackend(std::unique_ptr<AppBackend> backend) {
    // The assignment destroys the previous back end, so references and pointers obtained from
    // backend() or recordingBackend() must not be kept across this call.
    backendSlot() = backend ? std::move(backend) : std::make_unique<RecordingAppBackend>();
}

AppBackend& Application::backend() { return *backendSlot(); }

RecordingAppBackend* Application::recordingBackend() {
    return dynamic_cast<RecordingAppBackend*>(backendSlot().get());
}

}  // namespace engine
