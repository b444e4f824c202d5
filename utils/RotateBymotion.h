#pragma once
// Turns its object towards the way it moves, at a limited rate.
#include "platform/core/Component.h"
#include "utils/VelocityUtil.h"

#include <memory>

namespace lx {
template <class T> class Fields;
}

namespace Code::Utils {

class RotateBymotion : public lx::Component {
  public:
    static void describe(lx::Fields<RotateBymotion>& f);

    /// Largest turn per second, degrees.
    float rotateSpeed = 45;

    void onCreate() override;
    void onPhysicsStep() override;

  private:
    std::unique_ptr<Orvix::Utils::VelocityUtil> velocityUtil;
};

} // namespace Code::Utils
