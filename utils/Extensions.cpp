/*
 * Small stateless helpers for mapping ranges, ordinal suffixes, comparing rotations and random
 * signs. The float versions let bad ranges through as infinity or NaN, while the integer one
 * throws.
 */
#include "utils/Extensions.h"

#include <cmath>
#include <limits>

namespace Orvix::Utils {

// Does not clamp: from 0..10 to 0..100, 5 gives 50 and 15 gives 150.
float Extensions::Remap(float from, float fromMin, float fromMax, float toMin, float toMax) {
    return (from - fromMin) / (fromMax - fromMin) * (toMax - toMin) + toMin;
}

std::string Extensions::ToOrdinal(int32_t value) {
    int n = value % 100; // keeps the sign, as the rule wants
    // Tested before the last digit, so 112 gives "th" while 22 gives "nd". Negative values match
    // no case: -1 gives "th".
    if (n == 11 || n == 12 || n == 13) return "th";
    switch (n % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

// The absolute value makes q and -q equal, as both describe the same rotation. Expects unit
// quaternions.
bool Extensions::Approximately(lx::Quat a, lx::Quat b, float acceptableRange) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return 1 - std::abs(dot) < acceptableRange;
}

// Works in 64 bits and checks each stage. Multiplying before dividing keeps precision: 7 from
// 0..10 to 0..5 is 35 / 10, giving 3.
int32_t Extensions::Remap(int32_t from, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax) {
    if (fromMin == fromMax) throw std::domain_error("Remap: division by zero (empty source range)");
    auto fits = [](int64_t v) {
        return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    };
    int64_t offset = int64_t(from) - fromMin, width = int64_t(toMax) - toMin,
            span = int64_t(fromMax) - fromMin;
    if (!fits(offset) || !fits(width) || !fits(span))
        throw std::overflow_error("Remap: a range is wider than 32 bits");
    int64_t product = offset * width;
    if (!fits(product)) throw std::overflow_error("Remap: the product does not fit in 32 bits");
    int64_t result = int64_t(toMin) + product / span; // C++ division truncates toward zero
    if (!fits(result)) throw std::overflow_error("Remap: the result does not fit in 32 bits");
    return static_cast<int32_t>(result);
}

float Extensions::LinearRemap(float value, float valueRangeMin, float valueRangeMax, float newRangeMin,
                              float newRangeMax) {
    return (value - valueRangeMin) / (valueRangeMax - valueRangeMin) * (newRangeMax - newRangeMin) +
           newRangeMin;
}

// Flips the sign rather than forcing it negative, so -5 can become 5.
int32_t Extensions::WithRandomSign(int32_t value, float negativeProbability) {
    float u = lx::random::value();
    // Negating the smallest integer wraps to itself instead of overflowing.
    return u < negativeProbability ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

} // namespace Orvix::Utils
