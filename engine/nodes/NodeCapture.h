#pragma once
// Captures a node's subtree as it would show on the window into a texture of its own, for
// effects that draw a whole screen again (grids, transitions).

#include <memory>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;
class RenderTarget;
class Texture;

/// One window-sized picture, captured again on every take(). The texture stays the same
/// object between takes (its pixels change), premultiplied by alpha, rows top to bottom.
class NodeCapture {
public:
    NodeCapture();
    ~NodeCapture();
    NodeCapture(const NodeCapture&) = delete;
    NodeCapture& operator=(const NodeCapture&) = delete;

    /// The node drawn as it shows on the window (parentToWindow places it) over transparency;
    /// through its grid unless withoutGrid. Null (logged once) when no picture can be made.
    Texture* take(Node& node, const AffineTransform& parentToWindow, bool withoutGrid = false);
    /// The last picture taken, or null.
    Texture* texture() const { return texture_.get(); }

    /// Pixels a window point in the pictures: the frame's density, at least 1, at most 2 (an
    /// effect in motion does not need more, and every capture costs its pixels).
    static float density();

private:
    std::unique_ptr<RenderTarget> target_;
    RefPtr<Texture> texture_;
    bool failureLogged_ = false;
};

}  // namespace engine
