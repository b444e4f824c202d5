#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace lx {

const LifeToken& Transform::lifeToken() const {
    return owner_->lifeToken();
}

namespace {
uint64_t changeClock = 0;
// Physics steps get serials from one clock, so steps of different worlds never match.
thread_local uint64_t stepClock = 0;
thread_local bool inStep = false;
thread_local uint64_t drawnStep = 0;
thread_local float drawnFraction = 1;
// Grows with every change to how poses are drawn that no pose change shows (the step drawn and its
// fraction, snaps, drawn offsets): with changeClock, it says when a kept drawn matrix is stale.
thread_local uint64_t drawnSerial = 0;

// Keeps `from` as the pose before the step that moves a part, or drops it outside a step and for
// the rest of a step in which the pose was snapped (a cube parented and then placed, say).
template <class T> void noteChange(uint64_t& step, T& from, const T& old, uint64_t snapped) {
    if (!inStep || snapped == stepClock) {
        step = 0;
        return;
    }
    if (step == stepClock) return; // moved twice in one step: the pose before the first move counts
    from = old;
    step = stepClock;
}
} // namespace

void Transform::beginPhysicsStep() {
    ++stepClock;
    inStep = true;
}
void Transform::endPhysicsStep() {
    inStep = false;
}
void Transform::setDrawnStep(uint64_t lastStep, float fraction) {
    drawnStep = lastStep;
    drawnFraction = std::clamp(fraction, 0.0f, 1.0f);
    ++drawnSerial;
}
uint64_t Transform::physicsStepSerial() {
    return stepClock;
}

void Transform::snapDrawnPose() {
    positionStep_ = rotationStep_ = scaleStep_ = 0;
    snappedInStep_ = inStep ? stepClock : 0;
    hasDrawnOffset_ = false;
    ++drawnSerial;
}

void Transform::setDrawnOffset(Vec3 offset, Quat turn) {
    drawnOffset_ = offset;
    drawnTurn_ = glm::normalize(turn);
    hasDrawnOffset_ = true;
    ++drawnSerial;
}

bool Transform::drawnApart() const {
    return hasDrawnOffset_ || (drawnStep != 0 && (positionStep_ == drawnStep || rotationStep_ == drawnStep ||
                                                  scaleStep_ == drawnStep));
}

Mat4 Transform::drawnToWorld() const {
    // Asked several times a frame (a mesh, its label, its label's face test): kept until any pose
    // or the way poses are drawn changes.
    if (drawnClock_ == changeClock && drawnSerial_ == drawnSerial) return drawnWorld_;
    drawnWorld_ = drawnToWorldNow();
    drawnClock_ = changeClock;
    drawnSerial_ = drawnSerial;
    return drawnWorld_;
}

Mat4 Transform::drawnToWorldNow() const {
    bool any = false;
    for (const Transform* t = this; t && !any; t = t->parent_)
        any = t->drawnApart();
    if (!any) return localToWorld();
    float a = drawnFraction;
    Vec3 p = positionStep_ == drawnStep ? glm::mix(stepFromPosition_, localPosition_, a) : localPosition_;
    Quat r = rotationStep_ == drawnStep ? glm::slerp(stepFromRotation_, localRotation_, a) : localRotation_;
    Vec3 s = scaleStep_ == drawnStep ? glm::mix(stepFromScale_, localScale_, a) : localScale_;
    Mat4 local = glm::translate(Mat4(1), p) * glm::mat4_cast(r) * glm::scale(Mat4(1), s);
    Mat4 world = parent_ ? parent_->drawnToWorld() * local : local;
    if (hasDrawnOffset_) {
        Vec3 at(world[3]);
        world = glm::translate(Mat4(1), at + drawnOffset_) * glm::mat4_cast(drawnTurn_) *
                glm::translate(Mat4(1), -at) * world;
    }
    return world;
}

Vec3 Transform::drawnPosition() const {
    return Vec3(drawnToWorld()[3]);
}

Quat Transform::drawnRotation() const {
    bool any = false;
    for (const Transform* t = this; t && !any; t = t->parent_)
        any = t->drawnApart();
    if (!any) return rotation();
    Quat r = rotationStep_ == drawnStep ? glm::slerp(stepFromRotation_, localRotation_, drawnFraction)
                                        : localRotation_;
    r = parent_ ? parent_->drawnRotation() * r : r;
    return hasDrawnOffset_ ? drawnTurn_ * r : r;
}

void Transform::markDirty() {
    stamp_ = ++changeClock;
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_)
        c->markDirtyFromParent();
}

void Transform::markDirtyFromParent() {
    // Children of a dirty transform are dirty already: the walk stops there.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_)
        c->markDirtyFromParent();
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
        worldScale_ = parent_->lossyScale() * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldPosition_ = Vec3(world_[3]);
    inverseValid_ = false;
    dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
    updateWorld();
    return world_;
}
Vec3 Transform::position() const {
    updateWorld();
    return worldPosition_;
}
Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    updateWorld();
    return worldScale_;
}

Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    // Children placed in world space ask this of their parent once per move: the inverse is kept.
    updateWorld();
    if (!inverseValid_) {
        worldInverse_ = glm::inverse(world_);
        inverseValid_ = true;
    }
    return Vec3(worldInverse_ * Vec4(p, 1));
}

// Writing the value already held is no change: nothing below it is dirtied and its version stays.
void Transform::setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    noteChange(positionStep_, stepFromPosition_, localPosition_, snappedInStep_);
    hasDrawnOffset_ = false; // a move ends the drawn offset; whoever drew it apart sets it again
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    q = glm::normalize(q);
    if (q == localRotation_) return;
    noteChange(rotationStep_, stepFromRotation_, localRotation_, snappedInStep_);
    localRotation_ = q;
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    noteChange(scaleStep_, stepFromScale_, localScale_, snappedInStep_);
    localScale_ = s;
    markDirty();
}
void Transform::setPosition(Vec3 p) {
    if (parent_)
        setLocalPosition(parent_->inverseTransformPoint(p));
    else
        setLocalPosition(p);
}
void Transform::setRotation(Quat q) {
    if (parent_)
        setLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        setLocalRotation(q);
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    if (glm::length(d) < kNormalizeEpsilon) return;
    setRotation(lookRotation(d, up));
}

void Transform::translate(Vec3 delta, Space space) {
    if (space == Space::Self) delta = rotation() * delta;
    setPosition(position() + delta);
}

void Transform::rotate(Vec3 euler, Space space) {
    Quat q = fromEuler(euler);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(Vec3 axis, float angle, Space space) {
    Quat q = glm::angleAxis(glm::radians(angle), normalized(axis));
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

int Transform::siblingIndex() const {
    const std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
    if (list) {
        auto it = std::find(list->begin(), list->end(), this);
        return static_cast<int>(it - list->begin());
    }
    auto& roots = owner_->scene().roots();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) return; // a cycle would detach a subtree from the scene
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Transform* old = parent_;
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    snapDrawnPose(); // the local pose means something else under the new parent
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->inverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            Vec3 ps = parent_->lossyScale();
            localScale_ =
                Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    markDirty();
    owner_->scene().onParentChanged(owner_, old);
}

} // namespace lx
