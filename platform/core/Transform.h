#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace lx {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// World position in metres.
    Vec3 position() const;
    void setPosition(Vec3 p);
    /// Position relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    /// World rotation.
    Quat rotation() const;
    void setRotation(Quat q);
    /// Rotation relative to the parent.
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    /// Local rotation as Euler angles in degrees, each in [0, 360).
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(fromEuler(degrees)); }
    /// World rotation as Euler angles in degrees.
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
    /// Scale relative to the parent.
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    /// Approximate world scale (product of the local scales).
    Vec3 lossyScale() const;
    /// World +Z, +Y and +X axes.
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }
    /// Turns the object so that its forward points at `target`.
    void lookAt(Vec3 target, Vec3 up = kUp);

    /// Parent transform, or nullptr at the root.
    Transform* parent() const { return parent_; }
    /// Reparents; with `worldPositionStays` the world pose is kept, else the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    /// Children in order.
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    /// Index among the parent's children (or among the scene roots).
    int siblingIndex() const;
    /// Finds a descendant by a "a/b/c" path of names.
    Transform* find(std::string_view path) const;
    /// Whether this is `other` or below it.
    bool isChildOf(const Transform* other) const;

    /// Moves by `delta`, in local axes (Self) or world axes.
    void translate(Vec3 delta, Space space = Space::Self);
    /// Rotates by Euler degrees, about local axes (Self) or world axes.
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    /// Rotates by `angle` degrees about `axis`.
    void rotate(Vec3 axis, float angleDegrees, Space space = Space::Self);

    /// Local-to-world matrix.
    const Mat4& localToWorld() const;
    Vec3 transformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
    Vec3 inverseTransformPoint(Vec3 p) const;

    /// World matrix to draw with: a pose moved by physics steps is shown between its last two
    /// stepped poses by the frame's fraction of a step; anything else as it is. Only drawing and
    /// the camera read this; game logic reads the stepped pose.
    Mat4 drawnToWorld() const;
    /// World position to draw with (see drawnToWorld), metres.
    Vec3 drawnPosition() const;
    /// World rotation to draw with (see drawnToWorld).
    Quat drawnRotation() const;
    /// Draws the current pose from now on, so a teleport inside a physics step does not smear.
    void snapDrawnPose();
    /// Draws this transform and its children moved by `offset` metres and turned by `turn` about its
    /// own position, until its pose next changes: a follower of a stepped body is drawn following
    /// the body's drawn pose while its own pose follows the stepped one.
    void setDrawnOffset(Vec3 offset, Quat turn = Quat(1, 0, 0, 0));

    /// Main-loop bookkeeping: poses changed between these calls move in a physics step.
    static void beginPhysicsStep();
    static void endPhysicsStep();
    /// Main-loop bookkeeping: the scene is drawn `fraction` (0..1) of a step past the world's
    /// latest physics step, `lastStep` being the serial beginPhysicsStep gave it (0 for none).
    static void setDrawnStep(uint64_t lastStep, float fraction);
    /// Serial of the physics step begun last on this thread.
    static uint64_t physicsStepSerial();

    GameObject& gameObject() const { return *owner_; }
    const LifeToken& lifeToken() const;
    /// Grows each time the world pose of this transform may have changed: the latest change stamp of
    /// this transform and its parents. Stamps come from one clock, so a move of any parent shows.
    uint64_t version() const {
        uint64_t v = stamp_;
        for (const Transform* p = parent_; p; p = p->parent_)
            v = std::max(v, p->stamp_);
        return v;
    }

  private:
    friend class Scene;
    friend class GameObject;
    void markDirty();
    void markDirtyFromParent();
    void updateWorld() const;
    Mat4 drawnToWorldNow() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable bool dirty_ = true;
    mutable Mat4 world_{1};
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable Mat4 worldInverse_{1};
    mutable bool inverseValid_ = false;
    // When this transform itself last changed; children are never walked to move their versions.
    uint64_t stamp_ = 0;
    // Local pose before the physics step that last moved each part, and that step's serial
    // (0: drawn as it is). Changes outside a step, and reparenting, zero them: a teleport snaps.
    bool drawnApart() const;
    Vec3 stepFromPosition_{0};
    Quat stepFromRotation_{1, 0, 0, 0};
    Vec3 stepFromScale_{1};
    uint64_t positionStep_ = 0;
    uint64_t rotationStep_ = 0;
    uint64_t scaleStep_ = 0;
    uint64_t snappedInStep_ = 0;
    Vec3 drawnOffset_{0};
    Quat drawnTurn_{1, 0, 0, 0};
    bool hasDrawnOffset_ = false;
    // The last drawn matrix and the clocks it was worked out at (see drawnToWorld).
    mutable Mat4 drawnWorld_{1};
    mutable uint64_t drawnClock_ = ~uint64_t(0), drawnSerial_ = 0;
};

} // namespace lx
