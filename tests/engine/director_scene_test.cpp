// The director's scene stack, its frame order, pause, background and reset.

#include <atomic>
#include <map>
#include <sstream>
#include <thread>

#include "EngineTest.h"
#include "director_support.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"
#include "engine/director/Transition.h"
#include "engine/input/View.h"

using namespace engine;
using directortest::Journal;
using directortest::LifeScene;

namespace {

// Fixture for the scene stack tests. LifeScenes made through scene() keep a raw pointer to
// journal_ and write to it even from their destructor, so no such scene may outlive the fixture's
// members.
class DirectorTest : public enginetest::EngineTest {
protected:
    Director& director() { return Director::instance(); }

    // The scene comes back autoreleased, with no lasting owner. Hand it to the director or hold it
    // in a RefPtr before a frame ends, or the pool lets it go.
    LifeScene* scene(const std::string& name) { return LifeScene::make(name, &journal_); }

    /// Runs a script of "run X", "replace X", "push X", "pop", "root" and "end", one frame after
    /// each step.
    void perform(const std::string& script) {
        std::istringstream in(script);
        std::string op;
        while (in >> op) {
            std::string name;
            // These three steps carry a scene name. Reading one after pop, root or end would
            // swallow the next step: "run A pop root" has to give run with A, then pop, then root.
            if (op == "run" || op == "replace" || op == "push") in >> name;
            if (op == "run") director().runWithScene(scene(name));
            else if (op == "replace") director().replaceScene(scene(name));
            else if (op == "push") director().pushScene(scene(name));
            else if (op == "pop") director().popScene();
            else if (op == "root") director().popToRootScene();
            else if (op == "end") director().end();
            else FAIL() << "unknown step " << op;
            // Changes to a running stack wait for the next frame, so this frame lets one step take
            // full effect before the next is read. An empty script runs no frame at all.
            frames(1);
        }
    }

    std::string runningName() {
        auto* s = dynamic_cast<LifeScene*>(director().runningScene());
        // The cast gives null for no running scene and also for a running transition, which is not
        // a LifeScene, so both yield an empty name.
        return s ? s->name() : "";
    }

    Journal journal_;
};

// One row of the stack table. setup and steps are scripts for perform(). journal leaves out the
// calls made by setup, while depth, running and ended describe the director once both scripts are
// through.
struct StackCase {
    const char* name;
    const char* setup;
    const char* steps;
    const char* journal;  // life-cycle calls made by the steps, in order
    size_t depth;
    const char* running;
    bool ended;
};

// The rows fix which calls a scene gets for each way of leaving. A scene covered by a push gets
// exit alone, since it may come back. One taken off the top gets exitStart, exit and cleanup. One
// dropped while covered, as B in "pop to root", gets just cleanup, because it already exited at
// the push. In "end" both cleanups come before either destructor.
const StackCase kStackCases[] = {
    {"run", "", "run A", "A:enter A:enterDone", 1, "A", false},
    {"replace", "run A", "replace B",
     "A:exitStart A:exit A:cleanup A:dtor B:enter B:enterDone", 1, "B", false},
    {"push", "run A", "push B", "A:exit B:enter B:enterDone", 2, "B", false},
    {"pop", "run A push B", "pop", "B:exitStart B:exit B:cleanup B:dtor A:enter A:enterDone", 1, "A",
     false},
    {"pop to root", "run A push B push C", "root",
     "C:exitStart C:exit C:cleanup C:dtor B:cleanup B:dtor A:enter A:enterDone", 1, "A", false},
    {"pop to root at the root", "run A", "root", "", 1, "A", false},
    {"replace under a push", "run A push B", "replace C",
     "B:exitStart B:exit B:cleanup B:dtor C:enter C:enterDone", 2, "C", false},
    {"pop the last scene ends", "run A", "pop", "A:exitStart A:exit A:cleanup A:dtor", 0, "", true},
    {"end", "run A push B", "end", "B:exitStart B:exit B:cleanup A:cleanup B:dtor A:dtor", 0, "",
     true},
    {"run again after the end", "run A end", "run B", "B:enter B:enterDone", 1, "B", false},
    {"pop with nothing", "", "pop", "", 0, "", false},
};

}  // namespace

class DirectorStackTable : public DirectorTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(DirectorStackTable, LifeCycleCallsInOrder) {
    const StackCase& c = GetParam();
    // An unknown step fails the test but returns only from perform(), so the checks below still
    // run after it.
    perform(c.setup);
    journal_.clear();
    perform(c.steps);
    EXPECT_EQ(directortest::joined(journal_), c.journal);
    EXPECT_EQ(director().sceneStackDepth(), c.depth);
    EXPECT_EQ(runningName(), c.running);
    EXPECT_EQ(director().hasEnded(), c.ended);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectorStackTable, ::testing::ValuesIn(kStackCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "pop to root" becomes pop_to_root. Two rows must not end up with
                             // the same name after this. The cast to unsigned char matters because
                             // isalnum is undefined for negative values.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// No frame runs between the request and the checks, so both enter calls have to happen inside
// runWithScene itself.
TEST_F(DirectorTest, TheFirstSceneRunsAtOnce) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    EXPECT_EQ(director().runningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(directortest::joined(journal_), "A:enter A:enterDone");
}

TEST_F(DirectorTest, AChangeRequestedDuringAFrameAppliesAtTheStartOfTheNext) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    frames(1);
    // Requested from a timed call in the update step of frame 2.
    LifeScene* b = scene("B");
    // The request is made later, from a raw pointer inside a timer, so this reference keeps b
    // valid until the last check whatever the pool does.
    RefPtr<LifeScene> holdB(b);
    // A node whose timer asks for the scene change, which puts the request in the middle of a
    // frame's update. next does not own the scene.
    struct Requester : Node {
        Scene* next = nullptr;
        void go(float) { Director::instance().replaceScene(next); }
    };
    auto* r = createAutoreleased<Requester>();
    r->next = b;
    a->addChild(r);
    // The delay is shorter than a frame, so the call fires in the update of the very next one.
    r->scheduleOnce(tickSelector(&Requester::go), 0.001f);
    std::vector<std::string> seenByPosted;
    frames(1);
    EXPECT_EQ(director().runningScene(), a) << "the change waits for the next frame";
    EXPECT_TRUE(director().hasPendingSceneChange());
    // Step 3 (posted functions) of the next frame already sees the new scene.
    director().scheduler().performInMainThread([&] { seenByPosted.push_back(runningName()); });
    frames(1);
    EXPECT_EQ(director().runningScene(), b);
    EXPECT_EQ(seenByPosted, (std::vector<std::string>{"B"}));
    EXPECT_FALSE(director().hasPendingSceneChange());
}

// Three requests queue up and are applied one after another in a single frame, rather than the
// last one winning. B therefore enters and leaves although no frame ever shows it, and A comes
// back from under it before C replaces it. A is destroyed at once because its pool reference went
// with an earlier frame.
TEST_F(DirectorTest, RequestsOfOneFrameApplyInOrder) {
    director().runWithScene(scene("A"));
    frames(1);
    journal_.clear();
    director().pushScene(scene("B"));
    director().popScene();
    director().replaceScene(scene("C"));
    frames(1);
    // B was created in this frame, so the pool still holds it until the frame's end.
    EXPECT_EQ(directortest::joined(journal_),
              "A:exit B:enter B:enterDone B:exitStart B:exit B:cleanup A:enter A:enterDone "
              "A:exitStart A:exit A:cleanup A:dtor C:enter C:enterDone B:dtor");
    EXPECT_EQ(runningName(), "C");
}

// The empty journal is the strict part: a refused request may not even make the running scene exit
// and enter again.
TEST_F(DirectorTest, BadRequestsAreLoggedAndChangeNothing) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    frames(1);
    journal_.clear();
    director().replaceScene(nullptr);
    director().pushScene(a);  // already on the stack
    frames(1);
    EXPECT_EQ(director().runningScene(), a);
    EXPECT_EQ(director().sceneStackDepth(), 1u);
    EXPECT_TRUE(journal_.empty()) << directortest::joined(journal_);
    EXPECT_TRUE(logContains("without a scene"));
    EXPECT_TRUE(logContains("already on the stack"));
}

// The count goes 2, stays at 2 through five covered frames, then reaches 5 after three more. The
// timer is held back while A is covered and continues without being scheduled again, and the
// missed ticks are not made up.
TEST_F(DirectorTest, ACoveredScenesTimersWaitUntilItIsUncovered) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    a->schedule(tickSelector(&LifeScene::tick));
    frames(2);
    EXPECT_EQ(a->ticks, 2);
    director().pushScene(scene("B"));
    frames(5);
    EXPECT_EQ(a->ticks, 2);
    director().popScene();
    frames(3);
    EXPECT_EQ(a->ticks, 5);  // the pop applies in step 2, so that frame's update already runs
}

// The game's home message arrives as an action: whatever of the old scene would still run in that
// frame (its timers, its other actions) must not, or it plays over the title that replaced it.
TEST_F(DirectorTest, NothingOfASceneRunsAfterItsReplacementWithoutATransitionIsAsked) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    a->schedule(tickSelector(&LifeScene::tick));
    LifeScene* b = scene("B");
    // The request comes several frames after b was made, long after the pool has dropped it, so
    // without this reference the action would pass on a dead pointer.
    RefPtr<LifeScene> holdB(b);
    // The asker's actions come first in the frame; the mover's, and A's timer, after them.
    Node* asker = Node::create();
    Node* mover = Node::create();
    a->addChild(asker);
    a->addChild(mover);
    asker->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { director().replaceScene(b); })}));
    // A move of 10 seconds is still under way when the request comes, so one extra action step in
    // that frame would show as a changed x.
    mover->runAction(MoveBy::create(10, Vec2{600, 0}));
    int ticks = 0;
    float x = 0;
    // Both values are saved before each frame, so when the loop stops they hold the state just
    // before the frame that made the request. The limit of 10 keeps a request that never comes
    // from looping forever.
    for (int frame = 0; frame < 10 && !director().hasPendingSceneChange(); ++frame) {
        ticks = a->ticks;
        x = mover->positionX();
        frames(1);
    }
    // Tells a loop that ended on the request from one that ran out of frames.
    ASSERT_TRUE(director().hasPendingSceneChange());
    // The timer must have run earlier, or the comparison below would hold for a timer that never
    // worked.
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(a->ticks, ticks) << "a timer of the replaced scene ran after the replacement";
    EXPECT_FLOAT_EQ(mover->positionX(), x) << "an action of the replaced scene ran after the replacement";
    frames(1);
    EXPECT_EQ(runningName(), "B");
}

// Counterpart of the test above. A request for a scene already on the stack must not silence the
// current scene, so A's timer still ticks in the frame that asks (2) and in the one after (3).
TEST_F(DirectorTest, ARequestThatCannotApplyLeavesTheSceneRunning) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    a->schedule(tickSelector(&LifeScene::tick));
    frames(1);
    Node* asker = Node::create();
    a->addChild(asker);
    asker->runAction(CallFunc::create([&] { director().replaceScene(a); }));  // already on the stack
    frames(1);
    EXPECT_EQ(a->ticks, 2);
    frames(1);
    EXPECT_EQ(a->ticks, 3);
    EXPECT_EQ(runningName(), "A");
}

// One tick before the request and one in each of the ten frames after it make 11. Unlike a plain
// replacement, a transition leaves the old scene's timers running in the meantime.
TEST_F(DirectorTest, AFadingOutSceneKeepsAnimatingUntilTheFadeEnds) {
    LifeScene* a = scene("A");
    director().runWithScene(a);
    a->schedule(tickSelector(&LifeScene::tick));
    frames(1);
    director().replaceScene(TransitionFade::create(0.5f, scene("B")));
    frames(10);
    EXPECT_EQ(a->ticks, 11);
}

// Two normal frames and three paused ones give 5 draws but 2 ticks. After resume() the next frame
// ticks once, so paused frames are not caught up.
TEST_F(DirectorTest, PauseStopsUpdatesButKeepsDrawing) {
    directortest::RecordingRenderer renderer;
    director().setRenderer(&renderer);
    LifeScene* a = scene("A");
    int draws = 0;
    a->drawn = [&draws](const std::string&) { ++draws; };
    director().runWithScene(a);
    a->schedule(tickSelector(&LifeScene::tick));
    frames(2);
    director().pause();
    EXPECT_TRUE(director().isPaused());
    frames(3);
    EXPECT_EQ(a->ticks, 2);
    EXPECT_EQ(draws, 5);
    director().resume();
    frames(1);
    EXPECT_EQ(a->ticks, 3);
    // The renderer lives on this function's stack, so the director has to let go of it before the
    // test returns.
    director().setRenderer(nullptr);
}

// A stopped loop neither counts frames nor takes work. The posted function, the scene change and
// the touch are kept rather than lost, and the first frame after startAnimation() handles all
// three.
TEST_F(DirectorTest, StoppedAnimationMakesTheLoopInert) {
    View view(Size{640, 960});
    director().setOpenGLView(&view);
    LifeScene* a = scene("A");
    director().runWithScene(a);
    a->schedule(tickSelector(&LifeScene::tick));
    frames(1);
    director().stopAnimation();
    const unsigned long before = director().frameCount();
    int posted = 0;
    director().scheduler().performInMainThread([&] { ++posted; });
    director().replaceScene(scene("B"));
    const int ids[] = {1};
    const float xs[] = {10}, ys[] = {10};
    view.handleTouchesBegin(1, ids, xs, ys);
    frames(10);
    EXPECT_EQ(director().frameCount(), before);
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(director().runningScene(), a);
    EXPECT_EQ(view.queuedEventCount(), 1u);
    director().startAnimation();
    frames(1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(runningName(), "B");
    EXPECT_EQ(view.queuedEventCount(), 0u);
    director().setOpenGLView(nullptr);
}

TEST_F(DirectorTest, ResetLeavesNothingAlive) {
    // Taken before the test makes any object, so that equality after the reset means the director
    // let go of everything made since.
    const long baseline = Ref::liveObjects();
    View view(Size{768, 1024});
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::NoBorder);
    director().setOpenGLView(&view);
    director().setProjection(Projection::TwoD);
    LifeScene* a = scene("A");
    director().runWithScene(a);
    a->addChild(Node::create());
    a->schedule(tickSelector(&LifeScene::tick));
    // Covers A, so the reset also has to deal with a scene that is on the stack but not running.
    director().pushScene(scene("B"));
    frames(1);
    director().replaceScene(TransitionFade::create(1.0f, scene("C")));
    frames(2);
    ASSERT_NE(director().runningTransition(), nullptr);
    // Asked in the middle of the fade from B to C. The next frame ends that fade first, so C still
    // gets its full set of calls before D takes over.
    director().replaceScene(scene("D"));  // still pending
    const int ids[] = {3};
    const float xs[] = {1}, ys[] = {2};
    view.handleTouchesBegin(1, ids, xs, ys);
    frames(1);  // the touch is now down, D runs
    // Leaves one touch down and one event unprocessed, so the reset has both kinds of touch state
    // to clear.
    view.handleTouchesMove(1, ids, xs, ys);  // queued
    director().pause();
    // Without live objects at this point, the equality after the reset would prove nothing.
    ASSERT_GT(Ref::liveObjects(), baseline);

    Director::reset();
    EXPECT_EQ(Ref::liveObjects(), baseline);
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_EQ(director().sceneStackDepth(), 0u);
    EXPECT_FALSE(director().hasPendingSceneChange());
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
    EXPECT_EQ(director().frameCount(), 0u);
    EXPECT_FALSE(director().isPaused());
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(director().projection(), Projection::ThreeD);
    EXPECT_EQ(view.touchesDown(), 0u);
    EXPECT_EQ(view.queuedEventCount(), 0u);
    EXPECT_EQ(director().openGLView(), &view) << "the view is kept";
    EXPECT_EQ(director().winSize(), (Size{320, 480}));
    EXPECT_EQ(directortest::count(journal_, "A:exit"), 1);  // A was covered: it exited once, at the push
    // However a scene left, be it covered, faded out, cut short or running at the reset, it is
    // cleaned up and destroyed exactly once, and its enters and exits balance.
    for (const char* s : {"A", "B", "C", "D"}) {
        EXPECT_EQ(directortest::count(journal_, std::string(s) + ":cleanup"), 1) << s;
        EXPECT_EQ(directortest::count(journal_, std::string(s) + ":dtor"), 1) << s;
        EXPECT_EQ(directortest::count(journal_, std::string(s) + ":enter"), directortest::count(journal_, std::string(s) + ":exit"))
            << s;
    }
    director().setOpenGLView(nullptr);
}

// No scene is run here, which shows that frames are counted on an empty stack too. A scene takes
// its size from the window as soon as it is made.
TEST_F(DirectorTest, WindowSizeAndDefaults) {
    EXPECT_EQ(director().winSize(), (Size{320, 480}));
    EXPECT_FLOAT_EQ(director().animationInterval(), 1.0f / 60);
    director().setProjection(Projection::TwoD);
    EXPECT_EQ(director().projection(), Projection::TwoD);
    frames(3);
    EXPECT_EQ(director().frameCount(), 3u);
    LifeScene* a = scene("A");
    EXPECT_EQ(a->contentSize(), (Size{320, 480}));
    EXPECT_EQ(a->anchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(a->ignoresAnchorPointForPosition());
    EXPECT_STREQ(a->kind(), "Scene");
}

TEST_F(DirectorTest, PostedFunctionsFromAnotherThreadRunInStepThree) {
    director().runWithScene(scene("A"));
    std::atomic<bool> done{false};
    // -1 cannot be mistaken for a frame number, since the first frame counts as 0.
    int ranOnFrame = -1;
    std::thread worker([&] {
        director().scheduler().performInMainThread(
            [&] { ranOnFrame = static_cast<int>(director().frameCount()); });
        done = true;
    });
    // Once the worker has been joined, the function is surely queued and ranOnFrame can be read
    // without a race. It must still be -1, because posting does not run the function on the
    // calling thread.
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(ranOnFrame, -1);
    frames(1);
    EXPECT_EQ(ranOnFrame, 0);  // during the first frame, before its count goes up
}
