// The message bridge's native side: registration, parsing, parameter conversion, delivery as a
// call-back action on the target, and registrations that never outlive their targets.

#include <string>
#include <vector>

#include "NDKHelper.h"
#include "engine/EngineTest.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Ref;

constexpr const char* kGroup = "HelloWorldSelectors";
constexpr const char* kHome = "ChangeLabelSelector";
// The parameters are an empty object, which arrives as "{}"; a message without parameters arrives
// as "null" instead.
constexpr const char* kHomeMessage = R"({"calling_method_name":"ChangeLabelSelector","calling_method_params":{}})";

/// Engine values as compact text: {k:v,...}, [a,b], and strings as they are.
std::string describe(const Ref* value) {
    // A null pointer and a string holding the word null give the same text, so an expected "null"
    // cannot tell the two apart.
    if (!value) return "null";
    // Numbers and booleans must arrive as engine strings too: 2.5 is expected as "2.5", and a
    // value of another class would come out as "?".
    if (auto* s = dynamic_cast<const engine::String*>(value)) return s->text();
    if (auto* a = dynamic_cast<const engine::Array*>(value)) {
        std::string out = "[";
        // Recurses into each item, with a comma before all but the first: [1,"a"] becomes [1,a].
        for (size_t i = 0; i < a->count(); ++i) out += (i ? "," : "") + describe(a->objectAtIndex(i));
        return out + "]";
    }
    if (auto* d = dynamic_cast<const engine::Dictionary*>(value)) {
        std::string out = "{";
        bool first = true;
        // Keys appear in the order items() gives them, and the expected texts depend on it. The
        // cases list their keys both alphabetically and as written, so either order fits.
        for (const auto& [key, item] : d->items()) {
            out += (first ? "" : ",") + key + ":" + describe(item);
            first = false;
        }
        return out + "}";
    }
    // An unknown class gives a text that matches no expectation here, so a new kind of value fails
    // a test instead of passing unseen.
    return "?";
}

// One handler call. The parameters are stored as text during the call, so nothing has to keep the
// engine value alive afterwards; the node is kept for comparing addresses only.
struct Delivery {
    std::string receiver;
    const Node* node;
    std::string params;
};

/// A layer whose handlers note who ran them, on which node and with which parameters.
class Receiver : public engine::Layer {
public:
    // The result is autoreleased, so it must be added to a parent or retained to live on. The list
    // is borrowed and has to outlive each call of a handler.
    static Receiver* make(const std::string& name, std::vector<Delivery>* out) {
        Receiver* r = engine::createAutoreleased<Receiver>();
        r->name_ = name;
        r->out_ = out;
        return r;
    }
    // The void pointer is taken to be a Ref, which is what the bridge has to send; a null one
    // stays null and is noted as "null".
    void home(Node* node, void* data) { out_->push_back({name_, node, describe(static_cast<Ref*>(data))}); }
    // The suffix lets a test tell which of the two handlers ran on the same receiver.
    void other(Node* node, void* data) { out_->push_back({name_ + "/other", node, describe(static_cast<Ref*>(data))}); }

private:
    std::string name_;
    std::vector<Delivery>* out_ = nullptr;
};

// Both handlers are members of Receiver, so they may be registered only with Receiver targets.
const engine::NodeDataSelector kHomeHandler = engine::nodeDataSelector(&Receiver::home);
const engine::NodeDataSelector kOtherHandler = engine::nodeDataSelector(&Receiver::other);

class BridgeTest : public enginetest::EngineTest {
protected:
    /// A running scene holding one receiver layer.
    Receiver* runSceneWith(const std::string& name) {
        engine::Scene* scene = engine::Scene::create();
        Receiver* layer = Receiver::make(name, &deliveries_);
        scene->addChild(layer);
        Director& d = Director::instance();
        // The director takes its first scene by running it and later ones by replacing it, so one
        // helper serves tests with one scene and tests with several.
        if (d.runningScene()) d.replaceScene(scene);
        else d.runWithScene(scene);
        // A scene change takes effect with a frame; after this one the new layer is running and
        // can step its actions.
        frames(1);
        return layer;
    }

    // Clears the group before adding, as a scene does when it takes over. In the other order the
    // new registration would be removed with the old ones.
    void registerHome(Receiver* r) {
        NDKHelper::RemoveSelectorsInGroup(kGroup);
        NDKHelper::AddSelector(kGroup, kHome, kHomeHandler, r);
    }

    // Shared by all receivers of a test, so its order is the order of the calls across them.
    std::vector<Delivery> deliveries_;
};

TEST_F(BridgeTest, AMessageRunsTheHandlerAsAnActionOnItsTarget) {
    Receiver* layer = runSceneWith("bath");
    registerHome(layer);
    NDKHelper::HandleMessage(kHomeMessage);
    // HandleMessage only queues the call. Checking before a frame has passed is what shows that
    // the handler does not run inside it.
    EXPECT_TRUE(deliveries_.empty()) << "the handler waits for the target's next action step";
    frames(1);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].receiver, "bath");
    EXPECT_EQ(deliveries_[0].node, layer) << "the node is the target that ran the action";
    EXPECT_EQ(deliveries_[0].params, "{}");
    frames(3);
    EXPECT_EQ(deliveries_.size(), 1u) << "one message, one call";
}

TEST_F(BridgeTest, EveryHandlerOfTheNameRunsWithTheSameParameters) {
    Receiver* first = runSceneWith("scene");
    Receiver* second = Receiver::make("chooser", &deliveries_);
    first->addChild(second);
    NDKHelper::AddSelector(kGroup, kHome, kHomeHandler, first);
    NDKHelper::AddSelector("OtherGroup", kHome, kHomeHandler, second);
    NDKHelper::AddSelector(kGroup, "SomethingElse", kOtherHandler, second);
    // Group, name, handler and target all match the first registration, so it adds nothing: four
    // calls leave three entries, and the first receiver is called once.
    NDKHelper::AddSelector(kGroup, kHome, kHomeHandler, first);  // the same registration again
    EXPECT_EQ(NDKHelper::SelectorCount(), 3u);

    // The message carries no group. The handler name alone selects, so both groups answer, while
    // SomethingElse stays silent.
    NDKHelper::HandleMessage(R"({"calling_method_name":"ChangeLabelSelector","calling_method_params":[1,"a"]})");
    frames(1);
    ASSERT_EQ(deliveries_.size(), 2u);
    // The receivers are called in the order they were registered.
    EXPECT_EQ(deliveries_[0].receiver, "scene");
    EXPECT_EQ(deliveries_[1].receiver, "chooser");
    EXPECT_EQ(deliveries_[0].params, "[1,a]");
    EXPECT_EQ(deliveries_[1].params, "[1,a]");
}

TEST_F(BridgeTest, RemovingAGroupLeavesTheOthers) {
    Receiver* layer = runSceneWith("dance");
    NDKHelper::AddSelector(kGroup, kHome, kHomeHandler, layer);
    NDKHelper::AddSelector("Keep", "Ping", kOtherHandler, layer);
    NDKHelper::RemoveSelectorsInGroup(kGroup);
    EXPECT_EQ(NDKHelper::SelectorCount(kGroup), 0u);
    EXPECT_EQ(NDKHelper::SelectorCount("Keep"), 1u);

    NDKHelper::HandleMessage(kHomeMessage);
    // Ping reaches the kept group, which shows that the removal went by group although both
    // registrations share one target.
    NDKHelper::HandleMessage(R"({"calling_method_name":"Ping"})");
    frames(1);
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].receiver, "dance/other");
    EXPECT_EQ(deliveries_[0].params, "null") << "no parameters: a null data pointer";
    // A message without a handler leaves a log line and no call, so the removed registration is
    // seen to be gone and not merely slow.
    EXPECT_TRUE(logContains("no handler for \"ChangeLabelSelector\""));
}

TEST_F(BridgeTest, TheLatestRegistrationAnswers) {
    // Each scene removes the group and adds itself; the scene it replaced is no longer reached.
    Receiver* levels = runSceneWith("levels");
    registerHome(levels);
    Receiver* bath = runSceneWith("bath");
    // Registering clears the group first, which drops any entry left from the levels scene; from
    // here on only the bath layer can answer.
    registerHome(bath);
    NDKHelper::HandleMessage(kHomeMessage);
    frames(1);
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].receiver, "bath");
}

TEST_F(BridgeTest, AHandlerWhoseSceneIsGoneIsNeverCalled) {
    // A play scene registers, then the title (which registers nothing) replaces it: the
    // registration must not reach the destroyed layer.
    Receiver* play = runSceneWith("play");
    // From the next scene change on, play may point to a destroyed layer, so the test does not use
    // it again.
    registerHome(play);
    EXPECT_EQ(NDKHelper::SelectorCount(kGroup), 1u);
    runSceneWith("title");
    frames(1);  // the replaced scene is released
    // Nobody removed the group: the entry went away with its target.
    EXPECT_EQ(NDKHelper::SelectorCount(kGroup), 0u) << "the destroyed target's registration is gone";

    NDKHelper::HandleMessage(kHomeMessage);
    // Two frames, so that a call queued by mistake would have had time to run.
    frames(2);
    EXPECT_TRUE(deliveries_.empty());
    EXPECT_TRUE(logContains("no handler for \"ChangeLabelSelector\""));
}

TEST_F(BridgeTest, ASceneReplacedBeforeTheHandlerRunsDropsIt) {
    // The message is taken, then the scene changes before the next action step: the scene's
    // clean-up stops the pending call, and nothing keeps the scene alive.
    Receiver* play = runSceneWith("play");
    registerHome(play);
    // Watches the layer without retaining it. A strong reference here would keep the layer alive
    // and defeat the last check.
    engine::WeakRef<Receiver> watch(play);
    NDKHelper::HandleMessage(kHomeMessage);
    // No frame may pass between the message and this change, or the handler would run before the
    // scene is replaced.
    Director::instance().replaceScene(engine::Scene::create());
    frames(2);
    EXPECT_TRUE(deliveries_.empty());
    // An action holds its target while it is pending, so a call that was never stopped would show
    // up here as a layer that is still alive.
    EXPECT_TRUE(watch.expired()) << "the pending call released its target";
}

TEST_F(BridgeTest, ASceneCoveredByAPushedOneGetsTheMessageWhenItIsBack) {
    // The feedback form is pushed over a play scene: the scene is paused, and a home message
    // sent meanwhile runs when the form is popped.
    Receiver* play = runSceneWith("play");
    registerHome(play);
    Director::instance().pushScene(engine::Scene::create());
    // The pushed scene has to be running before the message is sent; otherwise the play scene
    // could still step the action.
    frames(1);
    NDKHelper::HandleMessage(kHomeMessage);
    frames(2);
    // The registration is still there and the call is queued, but a paused target does not step
    // its actions.
    EXPECT_TRUE(deliveries_.empty()) << "paused under the pushed scene";
    Director::instance().popScene();
    frames(2);
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].receiver, "play");
}

TEST_F(BridgeTest, RegistrationsNeedAllTheirParts) {
    Receiver* layer = runSceneWith("scene");
    // Each of these calls leaves out one part: the group, the name, a name with text in it, the
    // handler, the target. None may be stored.
    NDKHelper::AddSelector(nullptr, kHome, kHomeHandler, layer);
    NDKHelper::AddSelector(kGroup, nullptr, kHomeHandler, layer);
    NDKHelper::AddSelector(kGroup, "", kHomeHandler, layer);
    NDKHelper::AddSelector(kGroup, kHome, nullptr, layer);
    NDKHelper::AddSelector(kGroup, kHome, kHomeHandler, nullptr);
    // Removing with a null group must be harmless as well.
    NDKHelper::RemoveSelectorsInGroup(nullptr);
    EXPECT_EQ(NDKHelper::SelectorCount(), 0u);
    EXPECT_TRUE(logContains("AddSelector"));
}

TEST_F(BridgeTest, TheEngineResetForgetsEveryRegistration) {
    Receiver* layer = runSceneWith("scene");
    layer->retain();  // alive past the reset, so only the reset can drop the registration
    registerHome(layer);
    // Must come before the release: once the layer is destroyed, its registration would go for
    // that reason and the test would prove nothing about the reset.
    Director::reset();
    EXPECT_EQ(NDKHelper::SelectorCount(), 0u);
    // Balances the retain above, since the reset leaves this reference in place.
    layer->release();
}

// Parameter conversion ------------------------------------------------------------------------

struct ConversionCase {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* json;
    const char* expected;
};

class BridgeConversionTest : public BridgeTest, public ::testing::WithParamInterface<ConversionCase> {};

// Each value takes two routes, inside a whole message and straight through ConvertParams, and both
// must give the same text.
TEST_P(BridgeConversionTest, ParametersBecomeEngineValues) {
    Receiver* layer = runSceneWith("scene");
    registerHome(layer);
    // The case's JSON is pasted in unquoted as the value of the parameters, so it must be a
    // complete JSON value by itself.
    const std::string message =
        std::string(R"({"calling_method_name":"ChangeLabelSelector","calling_method_params":)") +
        GetParam().json + "}";
    NDKHelper::HandleMessage(message);
    frames(1);
    ASSERT_EQ(deliveries_.size(), 1u) << message;
    EXPECT_EQ(deliveries_[0].params, GetParam().expected);
    EXPECT_EQ(describe(NDKHelper::ConvertParams(GetParam().json)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BridgeConversionTest,
    ::testing::Values(
        ConversionCase{"object", R"({"label":"home","n":3})", "{label:home,n:3}"},
        ConversionCase{"array_of_every_kind", R"([1, 2.5, true, false, null, "x"])", "[1,2.5,true,false,null,x]"},
        ConversionCase{"nested", R"({"a":{"b":[{"c":"d"}]},"e":[]})", "{a:{b:[{c:d}]},e:[]}"},
        ConversionCase{"string", R"("plain text")", "plain text"},
        ConversionCase{"negative_number", R"(-12)", "-12"},
        ConversionCase{"unicode_escapes", R"("\u00e9\u6f22")", "\xc3\xa9\xe6\xbc\xa2"},
        ConversionCase{"empty_key_and_value", R"({"":""})", "{:}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Malformed and hostile messages --------------------------------------------------------------

struct DroppedCase {
    const char* what;
    // A std::string and not a plain pointer, because one case has a NUL byte in the middle and
    // must keep what follows it.
    std::string message;
    // Part of the expected log line. It tells which check dropped the message, so a case cannot
    // pass by being refused for another reason.
    const char* logged;
};

// Parameters made of arrays inside arrays: a depth of 2 gives [[]].
std::string nested(int depth) {
    return std::string(R"({"calling_method_name":"ChangeLabelSelector","calling_method_params":)") +
           std::string(depth, '[') + std::string(depth, ']') + "}";
}

class BridgeDroppedTest : public BridgeTest, public ::testing::WithParamInterface<DroppedCase> {};

// The good message at the end shows that the handler was reachable all along, so the silence
// before it was due to the bad message.
TEST_P(BridgeDroppedTest, IsDroppedWithoutCallingAnything) {
    Receiver* layer = runSceneWith("scene");
    registerHome(layer);
    NDKHelper::HandleMessage(GetParam().message);
    frames(2);
    EXPECT_TRUE(deliveries_.empty()) << GetParam().what;
    EXPECT_TRUE(logContains(GetParam().logged)) << GetParam().what;
    EXPECT_EQ(NDKHelper::SelectorCount(kGroup), 1u) << "the registration survives a bad message";

    NDKHelper::HandleMessage(kHomeMessage);
    frames(1);
    // Still one in total, so the bad message was not merely late.
    EXPECT_EQ(deliveries_.size(), 1u) << "a good message after it still arrives";
}

// The cases follow the checks: valid JSON, an object, a usable name, a known handler. Names are
// compared with case, so changelabelselector finds nobody. The last case only adds spaces, which
// JSON allows at the end, so its length alone can be the reason for dropping it.
INSTANTIATE_TEST_SUITE_P(
    Messages, BridgeDroppedTest,
    ::testing::Values(
        DroppedCase{"empty", "", "not JSON"},
        DroppedCase{"not JSON", "ChangeLabelSelector", "not JSON"},
        DroppedCase{"truncated", R"({"calling_method_name":"ChangeLabelSelector")", "not JSON"},
        DroppedCase{"trailing garbage", std::string(kHomeMessage) + "x", "not JSON"},
        DroppedCase{"an array", R"(["ChangeLabelSelector"])", "not a JSON object"},
        DroppedCase{"a string", R"("ChangeLabelSelector")", "not a JSON object"},
        DroppedCase{"no name", R"({"calling_method_params":{}})", "missing or not a name"},
        DroppedCase{"a number for a name", R"({"calling_method_name":5})", "missing or not a name"},
        DroppedCase{"an object for a name", R"({"calling_method_name":{"a":1}})", "missing or not a name"},
        DroppedCase{"an empty name", R"({"calling_method_name":""})", "missing or not a name"},
        DroppedCase{"the name twice",
                    R"({"calling_method_name":"Other","calling_method_name":"ChangeLabelSelector"})",
                    "not JSON"},
        DroppedCase{"a NUL escape in the name", R"({"calling_method_name":"ChangeLabelSelector\u0000x"})",
                    "not JSON"},
        DroppedCase{"a raw NUL byte", std::string("{\"calling_method_name\":\"ChangeLabelSelector") + '\0' + "\"}",
                    "not JSON"},
        DroppedCase{"invalid UTF-8", "{\"calling_method_name\":\"Change\xff\xfeLabelSelector\"}", "not JSON"},
        DroppedCase{"a lone surrogate", R"({"calling_method_name":"ChangeLabelSelector\ud800"})", "not JSON"},
        DroppedCase{"another name", R"({"calling_method_name":"changelabelselector"})", "no handler for"},
        DroppedCase{"nesting beyond the parser's depth", nested(100000), "not JSON"},
        DroppedCase{"too long", std::string(kHomeMessage) + std::string(NDKHelper::kMaxMessageBytes, ' '),
                    "bytes dropped"}),
    [](const ::testing::TestParamInfo<DroppedCase>& info) {
        std::string name;
        // Turns free text into a legal test name: "a raw NUL byte" becomes a_raw_NUL_byte. Two
        // texts that differ only in punctuation would collide. The cast is needed because isalnum
        // is undefined for negative char values.
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(BridgeTest, DeepButAcceptedNestingIsConverted) {
    // Right at the parser's depth limit the message is valid and its parameters convert.
    Receiver* layer = runSceneWith("scene");
    registerHome(layer);
    NDKHelper::HandleMessage(nested(2000));
    frames(1);
    ASSERT_EQ(deliveries_.size(), 1u);
    // Each level holds only the next one, so the text has no commas and a lost or added level
    // changes its length.
    EXPECT_EQ(deliveries_[0].params, std::string(2000, '[') + std::string(2000, ']'));
}

}  // namespace
