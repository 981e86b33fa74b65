// The dance floor's layout: every node of the floor in drawing order, with its picture, place,
// depth and scale, as data.
#include "DanceFloor.h"

#include "GameState.h"
#include "Layout.h"
#include "Splashkin_DancingPhase.h"
#include "ZebImage.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"

namespace dancefloor {

double unitRandom() { return static_cast<double>(engine::random32()) / 4294967295.0; }

engine::Vec2 floorPoint(engine::Vec2 design, Lift lift) {
    const engine::Vec2 at = Layout::designPoint(design.x, design.y);
    return {at.x, at.y + static_cast<float>(static_cast<int>(lift) * I5_Height)};
}

}  // namespace dancefloor

namespace {

using dancefloor::Lift;
using S = Splashkin_DancingPhase;

enum class Fit {
    PerAxis,  ///< W / 768 on x, H / 1024 on y: full-canvas art
    Base,     ///< the base scale on both axes
    Hidden,   ///< scale 0 until an effect grows it
};

/// One row of the layout: the member the sprite goes to, or the group it joins next.
struct FloorPiece {
    engine::Sprite* S::*slot;
    std::vector<engine::Sprite*> S::*group;
    const char* picture;
    engine::Vec2 at;  // design point
    Lift lift;
    int z;
    Fit fit;
    engine::Vec2 anchor;
    /// The caches are purged after this piece: the floor pictures stay, the last scene's go.
    bool purgeAfter;
};

constexpr engine::Vec2 kCentre{384, 512};
constexpr engine::Vec2 kMiddle{0.5f, 0.5f};
constexpr engine::Vec2 kLeftSpeakerAt{143, 363};
constexpr engine::Vec2 kRightSpeakerAt{660, 329};
constexpr engine::Vec2 kNoteAt{dancefloor::kRadioAt.x, dancefloor::kRadioAt.y + dancefloor::kNoteRise};
constexpr int kNoteZ = 5;
constexpr int kGlowZ = 50;
constexpr int kSpotlightZ = 55;

/// The next music note: it waits, invisible, above the radio.
constexpr FloorPiece note(const char* picture) {
    return {nullptr, &S::musicNotes, picture, kNoteAt, Lift::Down, kNoteZ, Fit::Hidden, kMiddle, false};
}
/// The next glow, at its first place.
constexpr FloorPiece glow(const char* picture, float x, float y) {
    return {nullptr, &S::glowLights, picture, {x, y}, Lift::None, kGlowZ, Fit::Base, kMiddle, false};
}

// Equal z draws in the order of addition, so the rows are also the drawing order.
const FloorPiece kFloor[] = {
    {&S::playAreaBackground, nullptr, "PlayAreaBg.jpg", kCentre, Lift::None, 0, Fit::PerAxis, kMiddle, false},
    {&S::pulsingBackground, nullptr, "PlayAreaBg.jpg", kCentre, Lift::None, 0, Fit::PerAxis, kMiddle, true},
    {&S::darkOverlay, nullptr, "Black_Background.png", kCentre, Lift::None, 0, Fit::PerAxis, kMiddle, false},
    {&S::leftSpeaker, nullptr, "Speaker.png", kLeftSpeakerAt, Lift::Down, 0, Fit::Base, kMiddle, false},
    {&S::leftWooferTop, nullptr, "Speaker_Woffer_Top.png", kLeftSpeakerAt, Lift::Down, 0, Fit::Base, kMiddle, false},
    {&S::leftWooferBottom, nullptr, "Speaker_Woffer_Bottom.png", kLeftSpeakerAt, Lift::Down, 0, Fit::Base, kMiddle, false},
    {&S::rightSpeaker, nullptr, "Speaker.png", kRightSpeakerAt, Lift::Down, 0, Fit::Base, kMiddle, false},
    {&S::rightWooferTop, nullptr, "Speaker_Woffer_Top.png", kRightSpeakerAt, Lift::Down, 0, Fit::Base, kMiddle, false},
    {&S::rightWooferBottom, nullptr, "Speaker_Woffer_Bottom.png", kRightSpeakerAt, Lift::Down, 0, Fit::Base, kMiddle, false},
    {&S::radio, nullptr, "Radio.png", dancefloor::kRadioAt, Lift::Down, kNoteZ, Fit::PerAxis, kMiddle, false},
    note("Music1.png"),
    note("Music2.png"),
    note("Music1.png"),
    note("Music2.png"),
    note("Music1.png"),
    glow("Light_Effect1.png", 136, 828),
    glow("Light_Effect2.png", 140, 597),
    glow("Light_Effect3.png", 202, 347),
    glow("Light_Effect4.png", 86, 194),
    glow("Light_Effect5.png", 319, 620),
    glow("Light_Effect6.png", 457, 373),
    glow("Light_Effect7.png", 689, 180),
    glow("Light_Effect8.png", 678, 516),
    glow("Light_Effect9.png", 458, 796),
    glow("Light_Effect10.png", 659, 925),
    glow("Light_Effect11.png", 323, 923),
    glow("Light_Effect12.png", 76, 903),
    glow("Light_Effect13.png", 479, 558),
    {&S::leftSpotlight, nullptr, "Light_1.png", dancefloor::kLeftSpotlightHome, Lift::Up, kSpotlightZ, Fit::PerAxis,
     {0.02f, 1}, false},
    {&S::rightSpotlight, nullptr, "Light_2.png", dancefloor::kRightSpotlightHome, Lift::Up, kSpotlightZ,
     Fit::PerAxis, {0.99f, 0.99f}, false},
};

void applyFit(engine::Sprite* sprite, Fit fit) {
    switch (fit) {
        case Fit::PerAxis: sprite->setScale(Layout::scaleX(), Layout::scaleY()); break;
        case Fit::Base: sprite->setScale(Layout::baseScale()); break;
        case Fit::Hidden: sprite->setScale(0); break;
    }
}

}  // namespace

void Splashkin_DancingPhase::buildFloor() {
    musicNotes.clear();
    glowLights.clear();
    for (const FloorPiece& piece : kFloor) {
        engine::Sprite* sprite = ZebImage::imageAdd(piece.picture);
        if (sprite) {
            sprite->setAnchorPoint(piece.anchor);
            sprite->setPosition(dancefloor::floorPoint(piece.at, piece.lift));
            applyFit(sprite, piece.fit);
            addChild(sprite, piece.z);
        } else {
            engine::log("Splashkin_DancingPhase: %s did not load; the floor goes on without it", piece.picture);
        }
        if (piece.slot) this->*piece.slot = sprite;
        else (this->*piece.group).push_back(sprite);
        if (piece.purgeAfter) Layout::purgeCaches();
    }
}

void Splashkin_DancingPhase::Character_Create() {
    const std::string picture = engine::format("Char%d_Step1_Move_%d.png", Character_Selection, 1);
    if (!(dancer = ZebImage::imageAdd(picture))) {
        engine::log("Splashkin_DancingPhase: %s did not load; nobody dances", picture.c_str());
        return;
    }
    dancer->setPosition(Layout::designPoint(384, 504));
    dancer->setScale(Layout::scaleX(), Layout::scaleY());
    addChild(dancer);
}
