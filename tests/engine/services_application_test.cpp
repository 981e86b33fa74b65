// The application: launch once, language, open-URL and message boxes through the back end.

#include <stdlib.h>

#include <optional>

#include "EngineTest.h"
#include "engine/services/Application.h"

namespace {

using engine::Application;
using engine::RecordingAppBackend;

// Application calls here end in a back end that keeps a record instead of acting on the platform,
// and the tests read that record back.
class ApplicationTest : public enginetest::EngineTest {
protected:
    // Dereferences the pointer unchecked, so a recording back end must be in place. The tests
    // fetch it anew for each use and hold no reference across a reset.
    RecordingAppBackend& backend() { return *Application::recordingBackend(); }
};

/// Counts its handlers.
class CountingApp : public Application {
public:
    // The argument becomes the launch handler's answer, which lets a test choose between a launch
    // that succeeds and one that fails.
    explicit CountingApp(bool result = true) : result_(result) {}
    bool applicationDidFinishLaunching() override { ++launches; return result_; }
    void applicationDidEnterBackground() override { ++backgrounds; }
    int launches = 0, backgrounds = 0;

private:
    bool result_;
};

TEST_F(ApplicationTest, RunLaunchesOnceAndInstanceIsTheLiveApplication) {
    EXPECT_EQ(Application::instance(), nullptr);
    {
        CountingApp app;
        EXPECT_EQ(Application::instance(), &app);
        EXPECT_TRUE(app.run());
        // A repeated run reports success without calling the launch handler again, and leaves a
        // log line instead.
        EXPECT_TRUE(app.run());
        EXPECT_EQ(app.launches, 1);
        EXPECT_TRUE(logContains("already launched"));
        app.applicationWillEnterForeground();  // the default handler is there and does nothing
    }
    EXPECT_EQ(Application::instance(), nullptr);

    // Created after the first application is gone, so one application is live at a time.
    CountingApp failing(false);
    EXPECT_FALSE(failing.run());
    EXPECT_TRUE(logContains("launch handler reported a failure"));
}

// The number and the two-letter code come from the same text but can disagree: "nl" keeps its own
// code while its number falls back to 0, the number of English.
TEST_F(ApplicationTest, LanguageNumbersAndCodes) {
    struct Case {
        const char* code;
        int number;
        const char* two;
    } cases[] = {
        {"en", 0, "en"}, {"zh", 1, "zh"}, {"fr", 2, "fr"}, {"it", 3, "it"},
        {"de", 4, "de"}, {"es", 5, "es"}, {"ru", 6, "ru"}, {"ko", 7, "ko"},
        {"ja", 8, "ja"}, {"hu", 9, "hu"}, {"pt", 10, "pt"}, {"ar", 11, "ar"},
        {"ES", 5, "es"},              // any case
        {"ja_JP.UTF-8", 8, "ja"},     // a locale name
        {"nl", 0, "nl"},              // a language the game has no number for counts as English
        {"x", 0, "en"},               // not a code at all
        {"POSIX", 0, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        backend().setLanguageCode(c.code);
        EXPECT_EQ(Application::currentLanguage(), c.number);
        EXPECT_EQ(Application::currentLanguageCode(), c.two);
        // Turning the number back into a code loses what had no number, so 0 must give "en" even
        // for the "nl" row. The cast relies on the enum values matching the numbers in the table.
        EXPECT_STREQ(engine::languageCode(static_cast<engine::Language>(c.number)),
                     c.number ? c.two : "en");
    }
}

TEST_F(ApplicationTest, DefaultLanguageComesFromLang) {
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    std::optional<std::string> saved;
    if (const char* v = getenv("LANG")) saved = v;
    struct Case { const char* lang; const char* code; } cases[] = {
        {"es_ES.UTF-8", "es"}, {"ru_RU", "ru"}, {"C.UTF-8", "en"}, {"C", "en"}, {"POSIX", "en"}, {"", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        setenv("LANG", c.lang, 1);
        // A new back end is built after the variable is set, so the result reflects this row's
        // LANG.
        EXPECT_EQ(RecordingAppBackend().languageCode(), c.code);
    }
    unsetenv("LANG");
    EXPECT_EQ(RecordingAppBackend().languageCode(), "en");
    // Puts the variable back for later tests in the same process; if it was not set before, it
    // stays unset.
    if (saved) setenv("LANG", saved->c_str(), 1);
}

TEST_F(ApplicationTest, UrlsAndMessageBoxesAreRecordedInOrderAndResetClearsThem) {
    EXPECT_TRUE(Application::openURL("admob1234567890/987654"));
    // An empty URL is refused and leaves no record, which is why the list below has one entry.
    EXPECT_FALSE(Application::openURL(""));
    Application::messageBox("Please enter a valid email to allow us to get back to you.", "Alert");
    Application::messageBox("second", "");

    EXPECT_EQ(backend().urls(), (std::vector<std::string>{"admob1234567890/987654"}));
    EXPECT_EQ(backend().messageBoxes(),
              (std::vector<engine::MessageBoxRecord>{
                  {"Please enter a valid email to allow us to get back to you.", "Alert"}, {"second", ""}}));
    EXPECT_TRUE(logContains("admob1234567890/987654"));

    backend().setLanguageCode("ja");
    engine::Director::reset();
    EXPECT_TRUE(backend().urls().empty());
    EXPECT_TRUE(backend().messageBoxes().empty());
    // Compared with the computed default rather than a fixed code, since the default depends on
    // the environment the tests run in.
    EXPECT_EQ(backend().languageCode(), RecordingAppBackend::defaultLanguageCode());
}

}  // namespace
