#pragma once
// Keeps a set of objects in view: the rig turns its object to pitch/yaw/roll and moves it
// back until every target, grown by the paddings, lies inside the screen.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace lx {

class Camera;

class CameraRig : public Component {
  public:
    /// Objects kept in view, by path in the same file.
    std::vector<Ref<Transform>> targets;
    /// Objects with this tag are kept in view too (found again every frame); empty for none.
    std::string targetTag;
    /// Objects carrying a component of this registered type ("Character") are kept in view too.
    std::string targetComponent;
    /// Rotation about the right axis in degrees (looking down is positive).
    float pitch = 50;
    /// Rotation about the up axis in degrees.
    float yaw = 0;
    /// Rotation about the view axis in degrees.
    float roll = 0;
    /// Room left above the targets in metres, in the view's plane.
    float paddingUp = 1;
    /// Room left below the targets in metres, in the view's plane.
    float paddingDown = 1;
    /// Room left of the targets in metres, in the view's plane.
    float paddingLeft = 1;
    /// Room right of the targets in metres, in the view's plane.
    float paddingRight = 1;
    /// Seconds of scaled game time the rig takes to catch up with its framing (0 = at once).
    float moveSmoothTime = 0.19f;
    /// Nearest distance kept from the targets in metres, so a single target is not filled into the screen.
    float minDistance = 6;
    /// Share of the screen's height, from the bottom, that the framing may fill (the rest is covered
    /// by the interface); 1 for the whole screen.
    float viewTop = 1;
    /// Share of the screen's height, from the bottom, that the interface covers there (0: none).
    float viewBottom = 0;
    /// Farthest a kept target may lie in front of the camera, metres (0: no limit). Where the targets
    /// do not fit that close, the rig comes closer and keeps the first `keepInView` points in view,
    /// then as many of the next `preferInView` as it can, centred on the rest. The kept points stay in
    /// view even where they do not fit that close: the rig then stays as far back as they need.
    float maxDepth = 0;
    int keepInView = 0;
    int preferInView = 0;
    /// Extra room around the kept points, metres, when the rig comes closer: what must stay in view
    /// stays clear of the screen's edges, not on them.
    float keepMargin = 0;

    static void describe(Fields<CameraRig>& f) {
        f("targets", &CameraRig::targets)("targetTag", &CameraRig::targetTag)("pitch", &CameraRig::pitch)(
            "yaw", &CameraRig::yaw)("roll", &CameraRig::roll)("paddingUp", &CameraRig::paddingUp)(
            "paddingDown", &CameraRig::paddingDown)("paddingLeft", &CameraRig::paddingLeft)(
            "paddingRight", &CameraRig::paddingRight)("moveSmoothTime", &CameraRig::moveSmoothTime)(
            "targetComponent", &CameraRig::targetComponent)("minDistance", &CameraRig::minDistance)(
            "viewTop", &CameraRig::viewTop)("viewBottom", &CameraRig::viewBottom)(
            "maxDepth", &CameraRig::maxDepth)("keepInView", &CameraRig::keepInView)(
            "preferInView", &CameraRig::preferInView)("keepMargin", &CameraRig::keepMargin);
    }

    void onStart() override;
    void onFrame() override;

    /// World points currently kept in view.
    std::vector<Vec3> targetPoints() const;
    /// Where the rig wants its object for these points, given the camera's field of view and aspect.
    Vec3 framedPosition(const std::vector<Vec3>& points, float fovDegrees, float aspect) const;
    /// Moves to the framing at once (skips the smoothing).
    void snap();

  private:
    void apply(float dt, bool immediate);
    Camera* camera() const;
    // Smoothing velocity in the view's frame, metres per second, and the view's last rotation.
    Vec3 velocity_{0};
    Quat lastRotation_{1, 0, 0, 0};
    // The view's pitch, yaw and roll as drawn (degrees), easing towards the asked ones, and their rate.
    Vec3 angles_{0}, angleVelocity_{0};
    bool applied_ = false;
    // Objects found by tag or component type, kept until the hierarchy (or what was asked) changes:
    // a walk of the whole scene every frame costs more than the framing itself.
    mutable std::vector<const GameObject*> found_;
    mutable uint64_t foundVersion_ = ~uint64_t(0);
    mutable std::string foundTag_, foundType_;
};

} // namespace lx
