// Messages of the Java side's bridge: any bytes handed to the native side, as the activity would
// pass them, delivered to live handlers that walk every converted value.

#include <string>

#include "FuzzSupport.h"
#include "NDKHelper.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"

namespace {

/// Counts the values of a converted message, reading each one as a handler would.
size_t walk(const engine::Ref* value, int depth = 0) {
    if (!value || depth > 512) return 0;
    size_t n = 1;
    if (auto* s = dynamic_cast<const engine::String*>(value)) {
        n += s->text().size() + size_t(s->intValue() != 0) + size_t(s->floatValue() != 0);
    } else if (auto* a = dynamic_cast<const engine::Array*>(value)) {
        for (size_t i = 0; i < a->count(); ++i) n += walk(a->objectAtIndex(i), depth + 1);
    } else if (auto* d = dynamic_cast<const engine::Dictionary*>(value)) {
        for (const auto& [key, item] : d->items()) n += key.size() + walk(item, depth + 1);
    }
    return n;
}

class Receiver : public engine::Layer {
public:
    void handle(engine::Node*, void* data) { seen += walk(static_cast<engine::Ref*>(data)); }
    size_t seen = 0;
};

Receiver* receiver() {
    static Receiver* layer = [] {
        engine::Scene* scene = engine::Scene::create();
        auto* r = engine::createAutoreleased<Receiver>();
        scene->addChild(r);
        engine::Director::instance().runWithScene(scene);
        engine::Director::instance().mainLoop(1.0f / 60);
        for (const char* name : {"ChangeLabelSelector", "a", "", "calling_method_name", "Ping"}) {
            NDKHelper::AddSelector("FuzzSelectors", name, engine::nodeDataSelector(&Receiver::handle), r);
        }
        return r;
    }();
    return layer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    receiver();
    fuzzsupport::Drain drain;
    const std::string message = fuzzsupport::text(data, size);
    NDKHelper::HandleMessage(message);
    engine::Director::instance().mainLoop(1.0f / 60);
    walk(NDKHelper::ConvertParams(message));
    return 0;
}
