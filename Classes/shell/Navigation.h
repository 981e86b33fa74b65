#pragma once
// How the game changes scenes: the one fade through black between them, and the title and the
// phase selection as destinations the application fills at launch, so that the play scenes reach
// the screens above them without including them.

namespace engine {
class Node;
class Scene;
}

namespace Navigation {

/// Length of the fade through black from one scene to the next.
inline constexpr float kFadeSeconds = 0.5f;

/// Makes a new scene of one destination.
using SceneMaker = engine::Scene* (*)();

/// The screens every scene can go back to.
struct Destinations {
    SceneMaker title = nullptr;
    SceneMaker phaseSelection = nullptr;
    /// True for the title's main layer, a child of its scene.
    bool (*isTitleLayer)(const engine::Node* child) = nullptr;
};

/// Set once at launch by the application.
void setDestinations(const Destinations& destinations);
const Destinations& destinations();

/// Replaces the running scene through the fade (ZebNavigation's fade, for kFadeSeconds); no scene
/// changes nothing.
void fadeTo(engine::Scene* scene);
/// A new title scene; null before the destinations are set.
engine::Scene* titleScene();
/// A new phase selection scene; null before the destinations are set.
engine::Scene* phaseSelectionScene();
/// The title is asked for or fading in: a title layer in the director's incoming scene.
bool titleOnItsWay();

}  // namespace Navigation
