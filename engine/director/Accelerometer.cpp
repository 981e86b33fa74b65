#include "engine/director/Accelerometer.h"

#include "engine/director/Director.h"

namespace engine {

void Accelerometer::dispatch(const Acceleration& acceleration) {
    // During a transition only the incoming scene feels it: the outgoing one is leaving.
    const Director& director = Director::instance();
    callEachWhere([&director](const Ref* owner) { return !director.isInLeavingScene(owner); },
                  [&acceleration](AccelerometerDelegate* d) { d->didAccelerate(acceleration); });
}

}  // namespace engine
