#pragma once
// Object arrays the scenes fill and pass around.

#include <cstddef>

#include "engine/base/Value.h"

/// An engine array with the toolkit's names; made with new ZebArray() or setObjects.
class ZebArray : public engine::Array {
public:
    /// A new autoreleased array of `first` and the further objects up to a null (which must end
    /// the list); null when `first` is null.
    static ZebArray* setObjects(engine::Ref* first, ...) __attribute__((sentinel));

    void setObject(engine::Ref* object) { addObject(object); }
    size_t fetchObjectCount() const { return count(); }
    /// Null (after a logged assertion) when the index is past the end.
    engine::Ref* fetchObject(size_t index) const;
};
