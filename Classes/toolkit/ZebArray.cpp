/*
 * Builds arrays from null-ended argument lists and reads entries with a bounds check.
 */
#include "ZebArray.h"

#include <cstdarg>

#include "engine/base/Log.h"

ZebArray* ZebArray::setObjects(engine::Ref* first, ...) {
    // Returns before anything is allocated or the argument list is opened.
    if (!first) return nullptr;
    auto* array = new ZebArray();
    array->autorelease();
    array->addObject(first);
    va_list args;
    va_start(args, first);
    while (engine::Ref* object = va_arg(args, engine::Ref*)) array->addObject(object);
    va_end(args);
    return array;
}

engine::Ref* ZebArray::fetchObject(size_t index) const {
    // The assertion only logs, so a bad index still goes on to objectAtIndex.
    ENGINE_ASSERT(index < count(), engine::format("ZebArray::fetchObject: index %zu past the end (%zu objects)",
                                                  index, count()));
    return objectAtIndex(index);
}
