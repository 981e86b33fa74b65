/*
 * Hands a reading to the registered handlers that the audience filter admits.
 */
#include "engine/input/Accelerometer.h"

namespace engine {

void Accelerometer::dispatch(const Acceleration& acceleration) {
    callEach([&acceleration](AccelerometerDelegate* d) { d->didAccelerate(acceleration); });
}

}  // namespace engine
