// The dance floor's radio: each tap steps the dance and the track together; the spoken line once
// a visit; a later visit resumes where the last one stopped; the dances' frames; and the exits
// bringing the title music back.

#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "ZebButtonImage.h"
#include "dance_fixture.h"
#include "engine/director/Transition.h"

namespace {

using dancetest::DanceTest;

TEST_F(DanceTest, EachRadioTapStepsTheDanceAndTheTrackInTheirCrossedOrder) {
    struct Step {
        int dance;
        const char* track;
    };
    // From dance 1 and track 1; three dances and five tracks, so the pairs come round after 15.
    const Step kAfterTap[] = {{2, "music 2.ogg"}, {3, "music 4.ogg"}, {1, "music 3.ogg"}, {2, "music 5.ogg"},
                              {3, "music 1.ogg"}, {1, "music 2.ogg"}, {2, "music 4.ogg"}};
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);
    int tap = 0;
    for (const Step& expected : kAfterTap) {
        SCOPED_TRACE("tap " + std::to_string(++tap));
        tapRadio(dance);
        EXPECT_EQ(Step_No, expected.dance);
        EXPECT_EQ(Music_No, (tap % 5) + 1);
        EXPECT_EQ(music().file, expected.track);
        EXPECT_TRUE(music().loop);
        EXPECT_TRUE(music().playing);
        EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 1);
        EXPECT_EQ(dance->dancer->numberOfRunningActions(), 1u);
        EXPECT_EQ(picture(dance->dancer).rfind(engine::format("Char1_Step%d_Move_", expected.dance), 0), 0u)
            << picture(dance->dancer);
    }
}

TEST_F(DanceTest, OnlyTheRadiosBoxTakesTapsAndTwoFingersAtOnceCountOnce) {
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);
    const engine::Rect box = dance->radio->boundingBox();
    struct Case {
        const char* name;
        engine::Vec2 at;
        int changes;
    };
    const Case kCases[] = {
        {"just left of the box", {box.minX() - 1, box.midY()}, 0},
        {"just above the box", {box.midX(), box.maxY() + 1}, 0},
        {"the bottom-left corner inside", {box.minX() + 0.5f, box.minY() + 0.5f}, 1},
        {"the top-right corner inside", {box.maxX() - 0.5f, box.maxY() - 0.5f}, 1},
        {"the dancer", centreOf(dance->dancer), 0},
        {"a speaker", centreOf(dance->leftSpeaker), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const int step = Step_No, track = Music_No;
        driver.tap(c.at);
        EXPECT_EQ(Step_No != step, c.changes == 1);
        EXPECT_EQ(Music_No != track, c.changes == 1);
        EXPECT_EQ(count(startedEffects(), "setting button.ogg"), c.changes);
    }

    const int step = Step_No, track = Music_No;
    const engine::Vec2 centre = centreOf(dance->radio);
    driver.touch(engine::TouchPhase::Began, {{1, centre}, {2, centre + engine::Vec2{5, 5}}});
    driver.frame();
    driver.touch(engine::TouchPhase::Ended, {{1, centre}, {2, centre + engine::Vec2{5, 5}}});
    driver.frame();
    EXPECT_EQ(Step_No, step % 3 + 1);
    EXPECT_EQ(Music_No, track % 5 + 1);
    EXPECT_EQ(count(startedEffects(), "setting button.ogg"), 1);
}

TEST_F(DanceTest, TheSpokenLineComesOnTheFirstChangeToTrackThreeOfEachVisit) {
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);
    std::vector<int> heardAtTap;
    for (int tap = 1; tap <= 12; ++tap) {
        tapRadio(dance);
        if (count(startedEffects(), "i am enjoying it.ogg") > 0) heardAtTap.push_back(tap);
    }
    EXPECT_EQ(heardAtTap, std::vector<int>{2}) << "track 3 came again at taps 7 and 12";
    EXPECT_TRUE(dance->enjoyingPlayed);

    // A new visit starts on track 3 (2 + 12 taps from 1) and hears it again on its next round.
    ASSERT_EQ(Music_No, 3);
    dance = openDance();
    ASSERT_NE(dance, nullptr);
    EXPECT_FALSE(dance->enjoyingPlayed);
    for (int tap = 1; tap <= 4; ++tap) tapRadio(dance);
    EXPECT_EQ(count(startedEffects(), "i am enjoying it.ogg"), 0);
    tapRadio(dance);
    EXPECT_EQ(count(startedEffects(), "i am enjoying it.ogg"), 1);
}

TEST_F(DanceTest, LeavingOnDanceTwoAndTrackFourAndComingBackResumesThem) {
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);
    // 13 taps: 13 = 1 (mod 3) and 3 (mod 5).
    for (int tap = 0; tap < 13; ++tap) tapRadio(dance);
    ASSERT_EQ(Step_No, 2);
    ASSERT_EQ(Music_No, 4);

    tapNode(dance->settingItem);
    driver.advance(0.4);
    tapNode(dance->menuItem);
    EXPECT_EQ(music().file, "BGM.ogg");
    Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>(2);
    ASSERT_NE(selection, nullptr);
    driver.advance(1.1);
    tapNode(selection->danceItem);
    dance = waitFor<Splashkin_DancingPhase>(4);
    ASSERT_NE(dance, nullptr);
    driver.frame();
    EXPECT_EQ(Step_No, 2);
    EXPECT_EQ(Music_No, 4);
    EXPECT_EQ(music().file, "music 3.ogg");
    EXPECT_TRUE(music().playing);
    // The dance began with the fade in.
    EXPECT_EQ(picture(dance->dancer).rfind("Char1_Step2_Move_", 0), 0u) << picture(dance->dancer);
}

TEST_F(DanceTest, EachDanceShowsItsFramesInOrderAtItsPace) {
    struct Case {
        int step;
        std::vector<int> frames;
        float secondsPerFrame;
    };
    std::vector<int> thereAndBack;
    for (int n = 2; n <= 30; n += 2) thereAndBack.push_back(n);
    for (int n = 28; n >= 2; n -= 2) thereAndBack.push_back(n);
    const Case kCases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8}, 0.1f},
        {2, thereAndBack, 0.22f},
        {3, {2, 4, 6, 8, 10, 12, 14, 16, 18}, 0.18f},
    };
    ASSERT_EQ(kCases[1].frames.size(), 29u);
    launch();
    for (const Case& c : kCases) {
        SCOPED_TRACE("dance " + std::to_string(c.step));
        Step_No = c.step;
        Splashkin_DancingPhase* dance = openDance();
        ASSERT_NE(dance, nullptr);
        // Two loops, frame by frame: the pictures shown, each with how many frames it stayed.
        std::vector<std::pair<std::string, int>> runs;
        const double loop = c.frames.size() * c.secondsPerFrame;
        for (int f = 0; f < static_cast<int>(2 * loop * 60); ++f) {
            const std::string shown = picture(dance->dancer);
            if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
            ++runs.back().second;
            driver.frame();
        }
        // The loop's first and last frames are the same picture only in dance 2, where the
        // frames meet at the seam (2 ends one loop, 2 begins the next) and merge into one run.
        const bool seamMerges = c.frames.front() == c.frames.back();
        std::vector<std::string> expected;
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < c.frames.size(); ++i) {
                if (round == 1 && i == 0 && seamMerges) continue;
                expected.push_back(engine::format("Char1_Step%d_Move_%d.png", c.step, c.frames[i]));
            }
        }
        std::vector<std::string> shown;
        for (const auto& run : runs) shown.push_back(run.first);
        // The second loop may end a frame early or late on the 60 Hz clock.
        ASSERT_GE(shown.size() + 1, expected.size());
        shown.resize(std::min(shown.size(), expected.size()));
        expected.resize(shown.size());
        EXPECT_EQ(shown, expected);
        const int frames = static_cast<int>(c.secondsPerFrame * 60 + 0.5f);
        for (size_t i = 1; i + 1 < runs.size(); ++i) {
            if (seamMerges && runs[i].first == expected.front()) continue;
            EXPECT_NEAR(runs[i].second, frames, 1) << runs[i].first;
        }
    }
}

TEST_F(DanceTest, TheHomeMessageBringsBackTheTitleMusicWithoutAClick) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        launch();
        status_sound = sound;
        Splashkin_DancingPhase* dance = openDance();
        ASSERT_NE(dance, nullptr);
        tapRadio(dance);
        ASSERT_EQ(music().file, "music 2.ogg");
        startedEffects();
        driver.audioDevice()->clear();

        sendHome();
        driver.frame();
        driver.frame();
        EXPECT_NE(screen<MainScreen>(), nullptr);
        EXPECT_EQ(music().file, "BGM.ogg");
        EXPECT_TRUE(music().loop);
        EXPECT_FLOAT_EQ(music().volume, 0.8f);
        EXPECT_EQ(music().playing, sound == 1);
        EXPECT_EQ(music().paused, sound == 0);
        const std::vector<std::string> calls = driver.audioDevice()->callNames();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "stopMusic"), calls.end()) << "from its start";
        EXPECT_EQ(count(startedEffects(), "tool_pickup.ogg"), 0);
        driver.stop();
        restoreInitialGameState();
    }
}

// The home message's handler is picked when the message arrives and runs on the next frame; a
// phase opening just before it in that frame has already started its own track.
TEST_F(DanceTest, AHomeMessageRacingTheDanceFloorsOpeningStillBringsBackTheTitleMusic) {
    launch();
    ASSERT_NE(open<Level_Selection_Screen>(), nullptr);
    sendHome();
    engine::Director::instance().replaceScene(
        engine::TransitionFade::create(0.5f, Splashkin_DancingPhase::scene(), engine::Color3B{0, 0, 0}));
    ASSERT_EQ(music().file, "music 1.ogg");
    for (int i = 0; i < 3; ++i) driver.frame();
    EXPECT_NE(screen<MainScreen>(), nullptr);
    EXPECT_EQ(music().file, "BGM.ogg");
    EXPECT_FLOAT_EQ(music().volume, 0.8f);
    EXPECT_TRUE(music().playing);
}

}  // namespace
