#pragma once
// Names of what runs, for diagnostics: a node's C++ class, and the class of a scene's main layer.

#include <string>

namespace engine {

class Node;
class Scene;

/// The C++ class of a node, without the engine's namespace ("MainScreen", "Sprite").
std::string nodeClassName(const Node& node);

/// The class of the scene's main layer: the first layer among its children (through a
/// transition to the scene coming in); "" when there is no scene.
std::string mainLayerClassName(const Scene* scene);

}  // namespace engine
