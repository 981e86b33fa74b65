/*
 * Passes one back key press to the registered handlers through callEach.
 */
#include "engine/input/KeypadDispatcher.h"

namespace engine {

void KeypadDispatcher::dispatchBackClicked() {
    callEach([](KeypadDelegate* d) { d->keyBackClicked(); });
}

}  // namespace engine
