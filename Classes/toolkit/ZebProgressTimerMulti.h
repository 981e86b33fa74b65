#pragma once
// A progress timer whose picture follows its percentage (each picture covers a range), and a
// ready-made vertical bar.

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

/// One picture of a multi-state timer and the percentages it covers, both ends included.
struct ProgressStates {
    engine::RefPtr<engine::Sprite> sprite;
    float minimum = 0;
    float maximum = 0;
};

/// An engine progress timer that shows, for each percentage, the picture of the state whose
/// range holds it (the last added when ranges overlap; the current one when none does).
class ZebProgressTimerMulti : public engine::ProgressTimer {
public:
    /// A timer with no state yet; the first addState gives it its picture.
    static ZebProgressTimerMulti* create();

    const char* kind() const override { return "ZebProgressTimerMulti"; }

    /// A state showing the file at that opacity (its low 8 bits) over minimum..maximum; the
    /// first one added becomes current. A file that does not load adds nothing (logged).
    void addState(float minimum, float maximum, const std::string& file, int opacity);
    void addState(float minimum, float maximum, const std::string& file) { addState(minimum, maximum, file, 255); }
    /// Switches to the matching state when p leaves the current range, then sets the percentage.
    void setPercentage(float percentage) override;

    int currentState() const { return currentState_; }
    float currentMinimum() const { return currentMinimum_; }
    float currentMaximum() const { return currentMaximum_; }
    const std::map<int, ProgressStates>& states() const { return states_; }

private:
    std::map<int, ProgressStates> states_;
    int currentState_ = -1;
    float currentMinimum_ = -1;
    float currentMaximum_ = -1;
};

/// Ready-made progress bars.
class ZebProgressBar {
public:
    /// A vertical bar of the picture filling upwards: one state (minimum..maximum), a bar turned
    /// by 90 degrees with change rate (1, 0) and midpoint (1, 1), at the window point, at the
    /// base scale. The caller owns it (it is not autoreleased); null when the file does not load.
    static engine::RefPtr<ZebProgressTimerMulti> addProgressBar(const std::string& file, float minimum,
                                                                float maximum, float percentage,
                                                                engine::Vec2 position);
};
