// The application shell: launch order, background and foreground, surface re-creation, and the
// globals as the headless runner reports them.

#include <jansson.h>

#include <memory>

#include "BathView.h"
#include "GameTest.h"
#include "MainScreen.h"
#include "engine/input/View.h"
#include "engine/services/JavaSide.h"

namespace {

using gametest::GameTest;

/// Index of the first recorded audio call with that name and first argument; -1 when none.
int callIndex(const std::vector<engine::AudioCall>& calls, const std::string& name, const std::string& arg0) {
    // Calls without arguments are skipped before the first one is read. Since the lowest matching
    // index is returned, two results can be compared to tell which call came first.
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == name && !calls[i].args.empty() && calls[i].args[0] == arg0) return static_cast<int>(i);
    return -1;
}

TEST_F(GameTest, LaunchSetsTheDesignResolutionRunsTheTitleAtOnceThenStartsTheMusic) {
    launch();
    auto& director = engine::Director::instance();
    EXPECT_EQ(director.projection(), engine::Projection::TwoD);
    ASSERT_NE(driver.view(), nullptr);
    EXPECT_TRUE(driver.view()->hasDesignResolution());
    EXPECT_EQ(driver.view()->designResolutionSize(), (engine::Size{320, 480}));
    // The whole window shows on any screen; on this 2:3 one that is the no-border fit exactly.
    EXPECT_EQ(driver.view()->resolutionPolicy(), engine::ResolutionPolicy::ShowAll);
    // The 640 x 960 frame is exactly twice 320 x 480 on both axes, so nothing is letterboxed and
    // the visible rectangle starts at 0, 0.
    EXPECT_EQ(director.winSize(), (engine::Size{320, 480}));
    EXPECT_EQ(director.visibleRect(), (engine::Rect{0, 0, 320, 480}));

    // The title is running before the first frame, with no transition in between.
    EXPECT_EQ(director.runningTransition(), nullptr);
    // A running transition would make screen() return null, so this also confirms that the title
    // itself is the running scene.
    ASSERT_NE(screen<MainScreen>(), nullptr);
    EXPECT_TRUE(screen<MainScreen>()->isRunning());

    const auto& calls = driver.audioDevice()->calls();
    const int volume = callIndex(calls, "setMusicVolume", "0.8");
    const int play = callIndex(calls, "playMusic", "BGM.ogg");
    // Both must be found before they are compared: a missing volume call would give -1, and -1 is
    // less than any real index, so the order check below would pass.
    ASSERT_GE(volume, 0);
    ASSERT_GE(play, 0);
    EXPECT_LT(volume, play) << "the volume is set before the music starts";
    const engine::MusicState& music = driver.sound().music();
    EXPECT_EQ(music.file, "BGM.ogg");
    EXPECT_TRUE(music.loop);
    EXPECT_TRUE(music.playing);
    EXPECT_FLOAT_EQ(music.volume, 0.8f);
}

// The driver is never started here, so the delegate is called directly with no view. The log line
// is caught by the sink that SetUp installs, and SetUp's director reset means that any running
// scene would have to come from this launch.
TEST_F(GameTest, LaunchWithoutAViewFailsInsteadOfRunningBlind) {
    AppDelegate app;
    EXPECT_FALSE(app.applicationDidFinishLaunching());
    EXPECT_TRUE(logContains("no view"));
    EXPECT_EQ(engine::Director::instance().runningScene(), nullptr);
}

// Both rounds share one SetUp and one TearDown, so each round launches the game itself and ends by
// stopping the driver and restoring the globals. Without that, the second round would start with
// the first one's state.
TEST_F(GameTest, BackgroundPausesEverythingAndForegroundResumesOnlyWithTheSoundOn) {
    struct Case {
        bool soundOn;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        launch();
        MainScreen* title = screen<MainScreen>();
        ASSERT_NE(title, nullptr);
        driver.advance(1.5);  // past the intro
        if (!c.soundOn) {
            tapNode(title->radio);
            ASSERT_EQ(status_sound, 0);
        }
        // A looping effect does not run out by itself, so it is still there to be inspected after
        // the pause and the resume.
        const unsigned loop = driver.sound().playEffect("tool_pickup.ogg", true);
        // Drops the calls recorded during launch, including the first playMusic, so the search
        // further down sees only what the trip to the background caused.
        driver.audioDevice()->clear();

        driver.enterBackground();
        EXPECT_FALSE(engine::Director::instance().isAnimating());
        EXPECT_TRUE(driver.sound().music().paused);
        EXPECT_TRUE(driver.sound().effect(loop)->paused);

        driver.enterForeground();
        EXPECT_TRUE(engine::Director::instance().isAnimating());
        // With the sound off, the music must not be playing and the loop must stay paused,
        // although the director animates again in both rounds.
        EXPECT_EQ(driver.sound().music().playing, c.soundOn);
        EXPECT_EQ(driver.sound().effect(loop)->paused, !c.soundOn);
        // The music goes on where it paused: it is resumed, never started again.
        EXPECT_EQ(callIndex(driver.audioDevice()->calls(), "playMusic", "BGM.ogg"), -1);
        EXPECT_EQ(screen<MainScreen>(), title);
        driver.stop();
        restoreInitialGameState();
    }
}

TEST_F(GameTest, ASecondRendererInitKeepsTheSceneAndTheGameState) {
    launch();
    driver.advance(1.5);
    MainScreen* title = screen<MainScreen>();
    ASSERT_NE(title, nullptr);
    tapNode(title->radio);  // some state worth keeping
    // Differs from the initial value 1, as status_sound does after the tap, so a reset to the
    // initial state would change the JSON text compared below.
    Music_No = 4;
    const std::string before = globalsAsJson();
    engine::Application* delegate = engine::Application::instance();

    driver.recreateSurface();
    driver.advance(0.5);

    EXPECT_EQ(engine::Application::instance(), delegate);
    EXPECT_EQ(screen<MainScreen>(), title);
    EXPECT_EQ(globalsAsJson(), before);
    EXPECT_EQ(status_sound, 0);
}

// The runner's state line -------------------------------------------------------------------------

struct JsonDeleter {
    // json_loads hands over a new reference, which this releases. Values fetched from the root
    // with json_object_get or json_array_get are borrowed: they must not be wrapped in Json and
    // are valid only while the root lives.
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonDeleter>;

// A function that returns a value cannot use ASSERT, so a parse error is recorded as a failure and
// a null Json is returned. Jansson's type checks and getters accept null, so callers then fail
// their own checks.
Json parse(const std::string& text) {
    json_error_t error;
    Json root(json_loads(text.c_str(), 0, &error));
    EXPECT_TRUE(root) << error.text << " in " << text;
    return root;
}

// Runs without the GameTest fixture, so it has to put the globals into their initial state itself.
TEST(GameState, GlobalsAsJsonHoldsEveryGlobalWithItsInitialValue) {
    restoreInitialGameState();
    Json root = parse(globalsAsJson());
    ASSERT_TRUE(json_is_object(root.get()));
    struct IntCase {
        const char* name;
        long long value;
    } ints[] = {
        {"status_sound", 1}, {"Character_Selection", 1}, {"selected_character", 1}, {"which_Item", 1},
        {"Dress_No", 1},     {"Hair_No", 1},             {"Google_No", 1},          {"Cap_No", 3},
        {"Shooes_No", 1},    {"Music_No", 1},            {"Step_No", 1},            {"Check_Open", 1},
        {"isBugOpen", 1},    {"timezoneOffset", 2147483647}, {"checkwinsize", 100}, {"I5_Height", 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.name);
        json_t* v = json_object_get(root.get(), c.name);
        // A missing key gives null, which is not an integer, so the test stops here with the name
        // in the trace.
        ASSERT_TRUE(json_is_integer(v));
        EXPECT_EQ(json_integer_value(v), c.value);
    }
    EXPECT_TRUE(json_is_false(json_object_get(root.get(), "Selection_View_Tag")));
    for (const char* name : {"CapScaleXY", "CapRotation"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(json_number_value(json_object_get(root.get(), name)), 0.0);
    }
    json_t* cap = json_object_get(root.get(), "Cap_Pos");
    ASSERT_TRUE(json_is_array(cap));
    EXPECT_EQ(json_array_size(cap), 2u);
    json_t* tools = json_object_get(root.get(), "fully_finished_tool");
    ASSERT_TRUE(json_is_array(tools));
    ASSERT_EQ(json_array_size(tools), 15u);
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(json_integer_value(json_array_get(tools, i)), 0);
    // The table holds 16 integers, and the five others are Selection_View_Tag, CapScaleXY,
    // CapRotation, Cap_Pos and fully_finished_tool, 21 in all. A global added to the JSON fails
    // here until it is given an expectation too.
    EXPECT_EQ(json_object_size(root.get()), std::size(ints) + 5);
}

TEST(GameState, GlobalsAsJsonFollowsTheCurrentValues) {
    restoreInitialGameState();
    Cap_Pos = engine::Vec2{175.8333f, 402.6563f};
    CapScaleXY = 0.44270834f;
    fully_finished_tool[kTaskFirstShower] = 1;
    Selection_View_Tag = true;
    Json root = parse(globalsAsJson());
    json_t* cap = json_object_get(root.get(), "Cap_Pos");
    // JSON numbers are read as doubles, so they are narrowed to float before being compared with
    // the float that was stored. Element 0 is x and element 1 is y.
    EXPECT_FLOAT_EQ(static_cast<float>(json_number_value(json_array_get(cap, 0))), 175.8333f);
    EXPECT_FLOAT_EQ(static_cast<float>(json_number_value(json_array_get(cap, 1))), 402.6563f);
    EXPECT_FLOAT_EQ(static_cast<float>(json_number_value(json_object_get(root.get(), "CapScaleXY"))), 0.44270834f);
    // The same constant indexes the C++ array and the JSON one, so the entries must be written in
    // their original order.
    EXPECT_EQ(json_integer_value(json_array_get(json_object_get(root.get(), "fully_finished_tool"), kTaskFirstShower)), 1);
    EXPECT_TRUE(json_is_true(json_object_get(root.get(), "Selection_View_Tag")));
    // No fixture cleans up after this test, and the changed globals would otherwise carry over to
    // later tests in the same process.
    restoreInitialGameState();
}

}  // namespace
