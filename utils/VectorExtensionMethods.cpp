/*
 * Projects points onto lines and raises quaternions to powers. Pow splits its input into length,
 * angle and axis, scales the angle, then rebuilds the result through Exp and the length raised to
 * the same power.
 */
#include "utils/VectorExtensionMethods.h"

#include <algorithm>
#include <cmath>

namespace Orvix::Utils {

using lx::normalized;
using lx::Quat;
using lx::Vec2;
using lx::Vec3;

Vec3 VectorExtensionMethods::NearestPointOnAxis(Vec3 axis, Vec3 point, bool isNormalized) {
    if (!isNormalized) axis = normalized(axis);
    // Needs a unit axis: (2,0,0) passed as normalized with point (3,4,0) gives (12,0,0), not
    // (3,0,0).
    return axis * glm::dot(axis, point);
}

Vec3 VectorExtensionMethods::GetDirection(Vec3 right, Vec3 left) {
    return normalized(right - left);
}
Vec2 VectorExtensionMethods::GetDirection(Vec2 right, Vec2 left) {
    return normalized(right - left);
}

Vec3 VectorExtensionMethods::NearestPointOnLine(Vec3 dir, Vec3 point, Vec3 pointOnLine, bool isNormalized) {
    if (!isNormalized) dir = normalized(dir);
    return pointOnLine + dir * glm::dot(point - pointOnLine, dir);
}

float VectorExtensionMethods::Magnitude(Quat q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

Quat VectorExtensionMethods::ScalarMultiply(Quat q, float s) {
    // The constructor takes w first.
    return Quat(q.w * s, q.x * s, q.y * s, q.z * s);
}

Quat VectorExtensionMethods::Exp(Quat q) {
    Vec3 v(q.x, q.y, q.z);
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    Vec3 n = normalized(v);
    float a = std::exp(q.w);
    float s = std::sin(len);
    // With no vector part, the sine is 0 and only w remains, as e to the power w.
    return Quat(a * std::cos(len), a * (n.x * s), a * (n.y * s), a * (n.z * s));
}

Quat VectorExtensionMethods::Pow(Quat q, float t) {
    float m = Magnitude(q);
    Vec3 n = normalized(Vec3(q.x, q.y, q.z));
    // Rounding can put w / m a hair above 1 for unit quaternions; clamp keeps not-a-number as is.
    float theta = std::acos(std::clamp(q.w / m, -1.0f, 1.0f));
    // theta is half the rotation angle: a 90 degree turn has theta 45, and t = 0.5 makes it 22.5,
    // a 45 degree turn.
    Quat pure = ScalarMultiply(Quat(0, n.x, n.y, n.z), theta * t);
    return ScalarMultiply(Exp(pure), std::pow(m, t));
}

} // namespace Orvix::Utils
