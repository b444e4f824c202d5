/*
 * Turns the object by an amount scaled with frame time, so the spin rate is independent of frame
 * rate.
 */
#include "utils/Rotate.h"

#include "platform/content/Content.h"
#include "platform/core/World.h"

void Rotate::describe(lx::Fields<Rotate>& f) {
    f("speed", &Rotate::speed);
    f("eulerAngles", &Rotate::eulerAngles);
}

void Rotate::onFrame() {
    float dt = lx::time().deltaTime;
    lx::Vec3 step = eulerAngles * speed * dt;
    // Zero speed, angles or frame time leaves the transform untouched.
    if (step == lx::Vec3(0)) return;
    transform().rotate(step, lx::Space::Self);
}

LX_REGISTER_COMPONENT(Rotate, "Rotate")
