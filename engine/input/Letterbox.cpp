/*
 * Computes the single scale and centring offset that place one area in another, from the smaller
 * axis ratio to fit and the larger to cover.
 */
#include "engine/input/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Letterbox centred(Size content, Size box, float scale) {
    // The negated test also catches a NaN scale.
    if (!(scale > 0) || !std::isfinite(scale)) return {};
    return {scale, {(box.width - content.width * scale) / 2, (box.height - content.height * scale) / 2}};
}

bool usable(Size s) { return s.width > 0 && s.height > 0 && std::isfinite(s.width) && std::isfinite(s.height); }

}  // namespace

Letterbox Letterbox::fit(Size content, Size box) {
    if (!usable(content) || !usable(box)) return {};
    // A 320 x 480 content in a 640 x 1136 box has ratios 2 and about 2.37, so the scale is 2 and
    // the offset (0, 88).
    return centred(content, box, std::min(box.width / content.width, box.height / content.height));
}

Letterbox Letterbox::cover(Size content, Size box) {
    if (!usable(content) || !usable(box)) return {};
    return centred(content, box, std::max(box.width / content.width, box.height / content.height));
}

}  // namespace engine
