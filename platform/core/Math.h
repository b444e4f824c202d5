#pragma once
// Value types and the engine's maths rules: vectors normalise to zero below 1e-5,
// Euler angles are degrees applied Z, then X, then Y; +Z is forward, +Y is up.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, each channel in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
};

inline constexpr float kNormalizeEpsilon = 0.00001f;

/// Unit vector of v, or zero when |v| is below 1e-5.
inline Vec3 normalized(Vec3 v) {
    float m = glm::length(v);
    return m > kNormalizeEpsilon ? v / m : Vec3(0);
}
inline Vec2 normalized(Vec2 v) {
    float m = glm::length(v);
    return m > kNormalizeEpsilon ? v / m : Vec2(0);
}

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

/// Rotation from Euler angles in degrees (applied Z, then X, then Y).
Quat fromEuler(Vec3 degrees);
/// Euler angles in degrees, each in [0, 360), of a rotation.
Vec3 toEuler(Quat q);
/// Rotation whose forward is `forward` and whose up leans to `up`; identity for a zero forward.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);
/// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);
/// Rotates `from` towards `to` by at most `maxDegrees`.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
/// Moves `current` towards `target` by at most `maxDelta`.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
/// Linear interpolation clamped to t in [0, 1].
inline float lerp(float a, float b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
}
/// Smoothly damps `current` to `target`; `velocity` carries state between calls.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

} // namespace lx
