/*
 * Converts the stored view pixels on each call, so results follow the current view.
 */
#include "engine/input/Touch.h"

#include "engine/input/Input.h"

namespace engine {

Vec2 Touch::location() const { return Input::instance().convertToGL(location_); }

Vec2 Touch::previousLocation() const { return Input::instance().convertToGL(previous_); }

}  // namespace engine
