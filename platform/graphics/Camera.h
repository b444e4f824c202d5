#pragma once
// A perspective camera looking along its object's +Z; the first active one is the main camera.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

/// Extra buffers a camera renders for effects; flags.
enum class DepthTextureMode : int { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };

template <> struct EnumFlags<DepthTextureMode> : std::true_type {};
template <> struct EnumNames<DepthTextureMode> {
    static const std::vector<std::pair<const char*, DepthTextureMode>>& names() {
        static const std::vector<std::pair<const char*, DepthTextureMode>> n{
            {"None", DepthTextureMode::None},
            {"Depth", DepthTextureMode::Depth},
            {"DepthNormals", DepthTextureMode::DepthNormals},
            {"MotionVectors", DepthTextureMode::MotionVectors}};
        return n;
    }
};

class Camera : public Component {
  public:
    /// Vertical field of view in degrees.
    float fieldOfView = 45;
    /// Near clip distance in metres.
    float nearClip = 0.3f;
    /// Far clip distance in metres.
    float farClip = 200;
    /// Colour of the background.
    Color clearColor{0.55f, 0.78f, 0.95f, 1};
    /// Buffers rendered besides colour (Depth makes the renderer keep a depth texture).
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    /// Distance fog start and end in metres, applied from the depth texture when it is rendered.
    float fogStart = 30;
    float fogEnd = 120;

    static void describe(Fields<Camera>& f) {
        f("fieldOfView", &Camera::fieldOfView)("nearClip", &Camera::nearClip)("farClip", &Camera::farClip)(
            "clearColor", &Camera::clearColor)("depthTextureMode", &Camera::depthTextureMode)(
            "fogStart", &Camera::fogStart)("fogEnd", &Camera::fogEnd);
    }

    /// The first active camera of the running scene, or nullptr.
    static Camera* main();

    /// Whether the depth buffer is rendered to a texture.
    bool rendersDepth() const { return (int(depthTextureMode) & int(DepthTextureMode::Depth)) != 0; }
    /// Screen pixels (origin bottom left) to viewport units in [0, 1], using the window size.
    Vec3 screenToViewportPoint(Vec3 screen) const;
    /// Viewport units to screen pixels.
    Vec3 viewportToScreenPoint(Vec3 viewport) const;
    /// World point to screen pixels (z: distance in front of the camera in metres).
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// Width over height of what the camera draws into.
    float aspect() const;

    /// World-to-view matrix (GL convention: the view looks down -Z).
    Mat4 viewMatrix() const;
    /// Projection matrix for the current aspect.
    Mat4 projectionMatrix() const;
};

} // namespace lx
