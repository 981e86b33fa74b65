/*
 * Builds the GL program that multiplies a texel by a vertex colour, from two shader sources held
 * as string constants. makeBatchProgram compiles the vertex shader, then the fragment shader,
 * fixes the attribute slots, links, and points the sampler at its texture unit. A failed step
 * passes 0 on to the next, so later steps are skipped and the caller gets 0. It works on the
 * current GL context and leaves the new program in use.
 */
#include "engine/platform/gles2/Gles2Program.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

// GLSL ES 1.00, as GL ES 2 and WebGL 1 take it.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec2 u_scale;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// Texture coordinates want all the precision there is (a big picture has thousands of texels
// across); colours do with medium.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Shaders and programs have separate GL queries, so the flag must match the kind of object passed.
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length, so 1 is an empty log.
    if (length <= 1) return "no message";
    std::string text(size_t(length), '\0');
    if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    // Cuts the null off: "error" is reported as length 6 and ends up as 5 characters.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader, so it is read before the shader is deleted.
        log("GL ES 2 renderer: the %s shader does not compile: %s", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
            infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint makeBatchProgram(GLint* scaleUniform) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    // Not tried when the vertex shader failed.
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    GLuint program = vs && fs ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Slots take effect at the next link, so all three are bound before glLinkProgram.
        glBindAttribLocation(program, kAttributePosition, "a_position");
        glBindAttribLocation(program, kAttributeTexCoord, "a_texCoord");
        glBindAttribLocation(program, kAttributeColor, "a_color");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            log("GL ES 2 renderer: the program does not link: %s", infoLog(program, true).c_str());
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Linked, the program keeps what it needs of them.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    // On failure *scaleUniform is left untouched.
    if (!program) return 0;
    // glUniform1i writes to the program in use, so this comes first.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    *scaleUniform = glGetUniformLocation(program, "u_scale");
    return program;
}

}  // namespace engine
