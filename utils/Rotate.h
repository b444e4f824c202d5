#pragma once
// Spins its object at a constant rate about its own axes.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {
template <class T> class Fields;
}

class Rotate : public lx::Component {
  public:
    static void describe(lx::Fields<Rotate>& f);

    /// Multiplier of eulerAngles.
    float speed = 0;
    /// Spin per second at speed 1, Euler degrees about the object's own axes.
    lx::Vec3 eulerAngles{0};

    void onFrame() override;
};
