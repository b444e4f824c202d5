/*
 * Converts a box of six limits to and from JSON, with one table linking each field name to its
 * member for both directions. Infinite limits travel as strings because JSON has no number for
 * them.
 */
#include "utils/Boundaries.h"

namespace lx {

namespace {
struct Limit {
    const char* name;
    float Orvix::Utils::Boundaries::*member;
    bool isMin;
};
constexpr Limit kLimits[] = {
    {"xmin", &Orvix::Utils::Boundaries::xmin, true}, {"xmax", &Orvix::Utils::Boundaries::xmax, false},
    {"ymin", &Orvix::Utils::Boundaries::ymin, true}, {"ymax", &Orvix::Utils::Boundaries::ymax, false},
    {"zmin", &Orvix::Utils::Boundaries::zmin, true}, {"zmax", &Orvix::Utils::Boundaries::zmax, false},
};
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Fields that are absent keep the value `v` came with, which is unbounded for a new box.
void Codec<Orvix::Utils::Boundaries>::read(const Json& j, Orvix::Utils::Boundaries& v, LoadContext& c) {
    if (!j.is_object()) c.fail("expected an object, found " + jsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Push p(c, it.key());
        const Limit* limit = nullptr;
        for (auto& l : kLimits)
            if (it.key() == l.name) limit = &l;
        // The pointer is used below, so this relies on fail() not returning.
        if (!limit) c.fail("unknown field");
        const Json& x = it.value();
        if (x.is_null()) {
            // Null opens the side it names: minus infinity for "xmin", plus infinity for "xmax".
            v.*(limit->member) = limit->isMin ? -kInf : kInf;
        } else if (x.is_string() && (x == "inf" || x == "-inf")) {
            v.*(limit->member) = x == "inf" ? kInf : -kInf;
        } else {
            Codec<float>::read(x, v.*(limit->member), c);
        }
    }
}

Json Codec<Orvix::Utils::Boundaries>::write(const Orvix::Utils::Boundaries& v, const GameObject*) {
    Json j = Json::object();
    for (auto& l : kLimits) {
        float x = v.*(l.member);
        if (std::isinf(x))
            j[l.name] = x > 0 ? "inf" : "-inf";
        else
            j[l.name] = x;
    }
    return j;
}

} // namespace lx
