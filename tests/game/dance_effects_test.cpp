// The dance floor's own motion: the woofers' beats and the floor's throb, the spotlights' sweeps
// and blinking, the glows' and the notes' random flights, and ten minutes of it staying bounded.

#include <cmath>
#include <map>

#include "dance_fixture.h"

namespace {

using dancetest::DanceTest;
using dancetest::toDesign;

constexpr double kFrame = 1.0 / 60;

/// Game time since the dance scene opened.
class DanceEffectsTest : public DanceTest {
protected:
    Splashkin_DancingPhase* start() {
        Splashkin_DancingPhase* dance = openDance();
        opened_ = driver.elapsedSeconds();
        return dance;
    }
    double now() const { return driver.elapsedSeconds() - opened_; }

private:
    double opened_ = 0;
};

/// The times a beat begins: the scale leaves the base scale after staying near it for a while
/// (the pumps inside one beat follow each other closer than that).
std::vector<double> beatStarts(const std::vector<std::pair<double, float>>& scales, float base) {
    std::vector<double> starts;
    double lastRise = -10;
    for (size_t i = 1; i < scales.size(); ++i) {
        const bool rises = scales[i - 1].second <= base * 1.001f && scales[i].second > base * 1.001f;
        if (!rises) continue;
        if (scales[i].first - lastRise > 0.5) starts.push_back(scales[i - 1].first);
        lastRise = scales[i].first;
    }
    return starts;
}

TEST_F(DanceEffectsTest, TheLeftWoofersBeatAtOnceTheRightOnesHalfASecondLaterBothEvery1_2Seconds) {
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    const float m = Layout::baseScale();
    std::map<engine::Node*, std::vector<std::pair<double, float>>> scales;
    engine::Node* const nodes[] = {dance->leftWooferBottom, dance->leftWooferTop, dance->rightWooferBottom,
                                   dance->rightWooferTop, dance->pulsingBackground};
    const float floorX = dance->playAreaBackground->scaleX(), floorY = dance->playAreaBackground->scaleY();
    std::map<engine::Node*, float> peak;
    for (int f = 0; f < 6 * 60; ++f) {
        for (engine::Node* n : nodes) {
            scales[n].push_back({now(), n->scaleX()});
            peak[n] = std::max(peak[n], n->scaleX());
        }
        if (now() > 0.15) {
            EXPECT_FLOAT_EQ(dance->pulsingBackground->scaleX(), dance->pulsingBackground->scaleY());
        }
        EXPECT_FLOAT_EQ(dance->playAreaBackground->scaleX(), floorX);
        EXPECT_FLOAT_EQ(dance->playAreaBackground->scaleY(), floorY);
        driver.frame();
    }
    struct Case {
        const char* name;
        engine::Node* node;
        double first;
        float peak;
    };
    const Case kCases[] = {
        {"left bottom", dance->leftWooferBottom, 0, 1.15f},
        {"left top", dance->leftWooferTop, 0, 1.02f},
        {"the floor", dance->pulsingBackground, 0, 1.025f},
        {"right bottom", dance->rightWooferBottom, 0.5, 1.15f},
        {"right top", dance->rightWooferTop, 0.5, 1.02f},
    };
    // A beat restarts itself from its last action's call-back; the engine steps actions added
    // there from the next frame on and counts their time from the one after, so a beat runs up to
    // three frames over its 1.2 s, both speakers alike.
    const double late = 3.5 * kFrame;
    std::map<engine::Node*, std::vector<double>> starts;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The floor starts from its stretched scale, so only its later beats start from the base.
        starts[c.node] = beatStarts(scales[c.node], m);
        const std::vector<double>& s = starts[c.node];
        ASSERT_GE(s.size(), 4u) << "beats seen";
        if (c.node != dance->pulsingBackground) {
            EXPECT_NEAR(s[0], c.first, late);
        }
        for (size_t i = 1; i < s.size(); ++i) {
            EXPECT_GE(s[i] - s[i - 1], 1.2 - kFrame / 2) << "beat " << i;
            EXPECT_LE(s[i] - s[i - 1], 1.2 + late) << "beat " << i;
        }
        EXPECT_NEAR(peak[c.node], c.peak * m, 0.002f * m);
    }
    // Each speaker's parts beat together, the right ones half a second after the left ones.
    const std::vector<double>& left = starts[dance->leftWooferBottom];
    const std::vector<double>& right = starts[dance->rightWooferBottom];
    const auto together = [&](const std::vector<double>& part, const std::vector<double>& bottom) {
        ASSERT_LE(part.size(), bottom.size());
        // Compared from the last beat back: the floor's first rise starts from its stretched scale.
        for (size_t i = 1; i <= part.size(); ++i)
            EXPECT_NEAR(part[part.size() - i], bottom[bottom.size() - i], late) << "beat " << bottom.size() - i;
    };
    together(starts[dance->leftWooferTop], left);
    together(starts[dance->pulsingBackground], left);
    together(starts[dance->rightWooferTop], right);
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i)
        EXPECT_NEAR(right[i] - left[i], 0.5, late) << "beat " << i;
}

TEST_F(DanceEffectsTest, TheWoofersShakeTheirOwnWayAndComeBackToTheirCabinets) {
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    struct Case {
        const char* name;
        engine::Node* node;
        engine::Node* home;
        engine::Vec2 step;  // design units
    };
    const Case kCases[] = {
        {"left bottom", dance->leftWooferBottom, dance->leftSpeaker, {2, -2}},
        {"left top", dance->leftWooferTop, dance->leftSpeaker, {0, -2}},
        {"right bottom", dance->rightWooferBottom, dance->rightSpeaker, {2, 2}},
        {"right top", dance->rightWooferTop, dance->rightSpeaker, {0, -2}},
        {"the floor", dance->pulsingBackground, dance->playAreaBackground, {2, -2}},
    };
    std::map<engine::Node*, engine::Vec2> firstMove, widest;
    for (int f = 0; f < 3 * 60; ++f) {
        driver.frame();
        for (const Case& c : kCases) {
            const engine::Vec2 off = toDesign(c.node->position() - c.home->position());
            if (!firstMove.count(c.node) && off.length() > 1e-3f) firstMove[c.node] = off;
            widest[c.node] = {std::max(widest[c.node].x, std::abs(off.x)), std::max(widest[c.node].y, std::abs(off.y))};
        }
    }
    driver.advance(600);  // five hundred beats later
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(firstMove.count(c.node));
        const engine::Vec2 first = firstMove[c.node];
        EXPECT_EQ(first.x > 0, c.step.x > 0);
        EXPECT_EQ(first.x < 0, c.step.x < 0);
        EXPECT_EQ(first.y > 0, c.step.y > 0);
        EXPECT_EQ(first.y < 0, c.step.y < 0);
        EXPECT_NEAR(widest[c.node].x, std::abs(c.step.x), 0.01f);
        EXPECT_NEAR(widest[c.node].y, std::abs(c.step.y), 0.01f);
    }
    // Each beat brings every part back onto its cabinet, exactly, even after ten minutes.
    std::map<engine::Node*, float> closest, farthest;
    for (int f = 0; f < 150; ++f) {
        driver.frame();
        for (const Case& c : kCases) {
            const float off = toDesign(c.node->position() - c.home->position()).length();
            closest[c.node] = f == 0 ? off : std::min(closest[c.node], off);
            farthest[c.node] = std::max(farthest[c.node], off);
        }
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " after ten minutes");
        EXPECT_LT(closest[c.node], 0.01f);
        EXPECT_NEAR(farthest[c.node], c.step.length(), 0.01f);
    }
}

TEST_F(DanceEffectsTest, TheSpotlightsSweepToTheFarSideAndBackUprightEveryFiveSeconds) {
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    struct Case {
        const char* name;
        engine::Sprite* light;
        engine::Vec2 home, far;
        float farAngle;
    };
    const Case kCases[] = {
        {"left", dance->leftSpotlight, {25, 1045}, {768, 1045}, 80},
        {"right", dance->rightSpotlight, {760, 1030}, {0, 1030}, -60},
    };
    // Closest approach to each turning point over the frames around it, for six rounds.
    for (int half = 1; half <= 12; ++half) {
        driver.advance(2.5 * half - now() - 2 * kFrame);
        std::map<const Case*, std::pair<float, float>> best;  // distance, angle difference
        for (int f = 0; f < 4; ++f) {
            for (const Case& c : kCases) {
                const engine::Vec2 target = half % 2 ? c.far : c.home;
                const float angle = half % 2 ? c.farAngle : 0;
                const float d = toDesign(c.light->position() - designPoint(target.x, target.y) +
                                         designPoint(0, 0))
                                    .length();
                auto it = best.find(&c);
                if (it == best.end() || d < it->second.first) best[&c] = {d, std::abs(c.light->rotation() - angle)};
            }
            driver.frame();
        }
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(2.5 * half) + " s");
            EXPECT_LT(best[&c].first, 0.1f);
            EXPECT_LT(best[&c].second, 0.1f);
        }
    }
}

TEST_F(DanceEffectsTest, ASpotlightBlinksForTwoSecondsOfEachPeriodWithItsSweepAndOneBlinkAtMost) {
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    struct Case {
        const char* name;
        engine::Sprite* light;
        double period;
        const char* still;
        const char* lit;
    };
    const Case kCases[] = {
        {"left", dance->leftSpotlight, 4, "Light_1.png", "Light_12.png"},
        {"right", dance->rightSpotlight, 5, "Light_2.png", "Light_22.png"},
    };
    std::map<const Case*, std::map<std::string, int>> seenBlinking, seenResting;
    std::map<const Case*, unsigned> mostActions;
    for (int f = 0; f < 41 * 60; ++f) {
        driver.frame();
        for (const Case& c : kCases) {
            const double t = now();
            const double inPeriod = std::fmod(t, c.period);
            const std::string shown = picture(c.light);
            mostActions[&c] = std::max(mostActions[&c], c.light->numberOfRunningActions());
            if (t < c.period - 0.15) EXPECT_EQ(shown, c.still) << "no blink before the first period, t " << t;
            else if (inPeriod > 0.15 && inPeriod < 1.85) ++seenBlinking[&c][shown];
            else if (inPeriod > 2.25 && inPeriod < c.period - 0.15) ++seenResting[&c][shown];
        }
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Blinking: the two pictures by turns, about as often each.
        ASSERT_EQ(seenBlinking[&c].size(), 2u);
        EXPECT_NEAR(seenBlinking[&c][c.still], seenBlinking[&c][c.lit], 0.2 * seenBlinking[&c][c.lit]);
        // Resting: only the still picture.
        EXPECT_EQ(seenResting[&c].size(), 1u);
        EXPECT_GT(seenResting[&c][c.still], 0);
        EXPECT_LE(mostActions[&c], 2u) << "the sweep and one blink";
    }
}

TEST_F(DanceEffectsTest, TheGlowsWanderToRandomPointsWithinTheirBoundsAndTheSeedDecidesWhere) {
    launch();
    const float low = -200 * Layout::scaleX();
    const float highX = 900 * Layout::scaleY(), highY = 1200 * Layout::scaleY();
    const engine::Size win = Layout::winSize();
    engine::seedRandom(2024);
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    std::vector<engine::Vec2> atSix;
    for (int f = 1; f <= 60 * 60; ++f) {
        driver.frame();
        for (engine::Sprite* glow : dance->glowLights) {
            const engine::Vec2 p = glow->position();
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        if (f == 6 * 60 + 30)
            for (engine::Sprite* glow : dance->glowLights) atSix.push_back(glow->position());
    }
    // A straight move between two points of the box stays inside it; a frame's slack allowed.
    EXPECT_GE(minX, low - 0.5f);
    EXPECT_LE(maxX, highX + 0.5f);
    EXPECT_GE(minY, low - 0.5f);
    EXPECT_LE(maxY, highY + 0.5f);
    // The box reaches past the window: off the left and bottom edges, and above the top.
    EXPECT_LT(minX, 0);
    EXPECT_LT(minY, 0);
    EXPECT_GT(maxX, win.width);
    EXPECT_GT(maxY, win.height);

    // The same seed, the same wandering; another seed, another one.
    for (uint32_t seed : {2024u, 2025u}) {
        SCOPED_TRACE(seed);
        driver.stop();
        restoreInitialGameState();
        launch();
        engine::seedRandom(seed);
        dance = start();
        ASSERT_NE(dance, nullptr);
        driver.advance(6.5);
        int same = 0;
        for (size_t i = 0; i < atSix.size(); ++i)
            if (dance->glowLights[i]->position().distance(atSix[i]) < 0.01f) ++same;
        EXPECT_EQ(same, seed == 2024u ? 13 : 0);
    }
}

TEST_F(DanceEffectsTest, TheNotesLeaveTheRadioOneASecondAndFlyOffLeftAtRandomHeightsAndTurns) {
    launch();
    engine::seedRandom(99);
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    const engine::Vec2 home = designPoint(190, 220);
    struct Flight {
        int note;
        double left;  // when it began to grow
        engine::Vec2 end;  // design point where it vanished
        float turn;
    };
    std::vector<Flight> flights;
    std::vector<engine::Vec2> last;
    std::vector<float> lastScale(5, 0), turnedTo(5, 0);
    for (engine::Sprite* note : dance->musicNotes) last.push_back(note->position());
    std::vector<double> grewAt(5, -1);
    for (int f = 0; f < 60 * 60; ++f) {
        driver.frame();
        for (int k = 0; k < 5; ++k) {
            engine::Sprite* note = dance->musicNotes[k];
            if (lastScale[k] == 0 && note->scaleX() > 0) grewAt[k] = now() - kFrame;
            // Back at the radio: the flight before ended where the note was a frame ago.
            if (note->position().distance(home) < 1e-3f && last[k].distance(home) > 1) {
                flights.push_back({k, grewAt[k], toDesign(last[k]), note->rotation() - turnedTo[k]});
                turnedTo[k] = note->rotation();
                EXPECT_EQ(note->scaleX(), 0);
            }
            last[k] = note->position();
            lastScale[k] = note->scaleX();
        }
    }
    ASSERT_GE(flights.size(), 55u);
    float lowest = 2000, highest = 0, leftmostTurn = 0, rightmostTurn = 0;
    for (const Flight& fl : flights) {
        SCOPED_TRACE("note " + std::to_string(fl.note + 1) + " leaving at " + std::to_string(fl.left));
        EXPECT_NEAR(fl.end.x, -100, 0.01f);
        EXPECT_GE(fl.end.y, 600 - 0.01f);
        EXPECT_LE(fl.end.y, 1200 + 0.01f);
        EXPECT_NEAR(fl.end.y, std::round(fl.end.y), 0.01f) << "a whole number of design units";
        EXPECT_LE(std::abs(fl.turn), 120.01f);
        lowest = std::min(lowest, fl.end.y), highest = std::max(highest, fl.end.y);
        leftmostTurn = std::min(leftmostTurn, fl.turn), rightmostTurn = std::max(rightmostTurn, fl.turn);
    }
    // Note k leaves k - 1 seconds after note 1 of its round; a round begins 5 s (and, as the
    // round restarts from a call-back, a frame or two) after the one before.
    std::vector<double> rounds;
    for (const Flight& fl : flights)
        if (fl.note == 0) rounds.push_back(fl.left);
    for (size_t r = 1; r < rounds.size(); ++r) {
        EXPECT_GE(rounds[r] - rounds[r - 1], 5 - kFrame / 2);
        EXPECT_LE(rounds[r] - rounds[r - 1], 5 + 2.5 * kFrame);
    }
    for (const Flight& fl : flights) {
        const double sinceRound = fl.left - *std::prev(std::upper_bound(rounds.begin(), rounds.end(), fl.left + kFrame));
        EXPECT_NEAR(sinceRound, fl.note, 1.5 * kFrame) << "note " << fl.note + 1 << " leaving at " << fl.left;
    }
    // The draws spread over their ranges.
    EXPECT_LT(lowest, 750);
    EXPECT_GT(highest, 1050);
    EXPECT_LT(leftmostTurn, -60);
    EXPECT_GT(rightmostTurn, 60);
}

TEST_F(DanceEffectsTest, TenMinutesOnTheFloorKeepTheNodesAndTheirActionsBounded) {
    Splashkin_DancingPhase* dance = start();
    ASSERT_NE(dance, nullptr);
    engine::Scene* scene = driver.runningScene();
    const int nodes = nodeCount(scene);
    // The effects' periods (1.2, 4, 5 and 6 s) meet every minute: compare like with like.
    unsigned most = 0, mostOnLights = 0, mostOnLayer = 0;
    long liveInMinuteOne = 0, liveInMinuteTen = 0;
    for (int second = 1; second <= 600; ++second) {
        driver.advance(1);
        EXPECT_EQ(nodeCount(scene), nodes) << "at " << second << " s";
        most = std::max(most, mostActionsOnANode(scene));
        mostOnLights = std::max({mostOnLights, dance->leftSpotlight->numberOfRunningActions(),
                                 dance->rightSpotlight->numberOfRunningActions()});
        mostOnLayer = std::max(mostOnLayer, dance->numberOfRunningActions());
        if (second > 10 && second <= 60) liveInMinuteOne = std::max(liveInMinuteOne, engine::Ref::liveObjects());
        if (second > 540) liveInMinuteTen = std::max(liveInMinuteTen, engine::Ref::liveObjects());
    }
    EXPECT_LE(most, 4u);
    EXPECT_LE(mostOnLights, 2u) << "a sweep and one blink";
    EXPECT_LE(mostOnLayer, 3u) << "the glows' and the notes' next rounds";
    // Every restart makes new actions; the old ones are gone by then.
    EXPECT_LE(liveInMinuteTen, liveInMinuteOne + 20) << "objects alive at most in minute one: " << liveInMinuteOne;
    EXPECT_EQ(screen<Splashkin_DancingPhase>(), dance);
}

}  // namespace
