#pragma once
// Shader sources shared by GL 3.3 core and GLES 3.0; Gl.cpp adds the version line.

namespace lx::render::shaders {

/// Fog shared by the fragment shaders that are drawn into the lit scene; put before their source.
inline constexpr const char* kFog = R"(
// Distance fog by the fragment's depth along the view: the value the depth buffer keeps, linear.
uniform vec4 uFog; // start, end, on, unused
uniform vec2 uClip;
uniform vec3 uFogColor;
vec3 foggedAt(vec3 c, float dist) {
    if (uFog.z < 0.5) return c;
    return mix(c, uFogColor, smoothstep(uFog.x, uFog.y, dist) * 0.85);
}
// The same from the depth of the fragment itself, for shaders that carry no view depth.
vec3 fogged(vec3 c) {
    float z = gl_FragCoord.z * 2.0 - 1.0;
    return foggedAt(c, 2.0 * uClip.x * uClip.y / (uClip.y + uClip.x - z * (uClip.y - uClip.x)));
}
)";

// Per instance: the model matrix, the normal matrix's columns (w: receives shadows, glossiness, 0)
// and the colour. The normal matrix comes from the CPU: an inverse per vertex costs the software
// rasterizer's vertex stage more than the whole per-instance upload.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iN0;
layout(location = 7) in vec4 iN1;
layout(location = 8) in vec4 iN2;
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uViewDepth; // depth along the view = dot(uViewDepth, world position)
#ifdef FLAT
// Flat faces light the same all over: only the shadow and the fog are left for each pixel.
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
flat out vec3 vBase;
flat out vec3 vSun;
flat out float vNdl;
#endif
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLight;
out float vDepth;
flat out vec4 vColor;
flat out vec2 vParams;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal;
    vColor = iColor;
    vParams = vec2(iN0.w, iN1.w);
    // The light's projection is orthographic: no divide by w.
    vLight = (uLightViewProj * w).xyz * 0.5 + 0.5;
    vDepth = dot(uViewDepth, w);
#ifdef FLAT
    vec3 n = normalize(vNormal);
    vNdl = max(dot(n, -uLightDir), 0.0);
    vBase = iColor.rgb * uAmbient * mix(0.75, 1.1, 0.5 + 0.5 * n.y);
    vSun = iColor.rgb * uLightColor * vNdl;
#endif
    gl_Position = uViewProj * w;
}
)";

// MATTE defined: the variant for surfaces without a highlight (glossiness 0), which skips it.
// FLAT defined as well: matte shapes with flat faces, lit per face in the vertex stage.
inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLight;
in float vDepth;
flat in vec4 vColor;
flat in vec2 vParams;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uShadowStrength;
uniform float uShadowOn;
uniform sampler2DShadow uShadow;
out vec4 oColor;
#ifdef FLAT
flat in vec3 vBase;
flat in vec3 vSun;
flat in float vNdl;
void main() {
    float lit = 1.0;
    vec3 p = vLight;
    if (uShadowOn > 0.5 && vParams.x > 0.5 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
        lit = texture(uShadow, vec3(p.xy, p.z - (0.0015 + 0.003 * (1.0 - vNdl))));
    vec3 c = vBase + vSun * mix(1.0 - uShadowStrength, 1.0, lit);
    oColor = vec4(foggedAt(c, vDepth), vColor.a);
}
#else
void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDir;
    float ndl = max(dot(n, toLight), 0.0);
    float lit = 1.0;
    vec3 p = vLight;
    if (uShadowOn > 0.5 && vParams.x > 0.5 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
        // One linear-filtered compare already blends the four nearest depths: soft enough.
        float bias = 0.0015 + 0.003 * (1.0 - ndl);
        lit = texture(uShadow, vec3(p.xy, p.z - bias));
    }
    float light = ndl * mix(1.0 - uShadowStrength, 1.0, lit);
    // Sky from above, warm bounce from the ground.
    vec3 ambient = uAmbient * mix(0.75, 1.1, 0.5 + 0.5 * n.y);
    vec3 c = vColor.rgb * (ambient + uLightColor * light);
#ifndef MATTE
    float gloss = vParams.y;
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(v + toLight);
    // (1 - (1 - x) k / 4)^4 follows x^k closely near the peak, for a fraction of pow's cost.
    float s = max(1.0 - (1.0 - max(dot(n, h), 0.0)) * mix(8.0, 80.0, gloss) * 0.25, 0.0);
    s *= s;
    c += uLightColor * (s * s * gloss * lit);
#endif
    oColor = vec4(foggedAt(c, vDepth), vColor.a);
}
#endif
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    if (c.a < 0.004) discard;
    oColor = vec4(fogged(c.rgb), c.a);
}
)";

// Put before kQuadFragment instead of kFog for the canvases: no fog code to pay for per pixel.
inline constexpr const char* kNoFog = R"(
vec3 fogged(vec3 c) { return c; }
)";

// Sky gradient on a fullscreen triangle at the far plane: drawn after the opaque meshes with the
// depth test on, it shades only the pixels nothing covers.
inline constexpr const char* kSkyVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vUv;
uniform vec3 uSkyLow;
uniform vec3 uSkyHigh;
out vec4 oColor;
void main() { oColor = vec4(mix(uSkyLow, uSkyHigh, smoothstep(0.0, 1.0, vUv.y)), 1.0); }
)";

// Contact shadow: a flat quad under each small caster, dark where it lies on what the depth
// texture holds and faded where that surface is nearer or farther (the object itself, a drop).
inline constexpr const char* kContactVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out float vStrength;
void main() {
    vUv = aUv;
    vStrength = aColor.a;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kContactFragment = R"(
in vec2 vUv;
in float vStrength;
uniform sampler2D uSceneDepth;
uniform vec2 uClip;
uniform vec2 uInvSize;
out vec4 oColor;
float linearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uClip.x * uClip.y / (uClip.y + uClip.x - z * (uClip.y - uClip.x));
}
void main() {
    float stored = texture(uSceneDepth, gl_FragCoord.xy * uInvSize).r;
    // The pass has no depth buffer bound: this is its depth test.
    if (stored < gl_FragCoord.z) discard;
    float scene = linearDepth(stored);
    float self = linearDepth(gl_FragCoord.z);
    float onSurface = 1.0 - smoothstep(0.02, 0.12 + 0.01 * self, abs(scene - self));
    vec2 c = vUv * 2.0 - 1.0;
    float falloff = 1.0 - smoothstep(0.35, 1.0, length(c));
    float a = vStrength * falloff * onSurface;
    if (a < 0.004) discard;
    oColor = vec4(0.0, 0.0, 0.0, a);
}
)";

} // namespace lx::render::shaders
