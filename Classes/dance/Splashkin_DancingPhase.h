#pragma once
// The dance phase: the kid dances to one of five tracks; a tap on the radio changes dance and track.
// Set-up and touches live in Splashkin_DancingPhase.cpp, the floor's layout in DanceFloor.cpp, the
// dances and the radio in DanceSteps.cpp, the lights and speakers in DanceEffects.cpp and the
// flying notes in DanceNotes.cpp.

#include <set>
#include <vector>

#include "SceneChrome.h"
#include "engine/base/Geometry.h"

namespace engine {
class Scene;
class Sprite;
class Touch;
}

struct DanceSpotlight;
struct WooferBeat;

class Splashkin_DancingPhase : public SceneChrome {
public:
    static constexpr int kNoteCount = 5;
    static constexpr int kGlowCount = 13;
    /// Tag of the blinking animation on a spotlight: a new blink replaces the previous one.
    static constexpr int kBlinkTag = 61;

    static Splashkin_DancingPhase* create();
    /// A new scene holding a new Splashkin_DancingPhase layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "Splashkin_DancingPhase"; }

    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;

    /// Where this scene's chrome differs from the others'.
    static ChromeStyle chrome();

    // Set-up -------------------------------------------------------------------------------------
    /// A new visit: the spoken line has not been heard yet.
    void intialization_Variable();
    /// Builds the floor's nodes in drawing order, from the two floor pictures to the spotlights.
    void buildFloor();
    /// The kid, on its first dance picture, above everything else at z 0.
    void Character_Create();
    /// Run once, 5 s after set-up: the Java side may show its advert.
    void addload(float dt);

    // Dances and the radio -----------------------------------------------------------------------
    void Character_Step_1();
    void Character_Step_2();
    void Character_Step_3();
    /// Starts the dance numbered `step` (1 to 3); any other number changes nothing.
    void startDance(int step);
    /// The next dance: 1, 2, 3, then 1 again.
    void Character_Step_Change();
    /// The next track, with the radio's click and, once a visit, the spoken line.
    void Sound_Play();
    /// Stops the music and plays track `track` (1 to 5) looped; another number changes nothing.
    void playTrack(int track);

    // Lights and speakers ------------------------------------------------------------------------
    /// Both spotlights swing to the far side and back, 5 s a round, forever.
    void startSpotlightSweeps();
    /// Each blink call replaces the spotlight's running blink; the off call 2 s later ends it.
    void Left_Light_On_Off_Effect(float dt);
    void Right_Light_On_Off_Effect(float dt);
    void Left_Light_Off_Effect(float dt);
    void Right_Light_Off_Effect(float dt);
    /// The thirteen glows move to two random points in 6 s; then again.
    void Light_Effect();
    /// One beat of the left speaker (and the floor's throb); it calls itself again when done.
    void Left_Speaker_Woofer_Effect();
    /// One beat of the right speaker; it calls itself again when done.
    void Right_Speaker_Woofer_Effect();

    // Notes ----------------------------------------------------------------------------------------
    /// The five notes leave the radio one a second; again 5 s later.
    void Alphabet_Effect();

    engine::Vec2 touchPoint;
    engine::Size winSize;
    engine::Sprite* playAreaBackground = nullptr;
    engine::Sprite* pulsingBackground = nullptr;
    engine::Sprite* darkOverlay = nullptr;
    engine::Sprite* leftSpeaker = nullptr;
    engine::Sprite* rightSpeaker = nullptr;
    engine::Sprite* leftWooferTop = nullptr;
    engine::Sprite* leftWooferBottom = nullptr;
    engine::Sprite* rightWooferTop = nullptr;
    engine::Sprite* rightWooferBottom = nullptr;
    engine::Sprite* radio = nullptr;
    /// kNoteCount notes, then kGlowCount glows, in drawing order (null where a picture is missing).
    std::vector<engine::Sprite*> musicNotes;
    std::vector<engine::Sprite*> glowLights;
    engine::Sprite* leftSpotlight = nullptr;
    engine::Sprite* rightSpotlight = nullptr;
    engine::Sprite* dancer = nullptr;
    bool enjoyingPlayed = false;

private:
    void blink(const DanceSpotlight& light);
    void blinkOff(const DanceSpotlight& light);
    void beat(const WooferBeat* beats, int count);
};
