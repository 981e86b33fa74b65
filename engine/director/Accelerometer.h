#pragma once
// Delivers accelerometer readings to registered handlers.

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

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

/// Calls handlers in registration order; owners are retained while registered.
class Accelerometer {
public:
    Accelerometer() = default;
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    void addDelegate(AccelerometerDelegate* delegate, Ref* owner);
    void removeDelegate(AccelerometerDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const AccelerometerDelegate* delegate) const;
    size_t delegateCount() const;

    void dispatch(const Acceleration& acceleration);

private:
    struct Entry {
        AccelerometerDelegate* delegate;
        Ref* owner;
        bool removed;
    };
    void compact();
    std::vector<Entry> entries_;
    int dispatching_ = 0;
};

}  // namespace engine
