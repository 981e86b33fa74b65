// The fade transition: what shows when, the life cycle of both scenes, and scene changes
// requested while it runs.

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "director_support.h"
#include "engine/input/Accelerometer.h"
#include "engine/director/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/director/Transition.h"
#include "engine/input/View.h"
#include "engine/nodes/Layer.h"

using namespace engine;
using directortest::count;
using directortest::Journal;
using directortest::LifeScene;

namespace {

constexpr float kStep = 0.125f;  // exact in binary, so the halves fall on whole frames

/// Counts the touches that reach a standard handler.
class TouchCounter : public Ref, public StandardTouchDelegate {
public:
    // One call can carry several touches, so the size of the set is added rather than one per
    // call.
    void touchesBegan(const std::set<Touch*>& t) override { began += static_cast<int>(t.size()); }
    int began = 0;
};

// Each test starts with A running and B waiting. The fixture holds a reference to both, so neither
// is destroyed during a test and no "dtor" entry shows up in the expected journals for them.
class FadeTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        a_ = LifeScene::make("A", &journal_);
        b_ = LifeScene::make("B", &journal_);
        director().runWithScene(a_.get());
        frames(1, kStep);
        // Drops A's enter calls, so a test's journal starts with the first call caused by its own
        // request.
        journal_.clear();
    }
    // The scenes are let go before the base class tears down, while journal_ still exists to take
    // what their destructors write.
    void TearDown() override {
        a_.reset();
        b_.reset();
        EngineTest::TearDown();
    }

    Director& director() { return Director::instance(); }

    // The fade is only queued here and starts with the next frame. The returned pointer does not
    // own it, so a test that uses it after the fade has ended must hold it in a RefPtr.
    TransitionFade* fadeToB(float duration) {
        auto* fade = TransitionFade::create(duration, b_.get(), Color3B{10, 20, 30});
        director().replaceScene(fade);
        return fade;
    }

    Journal journal_;
    // Declared after journal_ and so destroyed before it, which the scenes need because they write
    // to the journal while being destroyed.
    RefPtr<LifeScene> a_, b_;
};

}  // namespace

TEST_F(FadeTest, OldSceneUnderARisingColourThenNewSceneUnderAFallingOne) {
    directortest::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    std::vector<std::string> drawn;
    // Both scenes write into one list, so its last entry tells which of them was drawn most
    // recently.
    a_->drawn = b_->drawn = [&drawn](const std::string& n) { drawn.push_back(n); };

    RefPtr<TransitionFade> fade = fadeToB(1.0f);
    frames(1, kStep);  // starts: time 0
    EXPECT_EQ(director().runningScene(), fade.get());
    EXPECT_EQ(director().sceneStackDepth(), 1u);
    EXPECT_EQ(directortest::joined(journal_), "A:exitStart B:enter") << "the new scene enters at the start";
    EXPECT_TRUE(a_->isRunning());

    // 8 steps of 1/8 s: 0 .. 3/8 show A, 4/8 .. 7/8 show B, then it ends.
    const int expectedOpacity[] = {0, 64, 128, 191, 255, 191, 128, 64};
    // Opacity is 255 times the share of the current half that has passed, rounded. At 1/8 s that
    // is 0.25 * 255 = 63.75, so 64; at 4/8 it peaks at 255, and the second half mirrors the first.
    // The state is checked before the step, so the eighth pass checks 7/8 and then runs the frame
    // that ends the fade.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fade->showingScene(), i < 4 ? static_cast<Scene*>(a_.get()) : b_.get());
        EXPECT_EQ(fade->fadeOpacity(), expectedOpacity[i]);
        ASSERT_FALSE(renderer.fills.empty());
        // The fills of all frames pile up in the renderer. The last one belongs to the latest
        // frame and is the fade colour, drawn over the scene and covering the whole window.
        const auto& fill = renderer.fills.back();
        EXPECT_EQ(fill.color, (Color4B{10, 20, 30, static_cast<uint8_t>(expectedOpacity[i])}));
        EXPECT_EQ(fill.rect, (Rect{0, 0, 320, 480}));
        EXPECT_EQ(drawn.back(), i < 4 ? "A" : "B");
        EXPECT_EQ(count(journal_, "A:exit"), 0) << "the old scene exits only at the end";
        frames(1, kStep);
    }
    EXPECT_EQ(director().runningTransition(), nullptr);
    EXPECT_EQ(director().runningScene(), b_.get());
    // The old scene is fully gone before the new one hears that the transition has finished.
    EXPECT_EQ(directortest::joined(journal_),
              "A:exitStart B:enter A:exit A:cleanup B:enterDone");
    EXPECT_FALSE(a_->isRunning());
    EXPECT_TRUE(b_->isRunning());
    EXPECT_EQ(drawn.back(), "B");
    director().setRenderer(nullptr);
}

TEST_F(FadeTest, BothScenesKeepAnimatingAndTouchesWait) {
    View view(Size{320, 480});
    director().setOpenGLView(&view);
    auto* counter = new TouchCounter();
    director().touchDispatcher().addStandardDelegate(counter, counter, 0);
    // Drops the reference that came with new. From here the counter lives only as long as it stays
    // registered.
    counter->release();  // the dispatcher holds it now

    a_->schedule(tickSelector(&LifeScene::tick));
    b_->schedule(tickSelector(&LifeScene::tick));  // paused until B enters
    fadeToB(1.0f);
    frames(1, kStep);
    int id = 1;
    const float x[] = {5}, y[] = {5};
    // Each touch gets a fresh id, 1 to 6, and is handed in before a frame, so every one of those
    // frames has a touch it could deliver by mistake.
    for (int i = 0; i < 6; ++i, ++id) {
        view.handleTouchesBegin(1, &id, x, y);
        frames(1, kStep);
        EXPECT_FALSE(director().touchDispatcher().isDispatchEvents());
    }
    EXPECT_EQ(counter->began, 0);
    // Start frame plus six: both scenes ticked in each (B from the frame it entered).
    EXPECT_EQ(a_->ticks, 7);
    EXPECT_EQ(b_->ticks, 7);
    // The fade stands at 6/8 here. Two more steps finish it and the third is to spare.
    frames(3, kStep);  // the fade ends
    ASSERT_EQ(director().runningTransition(), nullptr);
    EXPECT_TRUE(director().touchDispatcher().isDispatchEvents());
    view.handleTouchesBegin(1, &id, x, y);
    frames(1, kStep);
    // A total of one also shows that the six touches made during the fade are not delivered late.
    EXPECT_EQ(counter->began, 1);
    director().setOpenGLView(nullptr);
}

// The frame that starts the fade also ends it, with the same calls in the same order as a fade
// that takes time.
TEST_F(FadeTest, AZeroLengthFadeEndsOnItsFirstFrame) {
    fadeToB(0);
    frames(1, kStep);
    EXPECT_EQ(director().runningTransition(), nullptr);
    EXPECT_EQ(director().runningScene(), b_.get());
    EXPECT_EQ(directortest::joined(journal_), "A:exitStart B:enter A:exit A:cleanup B:enterDone");
}

struct InterruptCase {
    const char* name;
    const char* request;     // what the game asks for mid-fade
    size_t depth;
    const char* running;
};

class FadeInterrupted : public FadeTest, public ::testing::WithParamInterface<InterruptCase> {};

// A request in the middle of a fade first brings the fade to its proper end, so A leaves and B
// arrives completely, and is then applied to B as the running scene. Both happen within one frame.
TEST_P(FadeInterrupted, TheFadeEndsFirstAndEverySceneGoesOnce) {
    const InterruptCase& c = GetParam();
    // Held by the test because it is queried at the end in every case, even where the director was
    // never given it.
    RefPtr<LifeScene> other(LifeScene::make("C", &journal_));
    fadeToB(1.0f);
    // The start frame and two steps put the fade at 2/8, before the middle.
    frames(3, kStep);  // mid-fade, still showing A
    ASSERT_NE(director().runningTransition(), nullptr);
    const std::string req = c.request;
    if (req == "replace") director().replaceScene(other.get());
    else if (req == "push") director().pushScene(other.get());
    else if (req == "pop") director().popScene();
    else if (req == "fade") director().replaceScene(TransitionFade::create(1.0f, other.get()));
    frames(1, kStep);
    // The frame above has just started the second fade. It needs 8 steps to finish, so 10 leave a
    // margin.
    if (req == "fade") frames(10, kStep);

    EXPECT_EQ(director().runningTransition(), nullptr);
    EXPECT_TRUE(director().touchDispatcher().isDispatchEvents());
    EXPECT_EQ(director().sceneStackDepth(), c.depth);
    // After the pop there is no running scene, and the expected name is then empty.
    Scene* running = director().runningScene();
    EXPECT_EQ(running ? dynamic_cast<LifeScene*>(running)->name() : "", c.running);

    // A went through the whole fade: one exit, one cleanup.
    EXPECT_EQ(count(journal_, "A:exit"), 1);
    EXPECT_EQ(count(journal_, "A:cleanup"), 1);
    EXPECT_EQ(count(journal_, "B:enter"), 1);
    EXPECT_EQ(count(journal_, "B:enterDone"), 1);
    // Nothing left entered but the running scene.
    for (LifeScene* s : {a_.get(), b_.get(), other.get()})
        EXPECT_EQ(s->isRunning(), s == running) << s->name();
    // B goes for good only when replaced or popped; under a push it only exits.
    const bool bGone = req != "push";
    // B exits once in each case: replaced, popped, faded out or covered. Cleanup is what tells
    // leaving for good from being covered.
    EXPECT_EQ(count(journal_, "B:exit"), 1);
    EXPECT_EQ(count(journal_, "B:cleanup"), bGone ? 1 : 0);
    // B was the last scene on the stack, so popping it ends the director instead of uncovering
    // another scene.
    if (req == "pop") {
        EXPECT_TRUE(director().hasEnded());
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, FadeInterrupted,
                         ::testing::Values(InterruptCase{"replace", "replace", 1, "C"},
                                           InterruptCase{"push", "push", 2, "C"},
                                           InterruptCase{"pop", "pop", 0, ""},
                                           InterruptCase{"fade", "fade", 1, "C"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The push comes at 1/8 of a second, so B gets its enterDone early and is then covered at once. It
// has no cleanup, which is why it can enter a second time after the pop.
TEST_F(FadeTest, APushDuringAFadeIsPoppedBackToTheNewScene) {
    RefPtr<LifeScene> form(LifeScene::make("F", &journal_));
    fadeToB(0.5f);
    frames(2, kStep);
    director().pushScene(form.get());
    frames(1, kStep);
    director().popScene();
    frames(1, kStep);
    EXPECT_EQ(director().runningScene(), b_.get());
    EXPECT_EQ(director().sceneStackDepth(), 1u);
    EXPECT_EQ(directortest::joined(journal_),
              "A:exitStart B:enter A:exit A:cleanup B:enterDone B:exit F:enter F:enterDone "
              "F:exitStart F:exit F:cleanup B:enter B:enterDone");
}

// Two steps end this fade, so four frames are enough. A gets exitStart here, unlike under a plain
// push, but still no cleanup, and stays below F at depth 2. The pop can therefore bring it back.
TEST_F(FadeTest, APushThroughAFadeKeepsTheOldSceneUnderneath) {
    RefPtr<LifeScene> form(LifeScene::make("F", &journal_));
    director().pushScene(TransitionFade::create(0.25f, form.get()));
    frames(4, kStep);
    EXPECT_EQ(director().runningTransition(), nullptr);
    EXPECT_EQ(director().sceneStackDepth(), 2u);
    EXPECT_EQ(directortest::joined(journal_), "A:exitStart F:enter A:exit F:enterDone");
    director().popScene();
    frames(1, kStep);
    EXPECT_EQ(director().runningScene(), a_.get());
    EXPECT_TRUE(a_->isRunning());
    EXPECT_EQ(count(journal_, "A:cleanup"), 0);
}

// Uses the plain engine fixture, as creating a fade needs neither a running scene nor a journal.
class TransitionCreate : public enginetest::EngineTest {};

// create() gives null instead of a fade with nothing to show, so a caller that may pass no scene
// has to check the result.
TEST_F(TransitionCreate, NeedsAScene) {
    EXPECT_EQ(TransitionFade::create(0.5f, nullptr), nullptr);
    EXPECT_TRUE(logContains("needs a scene"));
}

// --- requests that name what is already running, leaving or spent ------------------------------

namespace {

/// A layer that takes the back key and the accelerometer and counts what reaches it.
class InputLayer : public Layer {
public:
    static InputLayer* create() { return createAutoreleased<InputLayer>(); }
    // Input is switched on before the layer has a parent. Whether it is registered then depends on
    // its scene running, which is what the delegate counts in the tests below rely on.
    bool init() override {
        if (!Layer::init()) return false;
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        return true;
    }
    void keyBackClicked() override { ++backs; }
    void didAccelerate(const Acceleration&) override { ++samples; }
    int backs = 0;
    int samples = 0;
};

/// What the game asks while (or after) the fade from A to B runs, and what must come of it.
struct OddRequestCase {
    const char* name;
    bool midFade;                                     // asked half-way through the fade, else after it
    // Gets the fade and the three scenes as arguments, because the table is built before the
    // fixture has made any of them.
    std::function<void(Director&, TransitionFade* fade, Scene* a, Scene* b, Scene* c)> ask;
    bool refused;                                     // a log line says it was not applied
    const char* runningAtEnd;
    // Read only for refused requests made mid-fade. It is false where one accepted request ends
    // the fade before a second one is refused.
    bool fadeGoesOn = true;                           // a refused mid-fade request leaves it running
};

// GoogleTest finds this through the namespace of the type. Without it a failing case would be
// printed as raw bytes instead of its name.
void PrintTo(const OddRequestCase& c, std::ostream* os) { *os << c.name; }

class OddRequest : public FadeTest, public ::testing::WithParamInterface<OddRequestCase> {
protected:
    void SetUp() override {
        FadeTest::SetUp();
        for (LifeScene* s : {a_.get(), b_.get()}) addInput(s);
    }
    // The scene owns the layer and inputs_ merely points to it, so the pointers are good only
    // while the scenes are held, as the fixture and the test do.
    InputLayer* addInput(Scene* s) {
        InputLayer* layer = InputLayer::create();
        s->addChild(layer);
        inputs_.push_back(layer);
        return layer;
    }
    std::vector<InputLayer*> inputs_;
};

}  // namespace

TEST_P(OddRequest, IsAppliedOrRefusedAndTheStackStaysSound) {
    const OddRequestCase& c = GetParam();
    RefPtr<LifeScene> other(LifeScene::make("C", &journal_));
    addInput(other.get());
    // Held because some cases ask for this fade again after it has ended.
    RefPtr<TransitionFade> fade = fadeToB(1.0f);
    // Three frames reach 2/8 of the fade. Ten frames go one step past its end.
    frames(c.midFade ? 3 : 10, kStep);
    ASSERT_EQ(director().runningTransition() != nullptr, c.midFade);
    // Only lines logged from here on may count as a refusal.
    logs_.clear();

    c.ask(director(), fade.get(), a_.get(), b_.get(), other.get());
    frames(1, kStep);
    // Both words must stand in the same line, so unrelated log output that has just one of them
    // does not count.
    const bool loggedRefusal = std::any_of(logs_.begin(), logs_.end(), [](const std::string& l) {
        return l.find("Director:") != std::string::npos && l.find("ignored") != std::string::npos;
    });
    EXPECT_EQ(loggedRefusal, c.refused) << (logs_.empty() ? "" : logs_.front());
    if (c.refused && c.midFade && c.fadeGoesOn) {
        EXPECT_EQ(director().runningTransition(), fade.get()) << "a refused request leaves the fade running";
    }
    // Enough for the 6 steps left in the first fade, or for the short one that a case starts.
    frames(12, kStep);  // whatever runs, it is over now

    ASSERT_EQ(director().runningTransition(), nullptr);
    EXPECT_TRUE(director().touchDispatcher().isDispatchEvents());
    Scene* running = director().runningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(dynamic_cast<LifeScene*>(running)->name(), c.runningAtEnd);
    EXPECT_EQ(director().sceneStackDepth(), 1u);
    for (LifeScene* s : {a_.get(), b_.get(), other.get()}) {
        SCOPED_TRACE(s->name());
        EXPECT_EQ(s->isRunning(), s == running);
        // At most one, not exactly one: C never enters when its case is refused or does not use
        // it.
        EXPECT_LE(count(journal_, s->name() + ":enter"), 1);
        EXPECT_LE(count(journal_, s->name() + ":exit"), 1);
        EXPECT_LE(count(journal_, s->name() + ":cleanup"), 1);
        // No case leaves a scene covered, so a scene that exited must also have been cleaned up.
        // An exit without cleanup would mean it was dropped halfway.
        EXPECT_EQ(count(journal_, s->name() + ":exit"), count(journal_, s->name() + ":cleanup"));
    }
    // Only the running scene's layer is still registered: a back press reaches exactly one.
    EXPECT_EQ(director().keypadDispatcher().delegateCount(), 1u);
    EXPECT_EQ(director().accelerometer().delegateCount(), 1u);
    director().keypadDispatcher().dispatchBackClicked();
    // Layers of scenes that left, or that never ran, must not hear the key, and the one in the
    // running scene must hear it once.
    for (InputLayer* layer : inputs_) EXPECT_EQ(layer->backs, layer->parent() == running ? 1 : 0);
}

// During a fade runningScene() is the fade itself, so the first two cases ask for that object
// again. Scenes the fade is using, incoming or leaving, are refused as well, and so is a fade that
// has already run. Only the last case is applied without any refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, OddRequest,
    ::testing::Values(
        OddRequestCase{"ReplaceWithTheRunningFade", true,
                       [](Director& d, TransitionFade*, Scene*, Scene*, Scene*) { d.replaceScene(d.runningScene()); },
                       true, "B"},
        OddRequestCase{"PushTheRunningFade", true,
                       [](Director& d, TransitionFade*, Scene*, Scene*, Scene*) { d.pushScene(d.runningScene()); },
                       true, "B"},
        OddRequestCase{"ReplaceWithTheIncomingScene", true,
                       [](Director& d, TransitionFade*, Scene*, Scene* b, Scene*) { d.replaceScene(b); }, true, "B"},
        OddRequestCase{"ReplaceWithTheLeavingScene", true,
                       [](Director& d, TransitionFade*, Scene* a, Scene*, Scene*) { d.replaceScene(a); }, true, "B"},
        OddRequestCase{"PushTheLeavingScene", true,
                       [](Director& d, TransitionFade*, Scene* a, Scene*, Scene*) { d.pushScene(a); }, true, "B"},
        OddRequestCase{"NoSceneDuringTheFade", true,
                       [](Director& d, TransitionFade*, Scene*, Scene*, Scene*) {
                           // Two requests in one case: a single refusal line is enough for the
                           // check, while the end state shows that neither was applied.
                           d.replaceScene(nullptr);
                           d.pushScene(nullptr);
                       },
                       true, "B"},
        OddRequestCase{"TheSameFadeAgainAfterItRan", false,
                       [](Director& d, TransitionFade* f, Scene*, Scene*, Scene*) { d.replaceScene(f); }, true, "B"},
        OddRequestCase{"PushTheSameFadeAfterItRan", false,
                       [](Director& d, TransitionFade* f, Scene*, Scene*, Scene*) { d.pushScene(f); }, true, "B"},
        OddRequestCase{"AnotherFadeTwiceInOneFrame", true,
                       [](Director& d, TransitionFade*, Scene*, Scene*, Scene* c) {
                           auto* next = TransitionFade::create(0.25f, c);
                           d.replaceScene(next);  // ends the fade to B, then fades to C
                           d.replaceScene(next);  // already running: refused
                       },
                       true, "C", false},
        OddRequestCase{"TheRunningSceneAgain", false,
                       [](Director& d, TransitionFade*, Scene*, Scene*, Scene*) {
                           d.replaceScene(d.runningScene());
                           d.pushScene(d.runningScene());
                       },
                       true, "B"},
        OddRequestCase{"AFreshSceneEndsTheFadeThenApplies", true,
                       [](Director& d, TransitionFade*, Scene*, Scene*, Scene* c) { d.replaceScene(c); }, false, "C"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second request is looked at once the first has already started the fade. If it ended the
// running fade, as a request for a fresh scene does, the fade would be over after one frame.
TEST_F(FadeTest, OneFadeAskedForTwiceInAFrameRunsOnceToItsEnd) {
    auto* fade = TransitionFade::create(1.0f, b_.get());
    director().replaceScene(fade);
    director().replaceScene(fade);
    frames(1, kStep);
    EXPECT_EQ(director().runningTransition(), fade) << "the second request must not cut the first short";
    EXPECT_TRUE(logContains("ignored"));
    frames(9, kStep);
    EXPECT_EQ(director().runningScene(), b_.get());
    EXPECT_EQ(directortest::joined(journal_), "A:exitStart B:enter A:exit A:cleanup B:enterDone");
}

TEST_F(FadeTest, BackKeyAndSamplesDuringAFadeReachOnlyTheIncomingScene) {
    struct Case {
        const char* name;
        bool push;
    };
    // The replace round goes first and the push round starts from whatever it left running, since
    // each round begins by replacing that scene.
    for (const Case& c : {Case{"replace", false}, Case{"push", true}}) {
        SCOPED_TRACE(c.name);
        // With a null journal these scenes record nothing. Only the input counts matter here.
        RefPtr<LifeScene> from(LifeScene::make("from", nullptr));
        RefPtr<LifeScene> to(LifeScene::make("to", nullptr));
        InputLayer* outgoing = InputLayer::create();
        InputLayer* incoming = InputLayer::create();
        from->addChild(outgoing);
        to->addChild(incoming);
        director().replaceScene(from.get());
        frames(1, kStep);
        auto* fade = TransitionFade::create(1.0f, to.get());
        if (c.push) director().pushScene(fade);
        else director().replaceScene(fade);
        // At 1/8 the old scene is still the one on screen, yet input already goes to the new one:
        // it depends on which scene has entered last, not on which is shown.
        frames(2, kStep);
        ASSERT_NE(director().runningTransition(), nullptr);
        director().keypadDispatcher().dispatchBackClicked();
        director().accelerometer().dispatch(Acceleration{2, 0, 0, 0});
        // Moves the fade from 1/8 to 5/8, past the middle, where the result must be the same.
        frames(4, kStep);  // the second half: the incoming scene shows
        director().keypadDispatcher().dispatchBackClicked();
        // One sum covers both kinds of input, as neither count can go below zero.
        EXPECT_EQ(outgoing->backs + outgoing->samples, 0);
        EXPECT_EQ(incoming->backs, 2);
        EXPECT_EQ(incoming->samples, 1);
        // Three steps are left, so six surely end the fade.
        frames(6, kStep);
        ASSERT_EQ(director().runningTransition(), nullptr);
        director().keypadDispatcher().dispatchBackClicked();
        EXPECT_EQ(incoming->backs, 3);
        EXPECT_EQ(outgoing->backs, 0);
        if (c.push) {
            director().popScene();  // the covered scene takes them again once uncovered
            frames(1, kStep);
            director().keypadDispatcher().dispatchBackClicked();
            // Exactly one press: the layer was registered again when its scene came back, and it
            // got none of the three earlier ones.
            EXPECT_EQ(outgoing->backs, 1);
        }
    }
}
