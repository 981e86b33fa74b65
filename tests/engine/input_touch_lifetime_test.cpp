// A touch never outlives the scene that saw it begin: covering, replacing or leaving the tree
// cancels it to its handlers once, and the finger's later moves and end reach nobody.

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "director_support.h"
#include "engine/director/Transition.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"

namespace {

using directortest::Journal;
using directortest::joined;
using engine::Director;
using engine::RefPtr;
using engine::Scene;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

/// A parameter's `name` as a test name: letters and digits kept, anything else '_'.
struct ByName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string n = info.param.name;
        // The test framework takes only letters, digits and underscores in a parameter's name, so
        // "its layer removed" becomes "its_layer_removed". The cast keeps a negative char out of
        // isalnum, where it would be undefined behaviour.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    }
};

// The incoming set is ordered by address, which varies from run to run, so the ids are sorted
// again as numbers: fingers 2 and 1 give "12" either way. Nothing separates the ids, so the text
// is unambiguous just for one-digit ones.
std::string idsOf(const std::set<Touch*>& touches) {
    std::set<int> ids;
    for (Touch* t : touches) ids.insert(t->id());
    std::string s;
    for (int id : ids) s += std::to_string(id);
    return s;
}

/// A layer that writes "<name>:<phase>:<ids>" for every touch call it gets; as a targeted
/// handler it claims every touch offered.
class Listener : public engine::Layer {
public:
    static Listener* make(const std::string& name, Journal* journal, bool targeted = false) {
        Listener* l = engine::createAutoreleased<Listener>();
        l->name_ = name;
        l->journal_ = journal;
        // Set before touch is switched on, because registerWithTouchDispatcher() reads it to
        // choose the kind of registration.
        l->targeted_ = targeted;
        l->setTouchEnabled(true);
        l->setKeypadEnabled(true);
        return l;
    }
    void registerWithTouchDispatcher() override {
        // The layer's own registration delivers touches as sets, through touchesBegan() and its
        // siblings; the targeted one delivers them one at a time, through touchBegan() and its
        // siblings. Both kinds write the same journal format, so one expected string serves both.
        if (!targeted_) return Layer::registerWithTouchDispatcher();
        Director::instance().touchDispatcher().addTargetedDelegate(this, this, 0, false);
    }
    void touchesBegan(const std::set<Touch*>& t) override { note("began", idsOf(t)); }
    void touchesMoved(const std::set<Touch*>& t) override { note("moved", idsOf(t)); }
    void touchesEnded(const std::set<Touch*>& t) override { note("ended", idsOf(t)); }
    void touchesCancelled(const std::set<Touch*>& t) override {
        note("cancelled", idsOf(t));
        // With several touches the last one iterated wins, so tests that read this field use a
        // single finger.
        for (Touch* touch : t) lastCancelledAt = touch->locationInView();
    }
    void keyBackClicked() override { note("back", ""); }
    // The comma runs note() for its effect and then returns true, which claims the touch; without
    // the claim a targeted handler would get no later phases to record.
    bool touchBegan(Touch* t) override { return note("began", std::to_string(t->id())), true; }
    void touchMoved(Touch* t) override { note("moved", std::to_string(t->id())); }
    void touchEnded(Touch* t) override { note("ended", std::to_string(t->id())); }
    void touchCancelled(Touch* t) override {
        note("cancelled", std::to_string(t->id()));
        lastCancelledAt = t->locationInView();
    }

    // A place no test moves a finger to, so a cancel that did not arrive shows up as a mismatch.
    Vec2 lastCancelledAt{-1, -1};

private:
    // The journal belongs to the fixture, and make() must have set the pointer before the first
    // call arrives. A back key has no ids and leaves a trailing colon, as in "a:back:".
    void note(const char* phase, const std::string& ids) { journal_->push_back(name_ + ":" + phase + ":" + ids); }
    std::string name_;
    Journal* journal_ = nullptr;
    bool targeted_ = false;
};

class TouchLifetimeTest : public enginetest::EngineTest {
protected:
    void TearDown() override {
        // finger() creates each touch with new, and the fixture holds that reference until here,
        // so a test may use its bare pointers up to its last line.
        for (Touch* t : touches_) t->release();
        touches_.clear();
        EngineTest::TearDown();
    }
    Director& director() { return Director::instance(); }

    /// A scene holding one listening layer.
    Scene* sceneWith(const std::string& layer, bool targeted = false) {
        Scene* s = Scene::create();
        s->addChild(Listener::make(layer, &journal, targeted));
        return s;
    }
    Touch* finger(int id) {
        // The starting place follows from the id: finger 1 lands at (10, 10), finger 2 at (20,
        // 20).
        touches_.push_back(new Touch(id, Vec2{10.f * id, 10.f * id}));
        return touches_.back();
    }
    void send(TouchPhase phase, Touch* t) { director().touchDispatcher().dispatch(phase, {t}); }
    void moveTo(Touch* t, Vec2 to) {
        // The touch takes its new place before the dispatch, so handlers that read it during the
        // call see where the finger is now.
        t->moveTo(to);
        send(TouchPhase::Moved, t);
    }

    Journal journal;

private:
    std::vector<Touch*> touches_;
};

// How the scene that saw the touch begin goes away.
enum class Away { Covered, Replaced, ReplacedThroughAFade, LayerRemoved };

struct AwayCase {
    const char* name;
    Away away;
    bool targeted;
};

// The framework finds this by argument-dependent lookup, so it has to stay in the namespace of
// AwayCase; failures then print the case's name instead of its raw bytes.
void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class TouchLifetime : public TouchLifetimeTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(TouchLifetime, AHeldTouchIsCancelledOnceWithItsLastPlaceAndThenReachesNobody) {
    const AwayCase& c = GetParam();
    Scene* a = sceneWith("a", c.targeted);
    director().runWithScene(a);
    // The frame lets the scene start running, so that its layer is there to hear the touch begin.
    frames(1);
    Touch* t = finger(1);
    send(TouchPhase::Began, t);
    moveTo(t, Vec2{50, 60});
    // Drops the began and moved entries, leaving the journal to show just what the departure
    // causes.
    journal.clear();

    // Built in each case, though LayerRemoved does not run it: there the scene stays and loses its
    // listener.
    Scene* b = sceneWith("b");
    switch (c.away) {
        case Away::Covered: director().pushScene(b); break;
        case Away::Replaced: director().replaceScene(b); break;
        case Away::ReplacedThroughAFade: director().replaceScene(engine::TransitionFade::create(0.5f, b)); break;
        case Away::LayerRemoved: a->removeAllChildren(); break;
    }
    frames(1);
    // A second cancel would add another "a:cancelled:1" to the string, so equality checks the
    // count as well as the handler.
    EXPECT_EQ(joined(journal), "a:cancelled:1");

    // The incoming scene (or what is left of this one) never hears of that finger.
    frames(40);
    // The 40 frames before this give the 0.5 second fade time to run, so these late phases meet
    // the incoming scene and not just the transition.
    moveTo(t, Vec2{70, 80});
    send(TouchPhase::Ended, t);
    frames(1);
    EXPECT_EQ(joined(journal), "a:cancelled:1");

    // A new finger is the incoming scene's alone.
    if (c.away != Away::LayerRemoved) {
        send(TouchPhase::Began, finger(2));
        EXPECT_EQ(joined(journal), "a:cancelled:1 b:began:2");
    }
}

TEST_P(TouchLifetime, TheCancelCarriesTheFingersLastLocation) {
    const AwayCase& c = GetParam();
    Scene* a = Scene::create();
    Listener* layer = Listener::make("a", &journal, c.targeted);
    a->addChild(layer);
    // Replacing the scene or removing its children drops their references to the layer; this one
    // keeps it alive for the read of lastCancelledAt at the end.
    RefPtr<Listener> keep(layer);
    director().runWithScene(a);
    frames(1);
    Touch* t = finger(1);
    send(TouchPhase::Began, t);
    // The finger began at (10, 10), so a cancel that carried the starting place would fail the
    // comparison with (50, 60).
    moveTo(t, Vec2{50, 60});
    switch (c.away) {
        case Away::Covered: director().pushScene(Scene::create()); break;
        case Away::Replaced: director().replaceScene(Scene::create()); break;
        case Away::ReplacedThroughAFade:
            director().replaceScene(engine::TransitionFade::create(0.5f, Scene::create()));
            break;
        case Away::LayerRemoved: a->removeAllChildren(); break;
    }
    frames(1);
    EXPECT_EQ(layer->lastCancelledAt, (Vec2{50, 60}));
}

// Names must stay distinct after ByName has replaced spaces and commas: "covered, a targeted
// handler" turns into "covered__a_targeted_handler".
const AwayCase kAwayCases[] = {
    {"covered by a pushed scene", Away::Covered, false},
    {"replaced", Away::Replaced, false},
    {"replaced through a fade", Away::ReplacedThroughAFade, false},
    {"its layer removed", Away::LayerRemoved, false},
    {"covered, a targeted handler", Away::Covered, true},
    {"replaced through a fade, a targeted handler", Away::ReplacedThroughAFade, true},
    {"its layer removed, a targeted handler", Away::LayerRemoved, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, TouchLifetime, ::testing::ValuesIn(kAwayCases),
                         ByName());

TEST_F(TouchLifetimeTest, ATouchThatBeganOnTheCoveringSceneIsItsAlone) {
    director().runWithScene(sceneWith("a"));
    frames(1);
    director().pushScene(sceneWith("b"));
    frames(1);
    Touch* t = finger(1);
    send(TouchPhase::Began, t);
    // The finger is still down when its scene is popped, so b gets the cancel, while a, running
    // again a frame later, must ignore the rest of the gesture.
    director().popScene();
    frames(1);
    // The covered scene is back, but the finger began on the form over it.
    moveTo(t, Vec2{30, 30});
    send(TouchPhase::Ended, t);
    EXPECT_EQ(joined(journal), "b:began:1 b:cancelled:1");
}

TEST_F(TouchLifetimeTest, ALayerSwitchedOnAgainHearsNothingOfAFingerThatWentDownMeanwhile) {
    Scene* a = Scene::create();
    Listener* layer = Listener::make("a", &journal);
    a->addChild(layer);
    director().runWithScene(a);
    frames(1);
    layer->setTouchEnabled(false);
    Touch* t = finger(1);
    send(TouchPhase::Began, t);
    // Touch is back on before the finger moves, so the layer is registered for the move and the
    // end; they are still withheld because it did not see the begin.
    layer->setTouchEnabled(true);
    moveTo(t, Vec2{30, 30});
    send(TouchPhase::Ended, t);
    EXPECT_TRUE(journal.empty()) << joined(journal);
}

TEST_F(TouchLifetimeTest, OnlyTheLeavingScenesHandlersAreCancelled) {
    // Two fingers: one on the scene that is covered, none held elsewhere; the touch ends once.
    Scene* a = sceneWith("a");
    a->addChild(Listener::make("a2", &journal));
    director().runWithScene(a);
    frames(1);
    Touch* t1 = finger(1);
    Touch* t2 = finger(2);
    // Both fingers go in one dispatch, and the cancel comes grouped too: one "12" entry per layer,
    // not one entry per finger.
    director().touchDispatcher().dispatch(TouchPhase::Began, {t1, t2});
    journal.clear();
    director().pushScene(sceneWith("b"));
    frames(1);
    EXPECT_EQ(joined(journal), "a:cancelled:12 a2:cancelled:12");
    director().popScene();
    frames(1);
    // Scene a is running again with the same two layers, yet the fingers were already cancelled
    // for them, so lifting them adds nothing.
    director().touchDispatcher().dispatch(TouchPhase::Ended, {t1, t2});
    EXPECT_EQ(joined(journal), "a:cancelled:12 a2:cancelled:12");
}

// Two fingers lifted in one event on two buttons: the first one's action leaves the scene, so the
// second must not fire in a scene that is on its way out.
enum class Change { Replace, ReplaceThroughAFade, Push, Pop };

struct ChangeCase {
    const char* name;
    Change change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class InputAfterAChange : public TouchLifetimeTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(InputAfterAChange, ASceneOnItsWayOutHearsNoMoreInputOnceTheChangeIsAsked) {
    director().runWithScene(sceneWith("root"));
    frames(1);
    // A pop needs a scene underneath to return to, so here a is pushed over root; in the other
    // cases it takes root's place.
    if (GetParam().change == Change::Pop) {
        director().pushScene(sceneWith("a"));
    } else {
        director().replaceScene(sceneWith("a"));
    }
    frames(1);
    Touch* held = finger(1);
    send(TouchPhase::Began, held);
    journal.clear();
    switch (GetParam().change) {
        case Change::Replace: director().replaceScene(Scene::create()); break;
        case Change::ReplaceThroughAFade: director().replaceScene(engine::TransitionFade::create(0.5f, Scene::create())); break;
        case Change::Push: director().pushScene(Scene::create()); break;
        case Change::Pop: director().popScene(); break;
    }
    // Still in the frame of the request: a second finger, the first one's end, the back key.
    send(TouchPhase::Began, finger(2));
    send(TouchPhase::Ended, held);
    director().keypadDispatcher().dispatchBackClicked();
    // Even the cancel is not written yet. It comes with the next frame, when the scene really
    // goes; finger 2 gets none, since its begin reached nobody.
    EXPECT_TRUE(journal.empty()) << joined(journal);
    frames(1);
    EXPECT_EQ(joined(journal), "a:cancelled:1") << "the held touch is cancelled as the scene goes";
}

const ChangeCase kChangeCases[] = {
    {"replaced", Change::Replace},
    {"replaced through a fade", Change::ReplaceThroughAFade},
    {"covered", Change::Push},
    {"popped", Change::Pop},
};

INSTANTIATE_TEST_SUITE_P(Changes, InputAfterAChange, ::testing::ValuesIn(kChangeCases),
                         ByName());

}  // namespace
