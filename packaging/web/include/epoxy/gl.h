#pragma once
// The browser's WebGL 2 is OpenGL ES 3.0: the game's GL calls go straight to it, with the few
// queries the game asks of its GL loader answered for that API.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}
inline int epoxy_gl_version() {
    return 30;
}
inline int epoxy_glsl_version() {
    return 300;
}
inline bool epoxy_has_gl_extension(const char*) {
    return false;
}
