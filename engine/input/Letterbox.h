#pragma once
// Where a picture of one size sits, centred at one scale for both axes, in a box of another:
// the arithmetic of a view's design area in its frame and of a frame in a window or a page.

#include "engine/base/Geometry.h"

namespace engine {

/// A content area scaled by `scale` and placed at `offset` in a box. Points may count from
/// either corner (top left or bottom left), as long as content and box count from the same one.
struct Letterbox {
    float scale = 1;
    Vec2 offset;  ///< where the scaled content starts in the box; negative where it overflows

    /// All of the content shows, as large as the box allows; bars where the shapes differ.
    static Letterbox fit(Size content, Size box);
    /// The content covers the whole box, as small as it can; what overflows is cut.
    static Letterbox cover(Size content, Size box);

    /// The content's area in the box.
    Rect contentRect(Size content) const { return {offset, content * scale}; }
    /// The box's area in content coordinates (larger than the content under fit, smaller under
    /// cover).
    Rect boxInContent(Size box) const { return {offset * (-1 / scale), box * (1 / scale)}; }
    Vec2 toContent(Vec2 boxPoint) const { return (boxPoint - offset) / scale; }
    Vec2 toBox(Vec2 contentPoint) const { return contentPoint * scale + offset; }
};

}  // namespace engine
