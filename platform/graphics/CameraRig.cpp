#include "platform/graphics/CameraRig.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lx {

Camera* CameraRig::camera() const {
    if (auto* c = getComponentInChildren<Camera>()) return c;
    return Camera::main();
}

std::vector<Vec3> CameraRig::targetPoints() const {
    std::vector<Vec3> pts;
    for (auto& t : targets)
        if (t && t->gameObject().activeInHierarchy()) pts.push_back(t->drawnPosition());
    if (targetTag.empty() && targetComponent.empty()) return pts;
    const Scene& scene = World::current().scene();
    if (foundVersion_ != scene.structureVersion() || foundTag_ != targetTag ||
        foundType_ != targetComponent) {
        found_.clear();
        const TypeInfo* type = targetComponent.empty() ? nullptr : TypeRegistry::get().find(targetComponent);
        if (type && !type->componentObject) type = nullptr;
        if (!targetTag.empty() || type)
            for (GameObject* r : scene.roots())
                r->visit(false, [&](const GameObject& g) {
                    bool hit = !targetTag.empty() && g.tag() == targetTag;
                    if (!hit && type)
                        for (auto& c : g.components())
                            if (c->enabled() && type->componentObject(c.get())) hit = true;
                    if (hit) found_.push_back(&g);
                    return true;
                });
        foundVersion_ = scene.structureVersion();
        foundTag_ = targetTag;
        foundType_ = targetComponent;
    }
    for (const GameObject* g : found_)
        pts.push_back(g->transform().drawnPosition());
    return pts;
}

// Each screen axis is a pair of linear bounds on (offset, depth) in the rig's rotated frame:
// lo * depth <= coord - offset <= hi * depth for every point. The closest camera that meets
// both bounds for all points has a closed form; the two axes then take the farther of the two.
namespace {
struct AxisFit {
    float A = -std::numeric_limits<float>::infinity(); // max(c - hi * z)
    float B = std::numeric_limits<float>::infinity();  // min(c - lo * z)
    float hi = 1, lo = -1;
    void add(float c, float z) {
        A = std::max(A, c - hi * z);
        B = std::min(B, c - lo * z);
    }
    float depth() const { return (B - A) / (hi - lo); }
    float offset(float w) const { return 0.5f * ((A + hi * w) + (B + lo * w)); }
};
} // namespace

Vec3 CameraRig::framedPosition(const std::vector<Vec3>& points, float fovDegrees, float aspect) const {
    Quat rot = fromEuler(Vec3(pitch, yaw, roll));
    if (points.empty()) return transform().position();
    float tanV = std::tan(glm::radians(std::clamp(fovDegrees, 1.0f, 179.0f)) * 0.5f);
    float tanH = tanV * std::max(aspect, 0.01f);
    // The usable part of the screen ends at viewTop: its upper bound is that row's slope.
    const float top = tanV * (2.0f * std::clamp(viewTop, 0.1f, 1.0f) - 1.0f);
    const float bottom =
        tanV * (2.0f * std::clamp(viewBottom, 0.0f, std::clamp(viewTop, 0.1f, 1.0f) - 0.1f) - 1.0f);
    auto makeFits = [&] {
        std::pair<AxisFit, AxisFit> f;
        f.first.hi = tanH;
        f.first.lo = -tanH;
        f.second.hi = top;
        f.second.lo = bottom;
        return f;
    };
    auto [fx, fy] = makeFits();
    auto [keepX, keepY] = makeFits();
    auto [preferX, preferY] = makeFits();
    const size_t keep = std::min(points.size(), size_t(std::max(keepInView, 0)));
    const size_t prefer = std::min(points.size(), keep + size_t(std::max(preferInView, 0)));
    Quat inv = glm::inverse(rot);
    float nearestKept = std::numeric_limits<float>::infinity(), farthestKept = -nearestKept;
    // Each target stands for a box grown by the paddings in the view's plane.
    for (size_t i = 0; i < points.size(); ++i) {
        Vec3 q = inv * points[i];
        AxisFit* xs[] = {&fx, i < keep ? &keepX : i < prefer ? &preferX : nullptr};
        AxisFit* ys[] = {&fy, i < keep ? &keepY : i < prefer ? &preferY : nullptr};
        for (int k = 0; k < 2; ++k) {
            if (!xs[k]) continue;
            const float m = k == 1 && i < keep ? std::max(keepMargin, 0.0f) : 0.0f;
            xs[k]->add(q.x - std::max(paddingLeft, 0.0f) - m, q.z);
            xs[k]->add(q.x + std::max(paddingRight, 0.0f) + m, q.z);
            ys[k]->add(q.y - std::max(paddingDown, 0.0f) - m, q.z);
            ys[k]->add(q.y + std::max(paddingUp, 0.0f) + m, q.z);
        }
        if (i < prefer) farthestKept = std::max(farthestKept, q.z);
        if (i < prefer) nearestKept = std::min(nearestKept, q.z);
    }
    // The camera sits at depth w looking along +z: the smaller w, the farther back.
    float w = std::min(fx.depth(), fy.depth());
    // Keep a least distance from the farthest-forward target so one target does not fill the view.
    Vec3 centre(0);
    for (Vec3 p : points)
        centre += inv * p;
    centre /= float(points.size());
    w = std::min(w, centre.z - minDistance);
    Vec3 local(fx.offset(w), fy.offset(w), w);
    if (maxDepth > 0 && prefer > 0 && farthestKept - w > maxDepth) {
        // Too far to read: come closer (never past the nearest kept target) and slide the view so
        // what must stay in view does, then what should, centred on everything where there is room.
        w = std::min(farthestKept - maxDepth, nearestKept - 0.5f);
        // What must stay in view outranks the reading distance: where it does not fit that close, the
        // rig stays as far back as it needs.
        if (keep > 0) w = std::min(w, std::min(keepX.depth(), keepY.depth()));
        auto place = [w](const AxisFit& all, const AxisFit& must, const AxisFit& should) {
            float lo = must.A + must.hi * w, hi = must.B + must.lo * w;
            if (lo > hi) return 0.5f * (lo + hi);
            float plo = should.A + should.hi * w, phi = should.B + should.lo * w;
            if (should.A > -std::numeric_limits<float>::infinity()) {
                float a = std::max(lo, plo), b = std::min(hi, phi);
                if (a <= b) {
                    lo = a;
                    hi = b;
                } else {
                    // The preferred points do not fit beside the kept ones: lean towards them.
                    float towards = plo > hi ? hi : lo;
                    lo = hi = towards;
                }
            }
            return std::clamp(all.offset(w), lo, hi);
        };
        local = Vec3(place(fx, keepX, preferX), place(fy, keepY, preferY), w);
    }
    return rot * local;
}

void CameraRig::apply(float dt, bool immediate) {
    Camera* cam = camera();
    float fov = cam ? cam->fieldOfView : 45.0f;
    float aspect = Screen::get().aspect();
    Vec3 wanted(pitch, yaw, roll);
    bool smooth = !immediate && moveSmoothTime > 0 && dt > 0 && applied_;
    // The view turns with the same lag as the rig moves: a view that turned at once while the place
    // caught up would first carry the field the way of the turn, then back.
    if (smooth)
        angles_ = smoothDamp(angles_, wanted, angleVelocity_, moveSmoothTime, dt);
    else if (immediate || moveSmoothTime <= 0 || !applied_) {
        angles_ = wanted;
        angleVelocity_ = Vec3(0);
    }
    Quat rot = fromEuler(angles_);
    // The rig's place in the frame of the view it had last frame: smoothing there, not in world space,
    // keeps the framing whole while the view turns. Smoothing the world position alone would turn
    // the view about the lagging camera and swing the field across the screen and back.
    Quat before = applied_ ? lastRotation_ : rot;
    lastRotation_ = rot;
    applied_ = true;
    transform().setRotation(rot);
    auto pts = targetPoints();
    Vec3 local = glm::inverse(before) * transform().position();
    if (pts.empty()) return;
    // The goal is the framing's place in the frame of the view it is framed for.
    Vec3 goal = glm::inverse(fromEuler(wanted)) * framedPosition(pts, fov, aspect);
    if (!smooth) {
        velocity_ = Vec3(0);
        transform().setPosition(rot * (immediate || moveSmoothTime <= 0 ? goal : local));
        return;
    }
    transform().setPosition(rot * smoothDamp(local, goal, velocity_, moveSmoothTime, dt));
}

void CameraRig::onStart() {
    apply(0, true);
}

void CameraRig::onFrame() {
    apply(World::current().time().deltaTime, false);
}

void CameraRig::snap() {
    apply(0, true);
}

} // namespace lx

LX_REGISTER_COMPONENT(lx::CameraRig, "CameraRig")
