/*
 * Converts stored view pixels through the director at each call, so nothing is cached.
 */
#include "engine/director/Touch.h"

#include "engine/director/Director.h"

namespace engine {

Vec2 Touch::location() const { return Director::instance().convertToGL(location_); }

Vec2 Touch::previousLocation() const { return Director::instance().convertToGL(previous_); }

}  // namespace engine
