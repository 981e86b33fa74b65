#pragma once
// Places on the dance floor, and the random draw, that more than one unit of the dance scene needs.

#include "engine/base/Geometry.h"

namespace dancefloor {

/// How the tall-screen offset (I5_Height) moves a node's y.
enum class Lift { None = 0, Down = -1, Up = 1 };

/// Where the spotlights hang at rest (design points, lifted up); their sweeps come back here.
inline constexpr engine::Vec2 kLeftSpotlightHome{25, 1045};
inline constexpr engine::Vec2 kRightSpotlightHome{760, 1030};
/// The radio (design point, lowered); the notes wait this many design units above its centre.
inline constexpr engine::Vec2 kRadioAt{190, 190};
inline constexpr float kNoteRise = 30;

/// A fresh number from the random source divided by its largest value: 0 to 1, both included.
double unitRandom();

/// The window point of a design point, its y moved by the tall-screen offset as `lift` says.
engine::Vec2 floorPoint(engine::Vec2 design, Lift lift);

}  // namespace dancefloor
