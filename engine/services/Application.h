#pragma once
// The application: the game's delegate (launch and life-cycle handlers) and the platform services
// it asks for (language, open-URL, message box), behind a back end.

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Languages by the small integers the game compares against.
enum class Language : int {
    English = 0,
    Chinese = 1,
    French = 2,
    Italian = 3,
    German = 4,
    Spanish = 5,
    Russian = 6,
    Korean = 7,
    Japanese = 8,
    Hungarian = 9,
    Portuguese = 10,
    Arabic = 11,
};

/// The language of a two-letter code (ISO 639-1, any case); unknown codes are English.
Language languageFromCode(const std::string& code);
/// The two-letter code of a language.
const char* languageCode(Language language);

/// What the platform does for the application. Calls come on the main thread.
class AppBackend {
public:
    virtual ~AppBackend() = default;
    /// The user's language as a two-letter lower-case code ("en", "es", ...).
    virtual std::string languageCode() = 0;
    /// Hands the text to the platform; true when it took it.
    virtual bool openURL(const std::string& url) = 0;
    /// Shows a notice and returns at once (never waits for the user).
    virtual void messageBox(const std::string& text, const std::string& title) = 0;
    /// The engine is being reset: forget records, back to the defaults.
    virtual void reset() {}
};

/// A message box as recorded.
struct MessageBoxRecord {
    std::string text;
    std::string title;
    bool operator==(const MessageBoxRecord&) const = default;
};

/// The back end of tests and headless runs: records urls and message boxes; the language is set
/// by the caller, by default from the LANG environment variable, else English.
class RecordingAppBackend : public AppBackend {
public:
    RecordingAppBackend();
    std::string languageCode() override { return language_; }
    bool openURL(const std::string& url) override;
    void messageBox(const std::string& text, const std::string& title) override;
    void reset() override;

    /// Takes a code ("ja", "es_ES.UTF-8" and the like: the first two letters count).
    void setLanguageCode(const std::string& code);
    const std::vector<std::string>& urls() const { return urls_; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return messages_; }
    void clearRecords() { urls_.clear(); messages_.clear(); }

    /// The language a fresh back end starts with: from LANG, else "en".
    static std::string defaultLanguageCode();

private:
    std::string language_;
    std::vector<std::string> urls_;
    std::vector<MessageBoxRecord> messages_;
};

/// Base of the game's application delegate. One exists at a time; the platform creates it and
/// calls run(), which calls the launch handler once.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The current application, or null when none exists.
    static Application* instance();

    /// Sets up the first scene; false means the launch failed.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    /// Calls the launch handler the first time; later calls only log. Returns its result.
    bool run();
    bool hasLaunched() const { return launched_; }

    // Platform services (static: reachable before and without an application) ----------------
    /// The language as its small integer (see Language): 0 English, 1 Chinese, 5 Spanish, ...
    static int currentLanguage();
    /// Two lower-case letters ("en" when the platform gives nothing usable).
    static std::string currentLanguageCode();
    static bool openURL(const std::string& url);
    /// Non-blocking notice with a text and a title.
    static void messageBox(const std::string& text, const std::string& title);

    /// Replaces the back end (null installs a new RecordingAppBackend).
    static void setBackend(std::unique_ptr<AppBackend> backend);
    static AppBackend& backend();
    /// The back end when it is the recording one, else null.
    static RecordingAppBackend* recordingBackend();

private:
    bool launched_ = false;
    bool launchResult_ = false;
};

}  // namespace engine
