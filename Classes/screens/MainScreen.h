#pragma once
// The title screen: the game's name over a bathroom with the washing kid, a radio that toggles
// the sound and a play button that leads to the phase selection. Building it resets the play
// state of every phase.

#include <array>
#include <set>

#include "engine/base/Geometry.h"
#include "engine/nodes/Layer.h"

namespace engine {
class ParticleSystem;
class Scene;
class Sprite;
class SpriteFrameCache;
class Touch;
}

class MainScreen : public engine::Layer {
public:
    static MainScreen* create();
    /// A new scene holding a new title layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "MainScreen"; }

    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;
    void keyBackClicked() override;

    /// The end of the intro: the kid washes, the shower runs and touches count from now on.
    void Shower_Start();
    /// The jingle may be replayed by touching the title.
    void title_Sound_Start();
    /// One music note flies from the radio (while the sound is on); again a second later.
    void Alphabet_Effect(float dt);
    /// Leaves for the phase selection, once the play button was pressed.
    void GoToNextPhase();

    /// The bathroom backdrop of the title, which the phase selection shows as well: the room
    /// picture and the bubbles over it, both stretched over the window and added to `layer` at
    /// z 0 (the title's sheet must be loaded). Either comes back null when its picture is missing.
    static void addBackdrop(engine::Layer* layer, engine::Sprite*& room, engine::Sprite*& bubbles);

    static constexpr int kNoteCount = 10;

    engine::Vec2 touchPoint;
    engine::Size winSize;
    engine::SpriteFrameCache* frameCache = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* bubbleBackground = nullptr;
    engine::Sprite* character = nullptr;
    engine::Sprite* strike = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* soap = nullptr;  // a child of the title
    engine::Sprite* bath = nullptr;
    engine::ParticleSystem* showerParticles = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* radio = nullptr;
    bool interactive = false;
    engine::ParticleSystem* steamParticles = nullptr;
    std::array<engine::Sprite*, kNoteCount> notes{};
    float noteCounter = 0;
    engine::Sprite* blast = nullptr;
    bool jingleReady = false;
    engine::ParticleSystem* bigBubbles = nullptr;
    engine::ParticleSystem* smallBubbles = nullptr;
    int playPressed = 0;

private:
    void runTitleWobble();
    void nextNote() { Alphabet_Effect(0); }
    engine::Sprite* frameSprite(const char* frameName);
    engine::ParticleSystem* particles(const char* file, float scaleX, float scaleY, int z);
};
