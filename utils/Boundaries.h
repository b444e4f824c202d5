#pragma once
// An axis-aligned box; a new one is unbounded on every axis.
#include "platform/content/Fields.h"

#include <limits>

namespace Orvix::Utils {

struct Boundaries {
    float xmin = -std::numeric_limits<float>::infinity();
    float xmax = std::numeric_limits<float>::infinity();
    float ymin = -std::numeric_limits<float>::infinity();
    float ymax = std::numeric_limits<float>::infinity();
    float zmin = -std::numeric_limits<float>::infinity();
    float zmax = std::numeric_limits<float>::infinity();
    bool operator==(const Boundaries&) const = default;
};

} // namespace Orvix::Utils

namespace lx {
/// Authored as an object of the six limits; an omitted, null, "inf" or "-inf" limit is unbounded.
template <> struct Codec<Orvix::Utils::Boundaries> {
    static void read(const Json& j, Orvix::Utils::Boundaries& v, LoadContext& c);
    static Json write(const Orvix::Utils::Boundaries& v, const GameObject*);
};
} // namespace lx
