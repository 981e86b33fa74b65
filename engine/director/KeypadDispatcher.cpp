#include "engine/director/KeypadDispatcher.h"

#include "engine/director/Director.h"

namespace engine {

void KeypadDispatcher::dispatchBackClicked() {
    // During a transition only the incoming scene hears the key: the outgoing one is leaving.
    const Director& director = Director::instance();
    callEachWhere([&director](const Ref* owner) { return !director.isInLeavingScene(owner); },
                  [](KeypadDelegate* d) { d->keyBackClicked(); });
}

}  // namespace engine
