#pragma once
// The GL ES 2.0 headers, in one place: Debian's (libgles-dev), Android's NDK and Emscripten's
// (WebGL 1) all put them here. Nothing beyond core GL ES 2.0 is used, so WebGL 1 takes it too.

#include <GLES2/gl2.h>
