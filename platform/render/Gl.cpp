/*
 * Builds linked programs from GLSL shared by desktop GL and GLES. buildProgram sends both stages
 * through compile, which prepends shaderPrefix, so sources must not bring their own #version line.
 * A context must be current first, and the caller owns the returned program.
 */
#include "platform/render/Gl.h"

#include <stdexcept>

namespace lx::render {

bool isGles() {
    return !epoxy_is_desktop_gl();
}

std::string shaderPrefix() {
    // GLES fragment shaders have no default precision for float or sampler2DShadow, so both are
    // declared here.
    if (isGles()) return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

namespace {
GLuint compile(const char* name, GLenum kind, const std::string& src) {
    GLuint s = glCreateShader(kind);
    std::string full = shaderPrefix() + src;
    const char* p = full.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader ") + name +
                                 (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " + log);
    }
    return s;
}
} // namespace

GLuint buildProgram(const char* name, const std::string& vertex, const std::string& fragment) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // While attached, the shaders are only marked for deletion; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("program ") + name + ": " + log);
    }
    return p;
}

} // namespace lx::render
