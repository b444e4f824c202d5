/*
 * Maps between world, viewport and screen space for a perspective camera. worldToScreenPoint()
 * chains the view and projection matrices, and the aspect and pixel sizes come from the shared
 * Screen.
 */
#include "platform/graphics/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/graphics/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace lx {

Camera* Camera::main() {
    if (!World::hasCurrent()) return nullptr;
    return World::current().scene().findObjectOfType<Camera>();
}

float Camera::aspect() const {
    return Screen::get().aspect();
}

Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    return Screen::get().screenToViewport(screen);
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
    const Screen& s = Screen::get();
    return {v.x * float(s.width), v.y * float(s.height), v.z};
}

Mat4 Camera::viewMatrix() const {
    // Our cameras look along +Z; GL's look down -Z, so mirror Z after the inverse pose.
    Mat4 pose = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    // Keeps the clip range valid whatever is authored: near 5 with far 2 gives a far plane at
    // 5.01.
    float n = nearClip > 0.001f ? nearClip : 0.001f;
    float f = farClip > n + 0.01f ? farClip : n + 0.01f;
    return glm::perspective(glm::radians(fieldOfView), aspect(), n, f);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec4 clip = projectionMatrix() * viewMatrix() * Vec4(world, 1);
    Vec3 local = transform().inverseTransformPoint(world);
    // A point in the camera's own plane has w near 0 and no finite projection, so x and y become
    // 0.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, local.z};
    Vec2 ndc = Vec2(clip) / clip.w;
    const Screen& s = Screen::get();
    // Maps -1..1 to pixels: x = 0.5 on a width of 800 gives 600.
    return {(ndc.x * 0.5f + 0.5f) * float(s.width), (ndc.y * 0.5f + 0.5f) * float(s.height), local.z};
}

} // namespace lx

LX_REGISTER_COMPONENT(lx::Camera, "Camera")
