#pragma once
// Frame animations from lists of image files.

namespace engine {
class Animate;
class Array;
}

/// Builds frame-animation actions.
class ZebFrameAnimation {
public:
    /// An animate action (not yet run) showing the image files of the array, string objects in
    /// order, `delay` seconds each. Objects that are not strings and files that do not load are
    /// skipped (logged).
    static engine::Animate* applyFrame(float delay, engine::Array* files);
};
