#pragma once
// Shader sources shared by GL 3.3 core and GLES 3.0; Gl.cpp adds the version line.
//
// On a software rasterizer every instruction of a fragment shader is paid at every pixel, and
// every varying costs its interpolation there too: what does not change across a triangle is
// worked out per vertex (or per face, as flat varyings), and the fragment shaders keep only what
// does: the shadow-map compare, the highlight of round shapes, the fog's curve.

namespace lx::render::shaders {

/// Distance fog by the depth along the view; put before the shaders that use it.
inline constexpr const char* kFog = R"(
// factor = smoothstep(start, end, depth) * 0.85, from t = clamp(depth * x + y); 0 with no fog.
uniform vec2 uFogRange;
uniform vec3 uFogColor;
float fogAt(float depth) {
    float t = clamp(depth * uFogRange.x + uFogRange.y, 0.0, 1.0);
    return t * t * (2.55 - 1.7 * t);
}
)";

// Vertices come in the world already, with the colour and surface of their mesh: the renderer
// places each mesh's vertices itself and sends a pass in one draw, since the software driver pays
// more for every instance of an instanced draw than the placing costs. aParams: receives shadows
// (0 or 1), glossiness, and the depth along the view of the shape's centre.
//
// uShadowMatrix takes a world position to the shadow map's texture coordinates and depth. A
// surface that takes no shadow gets a reference depth below every texel, which the compare
// passes: the fragment shader samples without a branch. The map's one-texel rim is always clear,
// so what lies outside the map is lit, as it must be.
//
// FLAT defined: shapes with flat faces (cubes, planes, quads), whose light is the same all over a
// face but for the highlight, which changes little across faces this small on screen: all of it
// is worked out per vertex, leaving the shadow and the fog to each pixel. SHAPE_FOG defined too
// (with kFog before the source): shapes small against the fog's depth take the fog of their
// centre, folded into their light, and no fog is left to the pixels.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aParams;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowOn;
uniform vec4 uViewDepth; // depth along the view = dot(uViewDepth, world position)
uniform vec3 uLightDir;
out vec3 vLight;
#ifndef SHAPE_FOG
out float vDepth;
#endif
#ifdef FLAT
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
flat out vec3 vBase;
flat out vec3 vSun;
flat out float vAlpha;
out float vGloss;
#else
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
flat out vec2 vShine; // the highlight's sharpness / 4, glossiness
#endif
void main() {
    vec4 w = vec4(aPos, 1.0);
    vec3 n = normalize(aNormal);
    float ndl = max(dot(n, -uLightDir), 0.0);
    vLight = (uShadowMatrix * w).xyz;
    vLight.z -= 0.0015 + 0.003 * (1.0 - ndl);
    if (uShadowOn < 0.5 || aParams.x < 0.5) vLight.z = -1.0;
#ifndef SHAPE_FOG
    vDepth = dot(uViewDepth, w);
#endif
#ifdef FLAT
    // Sky from above, warm bounce from the ground.
    vBase = aColor.rgb * uAmbient * mix(0.75, 1.1, 0.5 + 0.5 * n.y);
    vSun = aColor.rgb * uLightColor * ndl;
    vAlpha = aColor.a;
    float gloss = aParams.y;
    vec3 h = normalize(normalize(uEye - w.xyz) - uLightDir);
    // (1 - (1 - x) k / 4)^4 follows x^k closely near the peak, for a fraction of pow's cost.
    float s = max(1.0 - (1.0 - max(dot(n, h), 0.0)) * mix(8.0, 80.0, gloss) * 0.25, 0.0);
    s *= s;
    vGloss = s * s * gloss;
#ifdef SHAPE_FOG
    float fog = fogAt(aParams.z);
    vBase = mix(vBase, uFogColor, fog);
    vSun *= 1.0 - fog;
    vGloss *= 1.0 - fog;
#endif
#else
    vNormal = n;
    vWorld = w.xyz;
    vColor = aColor;
    vShine = vec2(mix(8.0, 80.0, aParams.y) * 0.25, aParams.y);
#endif
    gl_Position = uViewProj * w;
}
)";

// MATTE defined: round surfaces without a highlight (glossiness 0), which skip it.
inline constexpr const char* kMeshFragment = R"(
in vec3 vLight;
#ifndef SHAPE_FOG
in float vDepth;
#endif
uniform vec3 uLightColor;
uniform float uShadowStrength;
uniform sampler2DShadow uShadow;
out vec4 oColor;
#ifdef FLAT
flat in vec3 vBase;
flat in vec3 vSun;
flat in float vAlpha;
in float vGloss;
void main() {
    // One linear-filtered compare already blends the four nearest depths: soft enough.
    float lit = texture(uShadow, vLight);
    vec3 c = vBase + vSun * (1.0 - uShadowStrength * (1.0 - lit)) + uLightColor * (vGloss * lit);
#ifdef SHAPE_FOG
    oColor = vec4(c, vAlpha);
#else
    oColor = vec4(mix(c, uFogColor, fogAt(vDepth)), vAlpha);
#endif
}
#else
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
flat in vec2 vShine;
uniform vec3 uLightDir;
uniform vec3 uAmbient;
uniform vec3 uEye;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDir;
    float ndl = max(dot(n, toLight), 0.0);
    float lit = texture(uShadow, vLight);
    float light = ndl * (1.0 - uShadowStrength * (1.0 - lit));
    // Sky from above, warm bounce from the ground.
    vec3 ambient = uAmbient * mix(0.75, 1.1, 0.5 + 0.5 * n.y);
    vec3 c = vColor.rgb * (ambient + uLightColor * light);
#ifndef MATTE
    vec3 h = normalize(normalize(uEye - vWorld) + toLight);
    float s = max(1.0 - (1.0 - max(dot(n, h), 0.0)) * vShine.x, 0.0);
    s *= s;
    c += uLightColor * (s * s * vShine.y * lit);
#endif
    oColor = vec4(mix(c, uFogColor, fogAt(vDepth)), vColor.a);
}
#endif
)";

// Shadow casters, in the world like the lit meshes' vertices.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// Quads: world text, sprites, markers and particles (FOG defined, with kFog before the vertex
// source), and the interface. Quads are small: each takes the fog of one corner, the last of both
// its triangles, folded into its colour unless a picture is to be fogged. PLAIN
// defined: the vertex colour alone, no texture read; COVERAGE: a one-channel texture (glyphs,
// round shapes) is the alpha; otherwise the texture is a picture, tinted. Quads never write depth:
// a clear pixel blends to what was there, and with no discard the depth test runs before the shader.
// A quad's corners share one colour: flat, it costs no interpolation at each pixel.
inline constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
flat out vec4 vColor;
#ifdef FOG
uniform vec4 uViewDepth;
#if !defined(PLAIN) && !defined(COVERAGE)
flat out float vFog;
#endif
#endif
void main() {
    vUv = aUv;
    vColor = aColor;
#ifdef FOG
    float fog = fogAt(dot(uViewDepth, vec4(aPos, 1.0)));
#if defined(PLAIN) || defined(COVERAGE)
    vColor.rgb = mix(aColor.rgb, uFogColor, fog);
#else
    vFog = fog;
#endif
#endif
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
#if defined(FOG) && !defined(PLAIN) && !defined(COVERAGE)
uniform vec3 uFogColor;
flat in float vFog;
#endif
void main() {
#if defined(PLAIN)
    vec4 c = vColor;
#else
#if defined(COVERAGE)
    vec4 c = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
#else
    vec4 c = texture(uTex, vUv) * vColor;
#endif
#endif
#if defined(FOG) && !defined(PLAIN) && !defined(COVERAGE)
    c.rgb = mix(c.rgb, uFogColor, vFog);
#endif
    oColor = c;
}
)";

// Sky on a fullscreen triangle at the far plane: drawn after the opaque meshes with the depth
// test on, it shades only the pixels nothing covers. A plain gradient, interpolated from the
// corners: nothing is left to work out per pixel.
inline constexpr const char* kSkyVertex = R"(
uniform vec3 uSkyLow;
uniform vec3 uSkyHigh;
out vec3 vSky;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vSky = mix(uSkyLow, uSkyHigh, p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vSky;
out vec4 oColor;
void main() { oColor = vec4(vSky, 1.0); }
)";

// The frame drawn aside, copied pixel for pixel to the target by one full-screen triangle.
inline constexpr const char* kCopyVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(
uniform sampler2D uFrame;
out vec4 oColor;
void main() { oColor = texelFetch(uFrame, ivec2(gl_FragCoord.xy), 0); }
)";

// Contact shadow: a flat quad under each small caster, dark where it lies on what the depth
// texture holds and faded where that surface is nearer or farther (the object itself, a drop).
// The gap between the two surfaces is measured along the view from their depth-buffer values:
// over the few hundredths of a unit that matter, the buffer's curve is a straight line whose
// slope at the quad is worked out per vertex, as is the fade's width there: vGap.x * (difference
// of the buffer values) - vGap.y runs from 0 where the fade starts to 1 where it ends.
inline constexpr const char* kContactVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uViewDepth;
uniform vec2 uClip;
out vec2 vUv;
flat out float vStrength;
out vec2 vGap;
void main() {
    vUv = aUv * 2.0 - 1.0;
    vStrength = aColor.a;
    float self = dot(uViewDepth, vec4(aPos, 1.0));
    // d(depth along the view) / d(buffer value) = depth^2 (far - near) / (near far)
    float slope = self * self * (uClip.y - uClip.x) / (uClip.x * uClip.y);
    // The fade starts 0.02 units off the surface and ends 0.12 + 0.01 * depth off it.
    float width = 1.0 / (0.1 + 0.01 * self);
    vGap = vec2(slope * width, 0.02 * width);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// OWN_DEPTH defined: drawn with no depth buffer bound, the shader makes its own depth test.
// Otherwise the pass's depth test rejects what lies in front before the shader runs, and a fully
// faded pixel blends to what was there: no discard, which would keep the test until after it.
inline constexpr const char* kContactFragment = R"(
in vec2 vUv;
flat in float vStrength;
in vec2 vGap;
uniform sampler2D uSceneDepth;
out vec4 oColor;
void main() {
    float stored = texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r;
#ifdef OWN_DEPTH
    if (stored < gl_FragCoord.z) discard;
#endif
    float gap = clamp((stored - gl_FragCoord.z) * vGap.x - vGap.y, 0.0, 1.0);
    float onSurface = 1.0 - gap * gap * (3.0 - 2.0 * gap);
    float falloff = 1.0 - smoothstep(0.35, 1.0, length(vUv));
    oColor = vec4(0.0, 0.0, 0.0, vStrength * falloff * onSurface);
}
)";

} // namespace lx::render::shaders
