#pragma once
// The one shader program every batch is drawn with.

#include "engine/platform/gles2/Gles2Api.h"

namespace engine {

/// Vertex attribute slots of the program (bound before linking).
enum Gles2Attribute : GLuint {
    kAttributePosition = 0,  // vec2, target pixels
    kAttributeTexCoord = 1,  // vec2, 0 to 1 across the texture, origin at its first row
    kAttributeColor = 2,     // vec4 from unsigned bytes, multiplies the texel
};

/// The batch program: texel times colour. Its sampler reads texture unit 0; u_scale maps target pixels to clip space (2 / width,
/// 2 / height). 0 (logged with the compiler's words) when it cannot be made.
GLuint makeBatchProgram(GLint* scaleUniform);

}  // namespace engine
