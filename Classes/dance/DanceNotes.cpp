// The music notes that rise from the dance floor's radio, one a second, and fly off to the left.
#include "DanceFloor.h"
#include "Layout.h"
#include "Splashkin_DancingPhase.h"
#include "ZebActions.h"
#include "engine/base/Random.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kGrowSeconds = 0.7f;
constexpr float kFlySeconds = 3;
constexpr float kTurnSeconds = 2;
/// Each note flies off to this design x, at a design height from kLowest to kLowest + kSpread.
constexpr float kAwayX = -100;
constexpr uint32_t kLowest = 600;
constexpr uint32_t kSpread = 601;
/// The turn of a flight, in degrees either way.
constexpr double kTurn = 120;
/// The notes leave one a second; a new round begins after this.
constexpr float kRoundSeconds = 5;

}  // namespace

void Splashkin_DancingPhase::Alphabet_Effect() {
    const engine::Vec2 home = dancefloor::floorPoint(
        {dancefloor::kRadioAt.x, dancefloor::kRadioAt.y + dancefloor::kNoteRise}, dancefloor::Lift::Down);
    for (size_t k = 0; k < musicNotes.size(); ++k) {
        engine::Sprite* note = musicNotes[k];
        if (!note) continue;
        const auto height = static_cast<float>(kLowest + engine::random32() % kSpread);
        const auto turn =
            static_cast<float>(dancefloor::unitRandom() * 2 * kTurn - kTurn);
        const engine::Vec2 away = Layout::designPoint(kAwayX, height);
        engine::FiniteTimeAction* flight = ZebSequence::applySequence(
            ZebScaleTo::applyScale(kGrowSeconds, Layout::scaleX(), Layout::scaleY()),
            // The turn adds to the one the note kept from its last flight.
            ZebSpawn::applyWithTwoActions(ZebMoveTo::applyMove(kFlySeconds, away.x, away.y),
                                          ZebRotateTo::applyRotate(kTurnSeconds, turn)),
            ZebScaleTo::applyScale(kGrowSeconds, 0), ZebMoveTo::applyMove(0, home.x, home.y), nullptr);
        if (k > 0) flight = ZebSequence::applyWithTwoActions(ZebDelayTime::applyDelayTime(static_cast<float>(k)), flight);
        note->runAction(flight);
    }
    runAction(ZebSequence::applyWithTwoActions(
        ZebDelayTime::applyDelayTime(kRoundSeconds),
        ZebCallFunc::create(this, engine::callSelector(&Splashkin_DancingPhase::Alphabet_Effect))));
}
