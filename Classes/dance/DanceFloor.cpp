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

// The divisor is the largest 32-bit value, which a double holds exactly. Callers stretch the
// result over their own range: for the notes' turn, 0 gives -120 degrees, 0.5 gives 0 and 1 gives
// 120.
double unitRandom() { return static_cast<double>(engine::random32()) / 4294967295.0; }

engine::Vec2 floorPoint(engine::Vec2 design, Lift lift) {
    // The offset is added after the conversion, so I5_Height counts in window units and is not
    // scaled again.
    const engine::Vec2 at = Layout::designPoint(design.x, design.y);
    // The enum's values are the multipliers themselves: were I5_Height 40, Down would give y - 40,
    // Up y + 40 and None y unchanged. Renumbering Lift would move the floor.
    return {at.x, at.y + static_cast<float>(static_cast<int>(lift) * I5_Height)};
}

}  // namespace dancefloor

namespace {

using dancefloor::Lift;
using S = Splashkin_DancingPhase;

/// One row of the layout: the member the sprite goes to, or the group it joins next.
struct FloorPiece {
    // A row sets either `slot` or `group`. buildFloor tries `slot` first and uses `group` without
    // a check, so a row with neither would go through a null member pointer.
    engine::Sprite* S::*slot = nullptr;
    std::vector<engine::Sprite*> S::*group = nullptr;
    const char* picture = nullptr;
    engine::Vec2 at;  // design point
    Lift lift = Lift::None;
    int z = 0;
    Fit fit = Fit::PerAxis;
    engine::Vec2 anchor{0.5f, 0.5f};
    /// The caches are purged after this piece: the floor pictures stay, the last scene's go.
    bool purgeAfter = false;
    /// A backdrop: it reaches the edges of a screen of another shape (Layout::fillScreen).
    bool fillsScreen = false;
};

constexpr engine::Vec2 kCentre{384, 512};
constexpr engine::Vec2 kMiddle{0.5f, 0.5f};
// A speaker and its two woofers share this one point, so a change here moves all three together.
constexpr engine::Vec2 kLeftSpeakerAt{143, 363};
constexpr engine::Vec2 kRightSpeakerAt{660, 329};
// Works out to (190, 220). Alphabet_Effect computes its return point from the same constants, so a
// note's first flight starts where its later ones do.
constexpr engine::Vec2 kNoteAt{dancefloor::kRadioAt.x, dancefloor::kRadioAt.y + dancefloor::kNoteRise};
// The radio's row uses this depth too; the notes come after it in the table and so draw over it.
constexpr int kNoteZ = 5;
constexpr int kGlowZ = 50;
constexpr int kSpotlightZ = 55;

/// The next music note: it waits, invisible, above the radio.
constexpr FloorPiece note(const char* picture) {
    // The hidden fit lasts until Alphabet_Effect scales the note up; each flight ends by shrinking
    // it to 0 again before it jumps back here.
    return {.group = &S::musicNotes, .picture = picture, .at = kNoteAt, .lift = Lift::Down, .z = kNoteZ,
            .fit = Fit::Hidden, .anchor = kMiddle};
}
/// The next glow, at its first place.
constexpr FloorPiece glow(const char* picture, float x, float y) {
    // No lift here, and Light_Effect's random targets leave the tall-screen offset out as well.
    return {.group = &S::glowLights, .picture = picture, .at = {x, y}, .lift = Lift::None, .z = kGlowZ,
            .fit = Fit::Base, .anchor = kMiddle};
}

// Equal z draws in the order of addition, so the rows are also the drawing order.
const FloorPiece kFloor[] = {
    {.slot = &S::playAreaBackground, .picture = "PlayAreaBg.jpg", .at = kCentre, .lift = Lift::None, .z = 0,
     .fit = Fit::PerAxis, .anchor = kMiddle, .fillsScreen = true},
    {.slot = &S::pulsingBackground, .picture = "PlayAreaBg.jpg", .at = kCentre, .lift = Lift::None, .z = 0,
     .fit = Fit::PerAxis, .anchor = kMiddle, .purgeAfter = true, .fillsScreen = true},
    {.slot = &S::darkOverlay, .picture = "Black_Background.png", .at = kCentre, .lift = Lift::None, .z = 0,
     .fit = Fit::PerAxis, .anchor = kMiddle, .fillsScreen = true},
    {.slot = &S::leftSpeaker, .picture = "Speaker.png", .at = kLeftSpeakerAt, .lift = Lift::Down, .z = 0,
     .fit = Fit::Base, .anchor = kMiddle},
    {.slot = &S::leftWooferTop, .picture = "Speaker_Woffer_Top.png", .at = kLeftSpeakerAt, .lift = Lift::Down, .z = 0,
     .fit = Fit::Base, .anchor = kMiddle},
    {.slot = &S::leftWooferBottom, .picture = "Speaker_Woffer_Bottom.png", .at = kLeftSpeakerAt, .lift = Lift::Down,
     .z = 0, .fit = Fit::Base, .anchor = kMiddle},
    {.slot = &S::rightSpeaker, .picture = "Speaker.png", .at = kRightSpeakerAt, .lift = Lift::Down, .z = 0,
     .fit = Fit::Base, .anchor = kMiddle},
    {.slot = &S::rightWooferTop, .picture = "Speaker_Woffer_Top.png", .at = kRightSpeakerAt, .lift = Lift::Down, .z = 0,
     .fit = Fit::Base, .anchor = kMiddle},
    {.slot = &S::rightWooferBottom, .picture = "Speaker_Woffer_Bottom.png", .at = kRightSpeakerAt, .lift = Lift::Down,
     .z = 0, .fit = Fit::Base, .anchor = kMiddle},
    {.slot = &S::radio, .picture = "Radio.png", .at = dancefloor::kRadioAt, .lift = Lift::Down, .z = kNoteZ,
     .fit = Fit::PerAxis, .anchor = kMiddle},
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
    {.slot = &S::leftSpotlight, .picture = "Light_1.png", .at = dancefloor::kLeftSpotlightHome, .lift = Lift::Up,
     .z = kSpotlightZ, .fit = Fit::PerAxis, .anchor = {0.02f, 1}},
    {.slot = &S::rightSpotlight, .picture = "Light_2.png", .at = dancefloor::kRightSpotlightHome, .lift = Lift::Up,
     .z = kSpotlightZ, .fit = Fit::PerAxis, .anchor = {0.99f, 0.99f}},
};

}  // namespace

// Must run before the effects start, since they reach the sprites through the members filled here
// and skip null ones.
void Splashkin_DancingPhase::buildFloor() {
    // Emptying the groups drops only the pointers; it takes no sprite off the layer.
    musicNotes.clear();
    glowLights.clear();
    for (const FloorPiece& piece : kFloor) {
        engine::Sprite* sprite = ZebImage::imageAdd(piece.picture);
        if (sprite) {
            sprite->setAnchorPoint(piece.anchor);
            sprite->setPosition(dancefloor::floorPoint(piece.at, piece.lift));
            Layout::applyFit(sprite, piece.fit);
            if (piece.fillsScreen) Layout::fillScreen(sprite);
            addChild(sprite, piece.z);
        } else {
            engine::log("Splashkin_DancingPhase: %s did not load; the floor goes on without it", piece.picture);
        }
        // A failed load is stored as null rather than left out, so the others in a group keep
        // their index. Alphabet_Effect delays note k by k seconds: with the second note missing,
        // the rest still leave at 0, 2, 3 and 4 s.
        if (piece.slot) this->*piece.slot = sprite;
        else (this->*piece.group).push_back(sprite);
        // Happens once, after the second row and before the overlay's picture is loaded, whether
        // or not that row's own picture loaded.
        if (piece.purgeAfter) Layout::purgeCaches();
    }
}

void Splashkin_DancingPhase::Character_Create() {
    // With Character_Selection 2 this is "Char2_Step1_Move_1.png", also the first frame of dance
    // 1.
    const std::string picture = engine::format("Char%d_Step1_Move_%d.png", Character_Selection, 1);
    // On failure `dancer` stays null and startDance returns early; a tap on the radio still
    // advances Step_No and changes the track.
    if (!(dancer = ZebImage::imageAdd(picture))) {
        engine::log("Splashkin_DancingPhase: %s did not load; nobody dances", picture.c_str());
        return;
    }
    // Placed without a lift, so the tall-screen offset that shifts the speakers and the radio does
    // not move the dancer.
    dancer->setPosition(Layout::designPoint(384, 504));
    dancer->setScale(Layout::scaleX(), Layout::scaleY());
    addChild(dancer);
}
