#include "engine/base/EngineReset.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& hooks() {
    static auto* list = new std::vector<std::function<void()>>();  // outlives static destruction
    return *list;
}
}  // namespace

void onEngineReset(std::function<void()> hook) { hooks().push_back(std::move(hook)); }

void runEngineResetHooks() {
    // A hook may create another service that registers its own hook; index, don't iterate.
    for (size_t i = 0; i < hooks().size(); ++i) hooks()[i]();
}

}  // namespace engine
