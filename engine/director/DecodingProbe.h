#pragma once
// Whether drawing a scene now would need a picture that is still being decoded.

namespace engine {

class Node;

/// Visits the scene as a frame would, drawing nothing, and tells whether any quad or triangle
/// batch it draws has a texture still decoding. Cheap next to a frame; the director asks only
/// while some texture is decoding.
bool drawsPictureStillDecoding(Node& scene);

}  // namespace engine
