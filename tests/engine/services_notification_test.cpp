// The notification centre: who gets a post, and changes to the observers while posting.

#include <functional>
#include <thread>

#include "EngineTest.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/services/NotificationCenter.h"

namespace {

using engine::NotificationCenter;
using engine::Ref;

/// Writes "name:object" into a shared journal when notified; may run an extra step.
class Listener : public Ref {
public:
    // The journal is borrowed, not owned, so it has to outlive the listener. Here it is a member
    // of the fixture, while most listeners are locals of a test.
    Listener(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    void notified(Ref* object) {
        // Casting a null pointer gives null, so a post without an object and a post of something
        // other than a String both end up as "-" in the journal.
        auto* s = dynamic_cast<engine::String*>(object);
        journal_->push_back(name_ + ":" + (s ? s->text() : std::string("-")));
        // This runs after the entry is written, so whatever the extra step causes, such as a
        // nested post, appears behind this listener's own entry.
        if (onNotify) onNotify();
    }
    std::function<void()> onNotify;

private:
    std::string name_;
    std::vector<std::string>* journal_;
};

const auto kNotified = engine::objectSelector(&Listener::notified);
using Journal = std::vector<std::string>;

class NotificationCenterTest : public enginetest::EngineTest {
protected:
    NotificationCenter& center() { return NotificationCenter::instance(); }
    Journal journal;
};

TEST_F(NotificationCenterTest, APostFromAnotherThreadIsDeliveredOnTheEnginesThreadAtTheNextFrame) {
    auto& director = engine::Director::instance();
    // Makes the test's own thread the engine's thread. The later comparison with engineThread
    // rests on this.
    director.bindToCurrentThread();
    const std::thread::id engineThread = std::this_thread::get_id();
    Listener a("a", &journal);
    std::thread::id calledOn;
    a.onNotify = [&] { calledOn = std::this_thread::get_id(); };
    center().addObserver(&a, kNotified, "from_worker");

    auto* payload = new engine::String("w");  // the worker's own object, handed over to the post
    std::thread worker([&] {
        center().postNotification("from_worker", payload);
        payload->release();  // the post holds it until it is delivered
    });
    // Joining first means the post has been made and the worker is done before the journal is
    // read, so an empty journal proves that delivery waits for the frame.
    worker.join();
    EXPECT_TRUE(journal.empty()) << "observers are never called on the poster's thread";

    director.mainLoop(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"a:w"}));
    EXPECT_EQ(calledOn, engineThread);
    director.mainLoop(1.0f / 60);
    EXPECT_EQ(journal.size(), 1u) << "delivered once";

    // On the engine's thread a post is still delivered at once.
    center().postNotification("from_worker");
    // No frame has run since this second post, so the new entry shows direct delivery. It ends in
    // "-" because no object was passed.
    EXPECT_EQ(journal.back(), "a:-");
    // The listener is a local, so it is taken off the shared centre before it goes out of scope.
    center().removeAllObservers(&a);
}

// Registers a for every object, b for payload alone and other under a different name. The post
// without an object reaches only a, the post of payload reaches a and then b, and the post of
// elsewhere reaches only a, which makes four entries. If the repeated registration of a counted,
// each of its entries would appear twice.
TEST_F(NotificationCenterTest, ObserversOfTheNameAreCalledInOrderWithTheObject) {
    Listener a("a", &journal), b("b", &journal), other("other", &journal);
    engine::String payload("x"), elsewhere("y");
    center().addObserver(&a, kNotified, "event_come_to_foreground");
    center().addObserver(&b, kNotified, "event_come_to_foreground", &payload);  // only posts of payload
    center().addObserver(&a, kNotified, "event_come_to_foreground");  // again: ignored
    center().addObserver(&other, kNotified, "another");

    center().postNotification("event_come_to_foreground");
    center().postNotification("event_come_to_foreground", &payload);
    center().postNotification("event_come_to_foreground", &elsewhere);
    center().postNotification("nobody listens");
    EXPECT_EQ(journal, (Journal{"a:-", "a:x", "b:x", "a:y"}));

    // One removal is enough although a was added twice, since the second registration was never
    // stored.
    center().removeObserver(&a, "event_come_to_foreground");
    journal.clear();
    center().postNotification("event_come_to_foreground", &payload);
    EXPECT_EQ(journal, (Journal{"b:x"}));

    // The return value is the number of registrations removed. With a already gone, these two
    // calls bring the centre down to zero observers.
    EXPECT_EQ(center().removeAllObservers(&b), 1);
    EXPECT_EQ(center().removeAllObservers(&other), 1);
    EXPECT_EQ(center().observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ChangesDuringAPostAreSafe) {
    Listener first("first", &journal), second("second", &journal), third("third", &journal),
        late("late", &journal);
    // first removes itself and the third, and adds a newcomer: the third is not called after its
    // removal, the newcomer only from the next post on.
    first.onNotify = [&] {
        // These three changes happen while the centre is still working through the observers of
        // "tick", so they test that a post copes with its own list shrinking and growing.
        center().removeAllObservers(&first);
        center().removeObserver(&third, "tick");
        center().addObserver(&late, kNotified, "tick");
    };
    center().addObserver(&first, kNotified, "tick");
    center().addObserver(&second, kNotified, "tick");
    center().addObserver(&third, kNotified, "tick");

    center().postNotification("tick");
    EXPECT_EQ(journal, (Journal{"first:-", "second:-"}));
    journal.clear();
    center().postNotification("tick");
    // The newcomer was appended behind second, so it is called last. first no longer runs, so its
    // step does not add late again.
    EXPECT_EQ(journal, (Journal{"second:-", "late:-"}));
    center().removeAllObservers(&second);
    center().removeAllObservers(&late);
}

TEST_F(NotificationCenterTest, APostInsideAPostAndAResetDuringOne) {
    Listener outer("outer", &journal), inner("inner", &journal);
    // The nested post is delivered before the call returns, while the post of "outer" is still in
    // progress.
    outer.onNotify = [&] { center().postNotification("inner"); };
    center().addObserver(&outer, kNotified, "outer");
    center().addObserver(&inner, kNotified, "inner");
    center().postNotification("outer");
    EXPECT_EQ(journal, (Journal{"outer:-", "inner:-"}));

    journal.clear();
    Listener resetter("resetter", &journal), after("after", &journal);
    // The reset hooks drop the observers in the middle of the post, so after, which is next in
    // line, must not be called.
    resetter.onNotify = [] { engine::runEngineResetHooks(); };
    center().addObserver(&resetter, kNotified, "go");
    center().addObserver(&after, kNotified, "go");
    center().postNotification("go");
    EXPECT_EQ(journal, (Journal{"resetter:-"}));
    // The registrations of outer and inner from the first half are gone too: the reset clears
    // every name, not just the one being posted.
    EXPECT_EQ(center().observerCount(), 0u);
}

// Each call lacks one part: the target, the selector or the name. None may leave an entry behind,
// and the null target is also logged.
TEST_F(NotificationCenterTest, IncompleteRegistrationsAreRefused) {
    Listener a("a", &journal);
    center().addObserver(nullptr, kNotified, "x");
    center().addObserver(&a, nullptr, "x");
    center().addObserver(&a, kNotified, "");
    EXPECT_EQ(center().observerCount(), 0u);
    EXPECT_TRUE(logContains("observer without a target"));
}

TEST_F(NotificationCenterTest, ATargetDestroyedWithoutRemovingItselfIsDroppedNotCalled) {
    Listener kept("kept", &journal);
    auto* forgetful = new Listener("forgetful", &journal);
    auto* killedMidPost = new Listener("killed", &journal);
    center().addObserver(forgetful, kNotified, "event_come_to_foreground");
    center().addObserver(&kept, kNotified, "event_come_to_foreground");
    center().addObserver(killedMidPost, kNotified, "event_come_to_foreground");
    // The listener was created with new and nothing else retains it, so this release destroys it
    // before the post begins.
    forgetful->release();  // gone, still registered
    kept.onNotify = [&] { killedMidPost->release(); };  // the next observer dies during the post

    center().postNotification("event_come_to_foreground");
    EXPECT_EQ(journal, (Journal{"kept:-"}));
    // Both dead targets have been dropped from the centre by the end of the post, which leaves
    // kept as the one registration.
    EXPECT_EQ(center().observerCount(), 1u);
    EXPECT_FALSE(center().isObserving(forgetful, "event_come_to_foreground"));

    // The step releases killedMidPost, which is already destroyed, so it must not run a second
    // time.
    kept.onNotify = nullptr;
    center().removeAllObservers(&kept);
}

}  // namespace
