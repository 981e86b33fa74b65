// The dance floor's set-up: what it builds, in which drawing order and where, what it plays and
// tells the Java side, and the sound switch it finds.

#include "FeedBackForm.h"
#include "Level_Selection_Screen.h"
#include "ZebButtonImage.h"
#include "ZebButton.h"
#include "dance_fixture.h"
#include "engine/services/JavaSide.h"

namespace {

using dancetest::DanceTest;
using gametest::expectNear;

// Picks the scale a row is checked against: PerAxis follows the window's width and height
// separately, so the picture stretches with it. Base puts one factor on both axes and keeps the
// proportions. Zero is a node that has no size until something animates it.
enum class Fit { PerAxis, Base, Zero };

// One expected node. A null picture marks the dancer's row, which is matched by pointer instead of
// by picture name.
struct Piece {
    const char* picture;
    engine::Vec2 at;  // design point
    int z;
    Fit fit;
    engine::Vec2 anchor;
};

constexpr engine::Vec2 kMid{0.5f, 0.5f};

// The floor as it must be drawn, bottom to top (the dancer is checked on its own: it animates).
const Piece kFloor[] = {
    {"PlayAreaBg.jpg", {384, 512}, 0, Fit::PerAxis, kMid},
    {"PlayAreaBg.jpg", {384, 512}, 0, Fit::PerAxis, kMid},
    {"Black_Background.png", {384, 512}, 0, Fit::PerAxis, kMid},
    {"Speaker.png", {143, 363}, 0, Fit::Base, kMid},
    {"Speaker_Woffer_Top.png", {143, 363}, 0, Fit::Base, kMid},
    {"Speaker_Woffer_Bottom.png", {143, 363}, 0, Fit::Base, kMid},
    {"Speaker.png", {660, 329}, 0, Fit::Base, kMid},
    {"Speaker_Woffer_Top.png", {660, 329}, 0, Fit::Base, kMid},
    {"Speaker_Woffer_Bottom.png", {660, 329}, 0, Fit::Base, kMid},
    {nullptr, {384, 504}, 0, Fit::PerAxis, kMid},  // the dancer, added after all of the above
    {"Radio.png", {190, 190}, 5, Fit::PerAxis, kMid},
    {"Music1.png", {190, 220}, 5, Fit::Zero, kMid},
    {"Music2.png", {190, 220}, 5, Fit::Zero, kMid},
    {"Music1.png", {190, 220}, 5, Fit::Zero, kMid},
    {"Music2.png", {190, 220}, 5, Fit::Zero, kMid},
    {"Music1.png", {190, 220}, 5, Fit::Zero, kMid},
    {"Light_Effect1.png", {136, 828}, 50, Fit::Base, kMid},
    {"Light_Effect2.png", {140, 597}, 50, Fit::Base, kMid},
    {"Light_Effect3.png", {202, 347}, 50, Fit::Base, kMid},
    {"Light_Effect4.png", {86, 194}, 50, Fit::Base, kMid},
    {"Light_Effect5.png", {319, 620}, 50, Fit::Base, kMid},
    {"Light_Effect6.png", {457, 373}, 50, Fit::Base, kMid},
    {"Light_Effect7.png", {689, 180}, 50, Fit::Base, kMid},
    {"Light_Effect8.png", {678, 516}, 50, Fit::Base, kMid},
    {"Light_Effect9.png", {458, 796}, 50, Fit::Base, kMid},
    {"Light_Effect10.png", {659, 925}, 50, Fit::Base, kMid},
    {"Light_Effect11.png", {323, 923}, 50, Fit::Base, kMid},
    {"Light_Effect12.png", {76, 903}, 50, Fit::Base, kMid},
    {"Light_Effect13.png", {479, 558}, 50, Fit::Base, kMid},
    {"Light_1.png", {25, 1045}, 55, Fit::PerAxis, {0.02f, 1}},
    {"Light_2.png", {760, 1030}, 55, Fit::PerAxis, {0.99f, 0.99f}},
};

TEST_F(DanceTest, TheFloorIsBuiltInDrawingOrderWithItsPlacesDepthsAndScales) {
    launch();
    // Looked at before its first frame, so nothing has moved yet.
    engine::Scene* scene = Splashkin_DancingPhase::scene();
    // The scene is inspected without being handed to the director first, so the layer is taken
    // straight from its first child; the cast gives null if that child is of another class.
    auto* dance = dynamic_cast<Splashkin_DancingPhase*>(scene->children().front());
    ASSERT_NE(dance, nullptr);
    // Buttons and the feedback form are left out, so that the n-th node kept lines up with the
    // n-th row of kFloor.
    std::vector<engine::Node*> floor;
    for (engine::Node* child : dance->children())
        if (!dynamic_cast<ZebButton*>(child) && !dynamic_cast<FeedBackForm*>(child)) floor.push_back(child);
    // This has to stop the test on a mismatch: the loop indexes kFloor by the floor's size, and
    // the member checks further down reach up to index 30, the last of the 31 rows.
    ASSERT_EQ(floor.size(), std::size(kFloor));

    // The factors are read at run time, so the table can stay in design units whatever the
    // window's size.
    const float w = Layout::scaleX(), h = Layout::scaleY(), m = Layout::baseScale();
    for (size_t i = 0; i < floor.size(); ++i) {
        const Piece& p = kFloor[i];
        engine::Node* node = floor[i];
        SCOPED_TRACE(std::to_string(i) + " " + (p.picture ? p.picture : "dancer"));
        if (p.picture) EXPECT_EQ(node->pictureName(), p.picture);
        else EXPECT_EQ(node, dance->dancer);
        EXPECT_EQ(node->zOrder(), p.z);
        expectNear(node->position(), designPoint(p.at.x, p.at.y));
        expectNear(node->anchorPoint(), p.anchor, 1e-6f);
        const engine::Vec2 scale{node->scaleX(), node->scaleY()};
        switch (p.fit) {
            case Fit::PerAxis: expectNear(scale, {w, h}, 1e-6f); break;
            case Fit::Base: expectNear(scale, {m, m}, 1e-6f); break;
            case Fit::Zero: expectNear(scale, {0, 0}, 1e-6f); break;
        }
    }
    EXPECT_EQ(dance->dancer->pictureName(), "Char1_Step1_Move_1.png");
    EXPECT_EQ(dance->musicNotes.size(), 5u);
    EXPECT_EQ(dance->glowLights.size(), 13u);
    // The members are the nodes of their rows.
    EXPECT_EQ(floor[1], dance->pulsingBackground);
    // These indexes are row numbers of kFloor, so a row inserted or removed there shifts them. Row
    // 5 is the lower woofer at (143, 363); row 8 has the same picture at (660, 329).
    EXPECT_EQ(floor[5], dance->leftWooferBottom);
    EXPECT_EQ(floor[10], dance->radio);
    EXPECT_EQ(floor[30], dance->rightSpotlight);
    EXPECT_FALSE(dance->enjoyingPlayed);

    // Only now does the scene start running; after one frame the current screen must be the very
    // object examined above.
    engine::Director::instance().replaceScene(scene);
    driver.frame();
    EXPECT_EQ(screen<Splashkin_DancingPhase>(), dance);
}

TEST_F(DanceTest, SetUpPlaysTheTrackOfItsNumberAtFullVolumeAndStartsTheDanceOfItsNumber) {
    // Launching here makes openDance skip its own launch, so the numbers set next are in place
    // when the scene is built.
    launch();
    // The track's number is not the number in its file name: track 4 plays "music 3.ogg".
    Music_No = 4;
    Step_No = 3;
    // Drops the calls made during launch, so the list below starts with the opening of the floor.
    driver.audioDevice()->clear();
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);

    // The music calls in order: the track replaces the title's, then the switch, then the volume.
    std::vector<std::string> musicCalls;
    // Each music call becomes its name plus its first argument, such as "playMusic music 3.ogg"; a
    // call without arguments keeps the bare name.
    for (const engine::AudioCall& call : driver.audioDevice()->calls()) {
        if (call.name.find("Music") == std::string::npos) continue;
        musicCalls.push_back(call.name + (call.args.empty() ? "" : " " + call.args.front()));
    }
    // Gives the index of the first match, or the list's size when there is none, which is why the
    // track's presence is asserted before its index is compared.
    const auto at = [&](const std::string& call) {
        return std::find(musicCalls.begin(), musicCalls.end(), call) - musicCalls.begin();
    };
    ASSERT_LT(at("playMusic music 3.ogg"), static_cast<long>(musicCalls.size())) << ::testing::PrintToString(musicCalls);
    EXPECT_LT(at("stopMusic false"), at("playMusic music 3.ogg"));
    EXPECT_LT(at("playMusic music 3.ogg"), at("resumeMusic"));
    EXPECT_EQ(musicCalls.back(), "setMusicVolume 1") << ::testing::PrintToString(musicCalls);
    EXPECT_EQ(music().file, "music 3.ogg");
    EXPECT_TRUE(music().loop);
    EXPECT_TRUE(music().playing);
    EXPECT_FLOAT_EQ(music().volume, 1.0f);
    EXPECT_EQ(driver.sound().effectsVolume(), 1.0f);

    // Dance 3 replaced the first dance: one animation runs, on dance 3's pictures.
    EXPECT_EQ(dance->dancer->numberOfRunningActions(), 1u);
    // Dance 3 steps through the even pictures 2 to 18, so its first frame shows Move_2.
    driver.frame();
    EXPECT_EQ(dance->dancer->pictureName(), "Char1_Step3_Move_2.png");
    EXPECT_TRUE(startedEffects().empty()) << "set-up plays no effect";
}

TEST_F(DanceTest, WithTheSoundOffTheTrackIsStartedButStaysPausedAndEffectsAreSilent) {
    launch();
    // Set after launch and before the opening, because the floor applies the switch while it is
    // set up.
    status_sound = 0;
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);
    EXPECT_EQ(music().file, "music 1.ogg");
    EXPECT_TRUE(music().paused);
    EXPECT_FALSE(music().playing);
    // Music is silenced by pausing, with its volume still at 1, whereas effects are silenced by a
    // volume of 0.
    EXPECT_FLOAT_EQ(music().volume, 1.0f);
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);

    // The radio still changes the track, and the music stays paused.
    tapRadio(dance);
    // Two taps lead from track 1 through track 2 to track 3, whose file is "music 4.ogg" and whose
    // first arrival also starts the spoken line.
    tapRadio(dance);
    EXPECT_EQ(music().file, "music 4.ogg");
    EXPECT_TRUE(music().paused);
    EXPECT_EQ(driver.sound().effectsVolume(), 0.0f);
    // Kept in a variable because reading the started effects also forgets them, and two counts are
    // needed.
    const std::vector<std::string> effects = startedEffects();
    EXPECT_EQ(count(effects, "setting button.ogg"), 2) << "effects are started, only silent";
    EXPECT_EQ(count(effects, "i am enjoying it.ogg"), 1);
}

TEST_F(DanceTest, TheAdvertIsAskedForOnceFiveSecondsAfterSetUpAndNotAfterLeaving) {
    Splashkin_DancingPhase* dance = openDance();
    ASSERT_NE(dance, nullptr);
    // 4.8 seconds stays just short of the five, and 0.4 more passes them.
    driver.advance(4.8);
    EXPECT_TRUE(javaCalls().empty());
    driver.advance(0.4);
    // Takes the full records, since javaCalls gives only names, and empties the list, so the check
    // after 20 more seconds sees only a repeated request.
    const std::vector<engine::JavaCall> calls = driver.java()->takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "showAdDialog2");
    EXPECT_EQ(calls[0].className, "com/quorvel/splashkin/splashkin");
    // In JNI notation: no arguments, returning an object of the named class.
    EXPECT_EQ(calls[0].signature, "()Lcom/quorvel/splashkin/splashkin;");
    driver.advance(20);
    EXPECT_TRUE(javaCalls().empty());

    // A visit left after two seconds asks for none.
    dance = openDance();
    ASSERT_NE(dance, nullptr);
    driver.advance(2);
    tapNode(dance->settingItem);
    // Gives the settings time to open before the menu item inside them is tapped.
    driver.advance(0.4);
    tapNode(dance->menuItem);
    ASSERT_NE(waitFor<Level_Selection_Screen>(2), nullptr);
    // At most about 4.4 seconds have passed (2 + 0.4 + 2), so this cannot discard a request due at
    // five; the 6 seconds that follow carry the test past that moment.
    javaCalls();
    driver.advance(6);
    // Only the advert's name is ruled out, so other Java calls made after leaving do not fail the
    // test.
    for (const std::string& call : javaCalls()) EXPECT_NE(call, "showAdDialog2");
}

}  // namespace
