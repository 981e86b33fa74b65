// The desktop mouse as one finger, or two mirrored around a pivot while Ctrl is held.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/input/MouseTouches.h"

namespace {

using engine::MouseTouches;
using engine::Size;
using engine::TouchPhase;
using engine::Vec2;

// The expected strings below write these ids as plain digits, 1 for the pointer's finger and 2 for
// its mirror image, so changing either constant breaks them.
constexpr int kMouse = MouseTouches::kMouseFinger;
constexpr int kMirror = MouseTouches::kMirrorFinger;

/// "Began 1@(10,20) 2@(30,40)" per event, events joined by " | ".
std::string describe(const MouseTouches::Events& events) {
    // Indexed by the numeric value of the phase, so the names must stay in the order of the
    // TouchPhase enumerators.
    static const char* const kPhases[] = {"Began", "Moved", "Ended", "Cancelled"};
    std::string out;
    for (const auto& event : events) {
        // The separator goes in only between events, so an empty list gives "", which the tests
        // use to say that nothing was sent.
        if (!out.empty()) out += " | ";
        out += kPhases[static_cast<int>(event.phase)];
        for (const auto& [id, p] : event.fingers)
            out += " " + std::to_string(id) + "@(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
    }
    return out;
}

MouseTouches inFrame(Size frame) {
    MouseTouches mouse;
    // The frame size comes first because its centre serves as the pivot until the pointer has been
    // seen.
    mouse.newFrame(frame);
    return mouse;
}

TEST(MouseTouches, WithoutCtrlTheButtonIsOneFingerAndHoveringSendsNothing) {
    MouseTouches mouse = inFrame({320, 480});
    EXPECT_EQ(describe(mouse.move({5, 5})), "");
    EXPECT_EQ(describe(mouse.press({10, 20}, false)), "Began 1@(10,20)");
    EXPECT_EQ(describe(mouse.press({11, 21}, false)), "") << "a second press while down is not a new finger";
    EXPECT_EQ(describe(mouse.move({15, 25})), "Moved 1@(15,25)");
    EXPECT_EQ(describe(mouse.release({16, 26})), "Ended 1@(16,26)");
    EXPECT_EQ(describe(mouse.release({16, 26})), "") << "a release with the button up ends nothing";
    EXPECT_EQ(describe(mouse.move({30, 30})), "");
    EXPECT_FALSE(mouse.buttonDown());
}

TEST(MouseTouches, CtrlBeforeThePressMirrorsAroundWhereThePointerWas) {
    MouseTouches mouse = inFrame({320, 480});
    // Hovering sends nothing but is remembered, and it becomes the pivot when Ctrl goes down.
    mouse.move({100, 100});
    EXPECT_EQ(describe(mouse.setCtrl(true)), "") << "no finger is down yet";
    EXPECT_EQ(mouse.pivot(), Vec2(100, 100));
    // The mirror is twice the pivot minus the pointer: 2 * 100 - 120 = 80 and 2 * 100 - 90 = 110.
    EXPECT_EQ(describe(mouse.press({120, 90}, true)), "Began 1@(120,90) 2@(80,110)");
    EXPECT_EQ(describe(mouse.move({140, 100})), "Moved 1@(140,100) 2@(60,100)");
    EXPECT_EQ(describe(mouse.release({140, 100})), "Ended 1@(140,100) 2@(60,100)");
}

TEST(MouseTouches, CtrlDuringADragPutsTheSecondFingerDownAroundThePressAndLiftsIt) {
    MouseTouches mouse = inFrame({320, 480});
    mouse.move({10, 10});
    mouse.press({50, 50}, false);
    // Moves the pointer away from the press, so the two possible pivots differ. Around the press
    // the mirror is at 2 * 50 - 70 = 30 and 2 * 50 - 60 = 40.
    mouse.move({70, 60});
    // Around the press, not the pointer's place now: the second finger must not land on the first.
    EXPECT_EQ(describe(mouse.setCtrl(true)), "Began 2@(30,40)");
    EXPECT_EQ(mouse.pivot(), Vec2(50, 50));
    EXPECT_EQ(describe(mouse.setCtrl(true)), "") << "Ctrl repeating changes nothing";
    EXPECT_EQ(describe(mouse.move({80, 50})), "Moved 1@(80,50) 2@(20,50)");
    // Only the mirror is lifted, at its last place, and the drag goes on with one finger.
    EXPECT_EQ(describe(mouse.setCtrl(false)), "Ended 2@(20,50)");
    EXPECT_EQ(describe(mouse.move({90, 50})), "Moved 1@(90,50)");
    EXPECT_EQ(describe(mouse.release({90, 50})), "Ended 1@(90,50)");
}

TEST(MouseTouches, CtrlHeldBeforeItCouldBeSeenMirrorsAroundTheLastHover) {
    // The keyboard says Ctrl is down at the press, but no Ctrl event came (the window had no focus).
    MouseTouches mouse = inFrame({320, 480});
    // This hover is the pivot for the press below: 2 * 200 - 210 = 190, with y unchanged at 300.
    mouse.move({200, 300});
    EXPECT_EQ(describe(mouse.press({210, 300}, true)), "Began 1@(210,300) 2@(190,300)");
    // The flag given to press affects that press alone; ctrlHeld reports what setCtrl was told.
    EXPECT_FALSE(mouse.ctrlHeld());
    // The mirror finger must be ended too, although no Ctrl event ever announced it.
    EXPECT_EQ(describe(mouse.release({210, 300})), "Ended 1@(210,300) 2@(190,300)");
}

TEST(MouseTouches, BeforeThePointerIsSeenThePivotIsTheFrameCentre) {
    MouseTouches mouse = inFrame({640, 960});
    EXPECT_EQ(mouse.pivot(), Vec2(320, 480));
    // The press does not move the pivot off the centre: 2 * 320 - 300 = 340.
    EXPECT_EQ(describe(mouse.press({300, 480}, true)), "Began 1@(300,480) 2@(340,480)");
    // A new frame size (the window resized) brings the pivot back to the new centre.
    mouse.liftAll();
    mouse.newFrame({100, 200});
    // The pointer's place in the old frame is forgotten, so the pivot is half of 100 by 200.
    EXPECT_EQ(mouse.pivot(), Vec2(50, 100));
}

TEST(MouseTouches, LiftingAllGivesTheFingersDownAndForgetsThem) {
    MouseTouches mouse = inFrame({320, 480});
    EXPECT_TRUE(mouse.liftAll().empty());
    mouse.setCtrl(true);
    mouse.press({100, 100}, true);
    // The fingers come back with their ids, the pointer's own first, so the caller can cancel
    // them.
    const MouseTouches::Fingers down = mouse.liftAll();
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].first, kMouse);
    EXPECT_EQ(down[1].first, kMirror);
    EXPECT_EQ(describe(mouse.release({100, 100})), "") << "a lifted finger is not ended again";
    // The button counts as up after the lift, so this move is hovering again.
    EXPECT_EQ(describe(mouse.move({110, 100})), "");
    EXPECT_TRUE(mouse.ctrlHeld()) << "Ctrl is the keyboard's, not a finger";
    // Unlike liftAll, clear forgets the Ctrl state as well.
    mouse.clear();
    EXPECT_FALSE(mouse.ctrlHeld());
}

}  // namespace
