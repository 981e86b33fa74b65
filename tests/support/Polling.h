#pragma once
// Waiting in tests on what runs in real time elsewhere (an audio driver's thread, a server).

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

/// Polls until the condition holds or the time is up; the condition's last answer.
inline bool within(double seconds, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace testsupport
