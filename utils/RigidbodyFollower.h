#pragma once
// Pulls its rigid body towards a target like a spring.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace lx {
template <class T> class Fields;
class Rigidbody;
} // namespace lx

class RigidbodyFollower : public lx::Component {
  public:
    static void describe(lx::Fields<RigidbodyFollower>& f);

    /// The object to follow; may be empty.
    lx::Ref<lx::Transform> target;
    /// Pull per metre of distance, newtons.
    float force = 300;

    void onCreate() override;
    void onFrame() override;

  private:
    lx::Ref<lx::Rigidbody> rb;
};
