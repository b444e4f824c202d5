#pragma once
// Numeric, random and component helpers; each takes the value it works on first.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvix::Utils {

class Extensions {
  public:
    /// Linear map of `from` from [fromMin, fromMax] onto [toMin, toMax]; extrapolates, never clamps.
    static float Remap(float from, float fromMin, float fromMax, float toMin, float toMax);
    /// English ordinal suffix of `value` ("st", "nd", "rd", "th"), without the number.
    static std::string ToOrdinal(int32_t value);

    /// A uniformly drawn element; std::out_of_range when `items` is empty.
    template <class T, size_t N> static const T& RandomElement(const std::array<T, N>& items) {
        return pick(std::span<const T>(items.data(), items.size()));
    }
    template <class T> static const T& RandomElement(const std::vector<T>& items) {
        return pick(std::span<const T>(items.data(), items.size()));
    }

    /// The object's first component of type T, added (with an error-level notice) when missing.
    template <class T> static T* GetOrAddComponent(lx::GameObject& go) {
        if (T* found = go.getComponent<T>()) return found;
        lx::log::error("ORVIX -- Component Added!", &go);
        return go.addComponent<T>();
    }

    /// Whether two rotations are within `acceptableRange` (1 - |dot|, strict); q and -q count as equal.
    static bool Approximately(lx::Quat quatA, lx::Quat value, float acceptableRange);
    /// Integer map, product before division, truncating; std::domain_error for an empty source range,
    /// std::overflow_error when a step leaves 32 bits.
    static int32_t Remap(int32_t from, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax);
    /// The same map as the float Remap under its own argument names.
    static float LinearRemap(float value, float valueRangeMin, float valueRangeMax, float newRangeMin,
                             float newRangeMax);
    /// `-value` with probability `negativeProbability` (u < p, u drawn in [0, 1]), else `value`.
    static int32_t WithRandomSign(int32_t value, float negativeProbability);

  private:
    template <class T> static const T& pick(std::span<const T> items) {
        int count = static_cast<int>(items.size());
        int i = lx::random::range(0, count);
        if (i < 0 || i >= count) throw std::out_of_range("RandomElement: the collection is empty");
        return items[static_cast<size_t>(i)];
    }
};

} // namespace Orvix::Utils
