#pragma once
// GL through libepoxy, and shaders written once for GL 3.3 core and GLES 3.0.
#include <epoxy/gl.h>

#include <string>

namespace lx::render {

/// Whether the current context is OpenGL ES.
bool isGles();
/// "#version ..." line and precision lines for the current context.
std::string shaderPrefix();
/// Compiles and links a program from shared sources; throws std::runtime_error with the log.
GLuint buildProgram(const char* name, const std::string& vertex, const std::string& fragment);

} // namespace lx::render
