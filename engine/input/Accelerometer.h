#pragma once
// Delivers accelerometer readings to registered handlers.

#include "engine/input/DelegateList.h"

namespace engine {

/// One reading, in g, with the time it was taken (seconds).
struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

/// Receives accelerometer readings.
class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void didAccelerate(const Acceleration& /*acceleration*/) {}
};

/// Calls handlers in registration order; owners are retained while registered. While a
/// transition runs, handlers owned by nodes of the outgoing scene are passed over (the
/// audience the director sets).
class Accelerometer : public DelegateList<AccelerometerDelegate> {
public:
    void dispatch(const Acceleration& acceleration);
};

}  // namespace engine
