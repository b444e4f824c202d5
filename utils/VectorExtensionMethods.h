#pragma once
// Vector and quaternion helpers, and a first-match search; each takes the value it works on first.
#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace Orvix::Utils {

class VectorExtensionMethods {
  public:
    static lx::Vec2 xy(lx::Vec3 v) { return {v.x, v.y}; }
    static lx::Vec3 WithX(lx::Vec3 v, float x) { return {x, v.y, v.z}; }
    static lx::Vec3 WithY(lx::Vec3 v, float y) { return {v.x, y, v.z}; }
    static lx::Vec3 WithZ(lx::Vec3 v, float z) { return {v.x, v.y, z}; }
    static lx::Vec2 WithX(lx::Vec2 v, float x) { return {x, v.y}; }
    static lx::Vec2 WithY(lx::Vec2 v, float y) { return {v.x, y}; }
    static lx::Vec3 WithZ(lx::Vec2 v, float z) { return {v.x, v.y, z}; }

    /// Foot of the perpendicular from `point` on the line through the origin along the axis;
    /// with `isNormalized` the axis is trusted as given.
    static lx::Vec3 NearestPointOnAxis(lx::Vec3 axisDirection, lx::Vec3 point, bool isNormalized = false);
    /// Unit direction from `left` towards `right`; zero for equal points.
    static lx::Vec3 GetDirection(lx::Vec3 right, lx::Vec3 left);
    static lx::Vec2 GetDirection(lx::Vec2 right, lx::Vec2 left);
    /// Foot of the perpendicular from `point` on the line through `pointOnLine`.
    static lx::Vec3 NearestPointOnLine(lx::Vec3 lineDirection, lx::Vec3 point, lx::Vec3 pointOnLine,
                                       bool isNormalized = false);

    /// `input` raised to `power` (not-a-number for the zero quaternion).
    static lx::Quat Pow(lx::Quat input, float power);
    /// Quaternion exponential.
    static lx::Quat Exp(lx::Quat input);
    /// Four-component length.
    static float Magnitude(lx::Quat input);
    /// Every component times `scalar`, not renormalised.
    static lx::Quat ScalarMultiply(lx::Quat input, float scalar);

    /// Position of the first element that `predicate` accepts, or -1. A missing (null) `items` or
    /// `predicate` is std::invalid_argument naming it; errors of the predicate pass through.
    template <class Range, class Pred> static int32_t FindIndex(const Range* items, const Pred& predicate) {
        if (!items) throw std::invalid_argument("items");
        if constexpr (isNullable<Pred>)
            if (!predicate) throw std::invalid_argument("predicate");
        int32_t i = 0;
        for (const auto& item : *items) {
            if (predicate(item)) return i;
            ++i;
        }
        return -1;
    }
    template <class Range, class Pred>
    requires(!std::is_pointer_v<Range>) static int32_t FindIndex(const Range& items, const Pred& predicate) {
        return FindIndex(&items, predicate);
    }

  private:
    template <class P> static constexpr bool isNullable = std::is_pointer_v<P> || requires(const P& p) {
        typename P::result_type;
        { p == nullptr } -> std::convertible_to<bool>;
    };
};

} // namespace Orvix::Utils
