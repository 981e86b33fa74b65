// The headless runner's command player and state line, on a small application of their own.

#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Script.h"
#include "ScriptRunner.h"
#include "StateLine.h"
#include "engine/actions/IntervalActions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/View.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/services/JavaSide.h"
#include "engine/services/SoundEngine.h"
#include "engine/services/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

/// One touch event as the layer saw it: its phase and the fingers in window points.
struct SeenEvent {
    engine::TouchPhase phase;
    // Each pair holds a touch id and that finger's location, sorted by id, so fingers[0] is the
    // lowest id in the event.
    std::vector<std::pair<int, engine::Vec2>> fingers;
};

/// A layer that records what reaches it and shows one picture and one edit box.
class ProbeLayer : public engine::Layer {
public:
    static ProbeLayer* create() { return engine::createAutoreleased<ProbeLayer>(); }
    // Gives the picture values that differ from one another and from the usual defaults, such as
    // scale 2 by 3, tag 42 and z 7. The state line test reads them back, so a mixed-up pair of
    // fields would show. Changing a value here means changing it there too.
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        // Four bytes for each of the 4 x 4 pixels, 64 in all. The loop sets bytes 0 and 3 of every
        // pixel, red and alpha, which leaves opaque red with green and blue at zero.
        std::vector<uint8_t> red(4 * 4 * 4, 0);
        for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
        picture = engine::Sprite::createWithTexture(
            engine::Texture::createWithImage(engine::Image(4, 4, std::move(red)), "probe_red.png"));
        picture->setPosition(160, 240);
        picture->setScale(2, 3);
        picture->setRotation(15);
        picture->setOpacity(128);
        picture->setTag(42);
        addChild(picture, 7);
        // A turn of 90 degrees over 10 seconds is 9 degrees a second, long enough to be still
        // running when the state test looks. The rotation therefore moves on from 15 as frames
        // run.
        picture->runAction(engine::RotateBy::create(10, 90));
        box = engine::EditBox::create({100, 20}, nullptr);
        box->setPosition(160, 100);
        // The box starts without the focus, and the typing test relies on that for its first half.
        addChild(box, 1);
        return true;
    }
    void touchesBegan(const std::set<engine::Touch*>& t) override { record(engine::TouchPhase::Began, t); }
    void touchesMoved(const std::set<engine::Touch*>& t) override { record(engine::TouchPhase::Moved, t); }
    void touchesEnded(const std::set<engine::Touch*>& t) override { record(engine::TouchPhase::Ended, t); }
    void keyBackClicked() override { ++backKeys; }
    void didAccelerate(const engine::Acceleration& a) override { samples.push_back(a); }

    engine::Sprite* picture = nullptr;
    engine::EditBox* box = nullptr;
    std::vector<SeenEvent> events;
    int backKeys = 0;
    std::vector<engine::Acceleration> samples;

private:
    // Copies ids and positions out of the touches, so an entry keeps what was true at the time of
    // the event even if a touch moves on. The set is ordered by pointer, which says nothing about
    // finger order; sorting by id makes the indexes the tests use predictable.
    void record(engine::TouchPhase phase, const std::set<engine::Touch*>& set) {
        SeenEvent e{phase, {}};
        for (engine::Touch* t : set) e.fingers.push_back({t->id(), t->location()});
        std::sort(e.fingers.begin(), e.fingers.end(), [](auto& a, auto& b) { return a.first < b.first; });
        events.push_back(e);
    }
};

// The application the driver starts. It builds one scene holding a ProbeLayer and starts music,
// then counts the trips to the background and back.
class ProbeApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto& director = engine::Director::instance();
        // The tests open a 640 x 960 window, exactly twice this size in both directions, so
        // NoBorder has nothing to crop and design point (160, 240) is pixel (320, 480).
        director.openGLView()->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::NoBorder);
        engine::Scene* scene = engine::Scene::create();
        layer = ProbeLayer::create();
        scene->addChild(layer);
        director.runWithScene(scene);
        // The volume and the file name come back in the music part of the state line test. One
        // half is exact in binary, so that test can compare it exactly.
        engine::SoundEngine::instance().setBackgroundMusicVolume(0.5f);
        engine::SoundEngine::instance().playBackgroundMusic("tune.ogg", true);
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    // A plain pointer that is null until launching has finished and holds no reference of its own,
    // so tests may use it just while the running scene keeps the layer.
    ProbeLayer* layer = nullptr;
    int backgrounds = 0, foregrounds = 0;
};

// Lets Json give back the one reference that json_loadb hands over. Values reached from the root
// through at() are borrowed: they must not be released, and they last no longer than the Json that
// owns the root.
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

// Starts a fresh ProbeApp for each test, with its log lines, bridge messages and state lines
// captured in members the test can inspect.
class RunnerTest : public ::testing::Test {
protected:
    // A failed ASSERT in here skips the test body, but TearDown still runs, so that method has to
    // cope with a half-finished setup. The final 0 passed to setenv keeps a renderer already
    // chosen in the environment.
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's GL driver leaves memory behind when it is unloaded at exit, which the leak
        // checker would blame on these tests; SDL's software renderer draws the shots instead.
        setenv("SPLASHKIN_RENDERER", "software", 0);
#endif
        // The director is shared by the whole process. Resetting it before the driver starts keeps
        // the previous test's scene out of this one.
        engine::Director::reset();
        // The sink captures this fixture, so the earlier sink must be put back before the fixture
        // is destroyed; TearDown does so.
        previousSink_ = engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
        // The folder carries the test's name, so tests do not share output. Leftovers of an
        // earlier run are removed and the folder is not created again here: a test that needs it
        // beforehand has to make it.
        out = fs::path(::testing::TempDir()) /
              ("runner-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(out);
        // A tmpfile is open for both writing and reading and vanishes when closed, which lets
        // stateLines read back what the runner wrote through the same handle.
        stateFile = std::tmpfile();
        ASSERT_NE(stateFile, nullptr);
        // No httpBusy hook is set here, and the first half of the net test depends on that.
        hooks.bridgeMessage = [this](const std::string& m) { bridged.push_back(m); };
        hooks.globalsJson = [] { return std::string(R"({"status_sound":1,"Cap_Pos":[1.5,2]})"); };
        ASSERT_TRUE(driver.start(app, {640, 960}));
        runner = std::make_unique<headless::ScriptRunner>(driver, hooks, out.string(), stateFile);
    }
    // Takes things down in reverse: the runner goes before the driver it works on, and the pool is
    // drained once the application has stopped. The log sink is restored after that, so lines
    // logged while stopping still have a live fixture to land in.
    void TearDown() override {
        runner.reset();
        driver.stop();
        engine::AutoreleasePool::current().drain();
        engine::setLogSink(previousSink_);
        // The handle is null if tmpfile failed in SetUp, and fclose must not be given null.
        if (stateFile) std::fclose(stateFile);
        fs::remove_all(out);
    }

    /// Parses and runs the script; fails the test on a bad line or a failed command.
    void play(const std::string& script) {
        // A failed ASSERT returns from play alone. The calling test carries on with its next
        // statement, so tests check sizes with ASSERT before they index into what the script
        // produced.
        auto parsed = headless::parseScript(script);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        std::string error;
        ASSERT_TRUE(runner->runAll(parsed.commands, error)) << error;
    }

    /// The state lines written so far, each parsed.
    std::vector<Json> stateLines() {
        std::vector<Json> lines;
        // The handle is shared with the runner's writing. C requires a flush or a reposition
        // between writing and reading on one stream, and the rewind makes the read start at the
        // first line.
        std::fflush(stateFile);
        std::rewind(stateFile);
        char buffer[1 << 16];
        std::string text;
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stateFile)) > 0) text.append(buffer, n);
        size_t start = 0;
        while (start < text.size()) {
            // Cuts the text at line ends, leaving the line end out of the parsed range. For
            // "{}\n{}\n" the first pass has start 0 and end 2, the next begins at 3, and the loop
            // stops at 6, the size of the text.
            size_t end = text.find('\n', start);
            EXPECT_NE(end, std::string::npos) << "every state line ends with a line end";
            if (end == std::string::npos) break;
            json_error_t error;
            json_t* j = json_loadb(text.data() + start, end - start, 0, &error);
            EXPECT_NE(j, nullptr) << "not JSON: " << error.text;
            // A line that fails to parse is left out, so the result is shorter and later lines
            // move up by one; the expectation above has already failed the test by then.
            if (j) lines.emplace_back(j);
            start = end + 1;
        }
        // Puts the position back at the end, so state lines written after this call are appended
        // and a later call sees old and new ones together.
        std::fseek(stateFile, 0, SEEK_END);
        return lines;
    }

    ProbeLayer& layer() { return *app.layer; }

    // Members are destroyed in reverse order of declaration, so keep app before driver and driver
    // before runner.
    ProbeApp app;
    engine::HeadlessDriver driver;
    headless::GameHooks hooks;
    std::unique_ptr<headless::ScriptRunner> runner;
    std::vector<std::string> bridged;
    std::vector<std::string> logs;
    fs::path out;
    std::FILE* stateFile = nullptr;

private:
    engine::LogSink previousSink_;
};

// The tolerance absorbs float rounding in scaled positions such as 200 * 320 / 768, which is
// 83.333 and has no exact binary form.
void expectPoint(engine::Vec2 actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 0.01f);
    EXPECT_NEAR(actual.y, y, 0.01f);
}

// Returns a borrowed value, or null when the key is missing or the object itself is null or of
// another kind. Chained calls can therefore run through a missing part and end in a failed
// expectation rather than a crash.
json_t* at(json_t* object, const char* key) { return json_object_get(object, key); }

/// The first node of the tree (depth first) that shows the picture.
json_t* findPicture(json_t* node, const std::string& picture) {
    if (json_t* p = at(node, "picture"); p && json_string_value(p) == picture) return node;
    size_t i;
    json_t* child;
    // A node without a children array gives a loop of zero rounds, which ends the recursion.
    json_array_foreach(at(node, "children"), i, child) {
        if (json_t* found = findPicture(child, picture)) return found;
    }
    return nullptr;
}

// Script points span 768 x 1024 and the layer sees 320 x 480, so 384 becomes 384 * 320 / 768 = 160
// and 512 becomes 512 * 480 / 1024 = 240. Each tap yields a Began and an Ended, which puts the
// three taps at events 0, 2 and 4.
TEST_F(RunnerTest, DesignPointsArriveAtTheirWindowPoints) {
    play("tap 384 512\ntap 0 0\ntap 768 1024\n");
    ASSERT_EQ(layer().events.size(), 6u);
    expectPoint(layer().events[0].fingers[0].second, 160, 240);
    expectPoint(layer().events[2].fingers[0].second, 0, 0);
    expectPoint(layer().events[4].fingers[0].second, 320, 480);
    EXPECT_EQ(layer().events[0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(layer().events[1].phase, engine::TouchPhase::Ended);
}

TEST_F(RunnerTest, SeveralFingersOfOneLineMoveInOneEvent) {
    // Each finger is an id followed by x and y. A wait of 0.02 s is longer than one frame at 60 a
    // second, about 0.0167 s, so each line's event gets a frame in which to arrive.
    play("down 1 100 100 2 668 924\nwait 0.02\nmove 1 200 100 2 568 924\nwait 0.02\nup 1 200 100 2 568 924\nwait 0.02\n");
    ASSERT_EQ(layer().events.size(), 3u);
    const SeenEvent& moved = layer().events[1];
    EXPECT_EQ(moved.phase, engine::TouchPhase::Moved);
    ASSERT_EQ(moved.fingers.size(), 2u) << "both fingers in the same event";
    EXPECT_EQ(moved.fingers[0].first, 1);
    EXPECT_EQ(moved.fingers[1].first, 2);
    expectPoint(moved.fingers[0].second, 200 * 320.f / 768, 100 * 480.f / 1024);
    expectPoint(moved.fingers[1].second, 568 * 320.f / 768, 924 * 480.f / 1024);
}

TEST_F(RunnerTest, DragMovesEveryFrameAndEndsOnItsTarget) {
    play("drag 0 0 768 0 0.5");
    // Half a second at 60 frames a second is 30 moves, plus the Began and the Ended. ASSERT also
    // guards the front and back calls below against an empty list.
    ASSERT_GE(layer().events.size(), 30u + 2u);
    EXPECT_EQ(layer().events.front().phase, engine::TouchPhase::Began);
    EXPECT_EQ(layer().events.back().phase, engine::TouchPhase::Ended);
    expectPoint(layer().events.back().fingers[0].second, 320, 0);
    size_t moves = 0;
    for (const SeenEvent& e : layer().events) moves += e.phase == engine::TouchPhase::Moved;
    EXPECT_EQ(moves, 30u) << "one move a frame for 0.5 s";
}

TEST_F(RunnerTest, KeysSensorsAndLifeCycleReachTheGame) {
    play("back\nwait 0.02\naccel 0.1 0.2 -1\nshake\nwait 0.02\npause\nwait 0.1\nresume\n");
    EXPECT_EQ(layer().backKeys, 1);
    // One sample from accel and one from shake: the frames in between must not add any of their
    // own.
    ASSERT_EQ(layer().samples.size(), 2u);
    EXPECT_DOUBLE_EQ(layer().samples[0].z, -1);
    EXPECT_DOUBLE_EQ(layer().samples[1].x, 2.0) << "a shake is 2 g on x";
    EXPECT_DOUBLE_EQ(layer().samples[1].y, 0);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

TEST_F(RunnerTest, HomeAndBridgeHandTheirTextToTheBridge) {
    play("home\nbridge {\"calling_method_name\":\"Other\",\"calling_method_params\":[1]}\n");
    ASSERT_EQ(bridged.size(), 2u);
    EXPECT_EQ(bridged[0], R"({"calling_method_name":"ChangeLabelSelector","calling_method_params":{}})");
    EXPECT_EQ(bridged[1], R"({"calling_method_name":"Other","calling_method_params":[1]})");

    // A runner with no hooks at all, on the same driver: home must then report an error instead of
    // calling an empty function.
    headless::ScriptRunner bare(driver, {}, out.string(), stateFile);
    std::string error;
    EXPECT_FALSE(bare.run(*headless::parseLine("home", 1).command, error));
    EXPECT_NE(error.find("no message bridge"), std::string::npos) << error;
}

TEST_F(RunnerTest, TypedTextGoesToTheFocusedBoxOnly) {
    play("type ignored\n");
    // The play call above also shows that typing without a focus is no error, and the exact text
    // expected below shows that the ignored word is not kept for later.
    EXPECT_EQ(layer().box->text(), "") << "no box has the focus yet";
    layer().box->focus();
    // The hash sign and the spaces must survive, so the typed text runs to the end of the line and
    // is not cut at a comment.
    play("type me@example.org # all of it\n");
    EXPECT_EQ(layer().box->text(), "me@example.org # all of it");
}

TEST_F(RunnerTest, StateLineHasEveryPartAndTheTree) {
    engine::JavaSide::callStaticVoidMethod("com/example/Act", "ping", "()V");
    engine::SoundEngine::instance().playEffect("click.ogg", false);
    engine::SoundEngine::instance().playEffect("hum.ogg", true);
    engine::UserDefaults::instance().setStringForKey("EmailAddress", "kid@example.org");
    engine::UserDefaults::instance().setIntForKey("Count", 3);
    engine::Application::openURL("admob1/2");
    // The second argument is the title, which is why the check below expects "Thanks" under title.
    engine::Application::messageBox("Sent", "Thanks");
    // Two state lines with no wait between them, so what differs in the second comes from having
    // written the first. The half second beforehand gives the rotation time to advance.
    play("wait 0.5\nstate\nstate\n");
    auto lines = stateLines();
    ASSERT_EQ(lines.size(), 2u);
    json_t* s = lines[0].get();
    for (const char* key : {"scene", "depth", "globals", "music", "effectsVolume", "effects", "playing", "java",
                            "urls", "messages", "http", "defaults", "tree"}) {
        EXPECT_NE(at(s, key), nullptr) << "missing " << key;
    }
    // The running scene is a plain Scene, yet the name reported is that of the layer inside it.
    EXPECT_STREQ(json_string_value(at(s, "scene")), "ProbeLayer");
    EXPECT_EQ(json_integer_value(at(s, "depth")), 1);
    EXPECT_DOUBLE_EQ(json_number_value(json_array_get(at(at(s, "globals"), "Cap_Pos"), 0)), 1.5);

    json_t* music = at(s, "music");
    EXPECT_STREQ(json_string_value(at(music, "file")), "tune.ogg");
    EXPECT_TRUE(json_is_true(at(music, "playing")));
    EXPECT_TRUE(json_is_false(at(music, "paused")));
    EXPECT_DOUBLE_EQ(json_number_value(at(music, "volume")), 0.5);

    ASSERT_EQ(json_array_size(at(s, "effects")), 2u);
    EXPECT_STREQ(json_string_value(at(json_array_get(at(s, "effects"), 1), "file")), "hum.ogg");
    EXPECT_TRUE(json_is_true(at(json_array_get(at(s, "effects"), 1), "loop")));
    ASSERT_EQ(json_array_size(at(s, "java")), 1u);
    EXPECT_STREQ(json_string_value(at(json_array_get(at(s, "java"), 0), "method")), "ping");
    EXPECT_STREQ(json_string_value(json_array_get(at(s, "urls"), 0)), "admob1/2");
    EXPECT_STREQ(json_string_value(at(json_array_get(at(s, "messages"), 0), "title")), "Thanks");
    EXPECT_TRUE(json_is_array(at(s, "http")));
    EXPECT_STREQ(json_string_value(at(at(s, "defaults"), "EmailAddress")), "kid@example.org");
    EXPECT_EQ(json_integer_value(at(at(s, "defaults"), "Count")), 3);

    json_t* tree = at(s, "tree");
    EXPECT_STREQ(json_string_value(at(tree, "kind")), "Scene");
    json_t* probe = json_array_get(at(tree, "children"), 0);
    // The kind names the engine type and the class names the game's own type derived from it.
    EXPECT_STREQ(json_string_value(at(probe, "kind")), "Layer");
    EXPECT_STREQ(json_string_value(at(probe, "class")), "ProbeLayer");
    json_t* picture = findPicture(tree, "probe_red.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(json_string_value(at(picture, "kind")), "Sprite");
    EXPECT_EQ(json_integer_value(at(picture, "tag")), 42);
    EXPECT_DOUBLE_EQ(json_number_value(at(picture, "x")), 160);
    EXPECT_DOUBLE_EQ(json_number_value(at(picture, "y")), 240);
    EXPECT_DOUBLE_EQ(json_number_value(at(picture, "scaleX")), 2);
    EXPECT_DOUBLE_EQ(json_number_value(at(picture, "scaleY")), 3);
    // About 15 + 0.5 * 9 = 19.5 degrees by now. Testing for more than 15 avoids tying the test to
    // an exact number of frames.
    EXPECT_GT(json_number_value(at(picture, "rotation")), 15) << "the rotation runs";
    EXPECT_EQ(json_integer_value(at(picture, "opacity")), 128);
    EXPECT_TRUE(json_is_true(at(picture, "visible")));
    EXPECT_EQ(json_integer_value(at(picture, "z")), 7);
    EXPECT_EQ(json_integer_value(at(picture, "actions")), 1);
    EXPECT_EQ(json_array_size(at(picture, "children")), 0u);

    // Effects and Java calls are those since the previous line; the rest is everything so far.
    json_t* second = lines[1].get();
    EXPECT_EQ(json_array_size(at(second, "effects")), 0u);
    // What sounds now, though it started before the previous line: the loop among it.
    bool hum = false;
    json_t* playing = at(second, "playing");
    for (size_t i = 0; i < json_array_size(playing); ++i) {
        json_t* e = json_array_get(playing, i);
        // Matches on name, loop flag and not being paused, and ignores other entries, so the test
        // does not depend on whether the short click is still sounding.
        hum = hum || (std::string(json_string_value(at(e, "file"))) == "hum.ogg" && json_is_true(at(e, "loop")) &&
                      json_is_false(at(e, "paused")));
    }
    EXPECT_TRUE(hum) << "the loop started before the previous line is not listed as playing";
    EXPECT_EQ(json_array_size(at(second, "java")), 0u);
    EXPECT_EQ(json_array_size(at(second, "urls")), 1u);
    EXPECT_EQ(json_array_size(at(second, "messages")), 1u);
}

TEST_F(RunnerTest, DefaultsShowWhatTheGameReadsAndEveryKeyVisibly) {
    auto& files = engine::FileUtils::instance();
    // Puts the writable folder back and reloads the shared store when the test ends, also when an
    // ASSERT returns early. Otherwise later tests would read the damaged defaults. It runs before
    // TearDown deletes the folder.
    struct Restore {
        std::string dir;
        ~Restore() {
            engine::FileUtils::instance().setWritablePath(dir);
            engine::UserDefaults::instance().reload();
        }
    } restore{files.writableDirectory()};
    files.setWritablePath((out / "writable").string());
    // In the text below, the literal is split before the B because B is a hex digit and would
    // otherwise be taken into the \xFE escape.
    fs::create_directories(out / "writable");
    // Written by another program (or a damaged run): texts the game cannot read as their kind,
    // and bytes that are not UTF-8 in a key and in a value.
    std::ofstream(out / "writable" / "UserDefault.xml", std::ios::binary)
        << "<?xml version=\"1.0\"?><userDefaults>"
           "<entry key=\"Big\" type=\"int\">99999999999</entry>"
           "<entry key=\"Least\" type=\"int\">-2147483648</entry>"
           "<entry key=\"Sound\" type=\"bool\">1</entry>"
           "<entry key=\"Huge\" type=\"float\">1e39</entry>"
           "<entry key=\"Third\" type=\"float\">0.1</entry>"
           "<entry key=\"caf\xE9\" type=\"string\">ok</entry>"
           "<entry key=\"Name\" type=\"string\">A\xFF\xFE" "B</entry>"
           "</userDefaults>";
    auto& store = engine::UserDefaults::instance();
    // The stream that wrote the file was a temporary, closed at the end of its statement, so the
    // reload finds the complete text.
    store.reload();
    play("state\n");

    auto lines = stateLines();
    ASSERT_EQ(lines.size(), 1u);
    json_t* d = at(lines[0].get(), "defaults");
    ASSERT_TRUE(json_is_object(d));
    EXPECT_EQ(json_object_size(d), 7u) << "no key is dropped";
    // Values that fit their type appear as JSON of that type; the others appear as their text.
    // 99999999999 exceeds the int maximum of 2147483647 and 1e39 exceeds the float maximum of
    // about 3.4e38, so both are strings, while -2147483648 just fits. Third must equal the double
    // 0.1, not a float widened to 0.10000000149.
    struct Case {
        const char* key;
        std::function<bool(json_t*)> shows;
    } cases[] = {
        {"Big", [](json_t* v) { return json_is_string(v) && std::string(json_string_value(v)) == "99999999999"; }},
        {"Least", [](json_t* v) { return json_is_integer(v) && json_integer_value(v) == -2147483648LL; }},
        {"Sound", [](json_t* v) { return json_is_true(v); }},
        {"Huge", [](json_t* v) { return json_is_string(v); }},
        {"Third", [](json_t* v) { return json_is_real(v) && json_real_value(v) == 0.1; }},
        {"caf\\xE9", [](json_t* v) { return json_is_string(v) && std::string(json_string_value(v)) == "ok"; }},
        {"Name", [](json_t* v) { return json_is_string(v) && std::string(json_string_value(v)) == "A\\xFF\\xFEB"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        json_t* v = at(d, c.key);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(c.shows(v)) << json_dumps(v, JSON_ENCODE_ANY);
        EXPECT_NE(at(at(lines[0].get(), "defaultTypes"), c.key), nullptr);
    }
    // What the state line shows as not of its kind is what the game reads its fallback for.
    EXPECT_EQ(store.intForKey("Big", 5), 5);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(store.intForKey("Least", 5), -2147483647 - 1);
    EXPECT_TRUE(store.boolForKey("Sound", false));
    EXPECT_EQ(store.floatForKey("Huge", 2.5f), 2.5f);
}

// Each byte that is not part of a well-formed sequence becomes a backslash, an x and two capital
// hex digits. The zero byte is escaped too, though it is valid UTF-8; its case passes the length 3
// because the string would otherwise end after the a.
TEST(StateLineText, OnlyWellFormedUtf8IsKeptAsItIs) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                // é, kept
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // a four-byte emoji, kept
        {"caf\xE9", "caf\\xE9"},                                   // Latin-1
        {"\xC0\xAF", "\\xC0\\xAF"},                                // overlong '/'
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},              // past U+10FFFF
        {"\xE2\x82", "\\xE2\\x82"},                                // cut short
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& [in, shown] : cases) EXPECT_EQ(headless::visibleText(in), shown);
}

TEST_F(RunnerTest, BrokenGlobalsShowAsNullAndAreLogged) {
    headless::GameHooks broken;
    broken.globalsJson = [] { return std::string("{not json"); };
    // This second runner writes to the fixture's state file, so stateLines finds its line there.
    // The command must still succeed: broken globals cost one field, not the whole line.
    headless::ScriptRunner r(driver, broken, out.string(), stateFile);
    std::string error;
    ASSERT_TRUE(r.run(*headless::parseLine("state", 1).command, error)) << error;
    auto lines = stateLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(json_is_null(at(lines[0].get(), "globals")));
    bool logged = false;
    for (const std::string& l : logs) logged = logged || l.find("globals are not a JSON object") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(RunnerTest, AShotIsAPngOfTheFrameUnderTheOutputFolder) {
    // Neither the output folder nor sub exists at this point, so the shot has to create both.
    play("wait 0.1\nshot sub/probe.png\n");
    const fs::path file = out / "sub" / "probe.png";
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = engine::Image::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 960);
    // The red picture is drawn at the centre of the frame over black.
    const uint8_t* centre = image->pixels().data() + (size_t(480) * 640 + 320) * 4;
    EXPECT_GT(centre[0], 60);
    EXPECT_LT(centre[1], 20);
    const uint8_t* corner = image->pixels().data();
    EXPECT_LT(corner[0], 20);
    ASSERT_EQ(runner->shots().size(), 1u);
    EXPECT_EQ(fs::path(runner->shots()[0]).filename(), "probe.png");
}

TEST_F(RunnerTest, AShotRightAfterInputShowsItWithOneFrame) {
    play("wait 0.1\n");
    // Read after the opening wait, so the counts below cover just the touch and the two shots.
    const unsigned long before = driver.framesRun();
    play("down 1 384 512\nshot down.png\n");
    EXPECT_EQ(driver.framesRun(), before + 1) << "the frame that delivers the touch";
    ASSERT_EQ(layer().events.size(), 1u) << "the touch had arrived when the shot was taken";
    EXPECT_EQ(layer().events[0].phase, engine::TouchPhase::Began);
    play("shot again.png\n");
    EXPECT_EQ(driver.framesRun(), before + 1) << "nothing waiting: the game is not advanced";
}

TEST_F(RunnerTest, AShotThatCannotBeWrittenFails) {
    // SetUp leaves this folder absent, so it is made here to hold a plain file named taken, which
    // blocks a folder of the same name. The command goes through run because play would fail the
    // test on the expected error.
    fs::create_directories(out);
    std::ofstream(out / "taken") << "a file where the folder should be";
    std::string error;
    EXPECT_FALSE(runner->run(*headless::parseLine("shot taken/x.png", 9).command, error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
}

TEST_F(RunnerTest, NetRunsFramesOnlyWhileRequestsAreInFlight) {
    const unsigned long before = driver.framesRun();
    play("net 5\n");
    EXPECT_EQ(driver.framesRun(), before) << "nothing in flight: returns at once";

    int polls = 0;
    headless::GameHooks busy;
    // Counts its own calls: 1, 2 and 3 answer busy and the fourth answers idle, so the runner
    // steps three frames and stops. The earlier net command added none, so the same starting count
    // still serves.
    busy.httpBusy = [&polls] { return ++polls <= 3; };
    headless::ScriptRunner r(driver, busy, out.string(), stateFile);
    std::string error;
    ASSERT_TRUE(r.run(*headless::parseLine("net 30", 1).command, error));
    EXPECT_EQ(driver.framesRun() - before, 3u) << "a frame per poll while busy";
}

}  // namespace
