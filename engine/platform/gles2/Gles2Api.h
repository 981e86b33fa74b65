#pragma once
// The GL ES 2.0 headers, in one place (Debian's libgles-dev, Android's NDK and Emscripten's for
// WebGL 1 all put them here), and a helper of the GL calls' error checks. Nothing beyond core
// GL ES 2.0 is used, so WebGL 1 takes it too.

#include <GLES2/gl2.h>

namespace engine {

/// Drains the errors left from before, so the next glGetError speaks of what follows.
inline void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace engine
