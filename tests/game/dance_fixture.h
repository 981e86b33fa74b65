#pragma once
// Shared helpers of the dance floor's tests: the scene opened over the launched game, taps on
// its radio and a walk over its node tree.

#include <functional>
#include <string>
#include <vector>

#include "GameTest.h"
#include "Splashkin_DancingPhase.h"
#include "engine/services/SoundEngine.h"

namespace dancetest {

class DanceTest : public gametest::GameTest {
protected:
    /// The dance scene, opened as the phase selection opens it (the game launched first when
    /// it is not running yet); effects and Java calls so far are forgotten.
    Splashkin_DancingPhase* openDance() {
        if (!driver.isStarted()) launch();
        Splashkin_DancingPhase* dance = open<Splashkin_DancingPhase>();
        EXPECT_NE(dance, nullptr);
        startedEffects();
        javaCalls();
        return dance;
    }

    void tapRadio(Splashkin_DancingPhase* dance) { tapNode(dance->radio); }

    const engine::MusicState& music() const { return driver.sound().music(); }

    /// The picture a sprite shows now.
    static std::string picture(const engine::Node* node) { return node ? node->pictureName() : std::string(); }

    /// Calls `visit` on the node and every node under it.
    static void walk(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
        visit(node);
        for (engine::Node* child : node->children()) walk(child, visit);
    }
    static int nodeCount(engine::Node* root) {
        int n = 0;
        walk(root, [&](engine::Node*) { ++n; });
        return n;
    }
    /// The most actions running on any one node under root.
    static unsigned mostActionsOnANode(engine::Node* root) {
        unsigned most = 0;
        walk(root, [&](engine::Node* n) { most = std::max(most, n->numberOfRunningActions()); });
        return most;
    }
};

/// Design units of a window point.
inline engine::Vec2 toDesign(engine::Vec2 p) { return {p.x / Layout::scaleX(), p.y / Layout::scaleY()}; }

}  // namespace dancetest
