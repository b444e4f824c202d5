/*
 * Keeps a Bullet world in step with the scene and tells components about touches. A step runs in a
 * fixed order: prepare() carries scene changes into Bullet, Bullet simulates, writeBack() copies
 * the poses of awake dynamic bodies to their transforms, collectPairs() reduces Bullet's contact
 * points to one candidate a pair, and notices() delivers what the pair tracker makes of them. Impl
 * owns the collider and body records; components and Bullet objects hold plain pointers to them.
 * Most component changes only set a flag that the next prepare() acts on, whether it comes from a
 * step or from an overlap query.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PairTracker.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>

namespace lx {

using namespace physics;
using namespace physics::detail;

namespace physics::detail {

// A pair needs both masks to agree, so leaving a group out on one side is enough to stop it. A
// static collider's mask is 1 + 8 + 32 = 41; a kinematic body is group 2, and 41 & 2 is 0, so the
// two do not meet.
int maskOf(int group) {
    switch (group) {
    case kKinematic:
        return kDynamic | kKinematic | kBodyTrigger | kStaticTrigger | kQuery;
    case kStatic:
        return kDynamic | kBodyTrigger | kQuery;
    case kStaticTrigger:
        return kDynamic | kKinematic | kBodyTrigger | kQuery;
    default:
        return kAllGroups;
    }
}

// An index outside the list, as can come with a shape that is not a compound, falls back to the
// first solid. The result is nullptr only for a body without solids.
ColliderRec* BodyRec::solidAt(int index) const {
    if (solids.empty()) return nullptr;
    if (index >= 0 && static_cast<size_t>(index) < solids.size()) return solids[index];
    return solids.front();
}

// A record exists from addBody() on, but its body enters the world only at the first rebuild;
// until then this gives nullptr.
btRigidBody* bodyOf(const Rigidbody& rb) {
    BodyRec* r = rb.physicsRecord();
    return r && r->inWorld ? r->body.get() : nullptr;
}

} // namespace physics::detail

namespace {

// A collider's object gives the body it is attached to, which is nullptr for a static one.
const BodyRec* ownerBody(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyOwner) return static_cast<const BodyRec*>(o->getUserPointer());
    if (o->getUserIndex() == kColliderOwner)
        return static_cast<const ColliderRec*>(o->getUserPointer())->body;
    return nullptr;
}

ColliderRec* recOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderOwner) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyOwner)
        return static_cast<const BodyRec*>(o->getUserPointer())->solidAt(index);
    return nullptr;
}

// Group and mask as usual, and never two parts of the same body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const BodyRec* b0 = ownerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const BodyRec* b1 = ownerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // Keeps a body's triggers from meeting its own solids. A missing body has to pass before
        // the comparison, or two objects without one would count as parts of the same body.
        return !b0 || b0 != b1;
    }
};

// The sign is dropped because a mirrored object would otherwise give negative shape sizes.
Vec3 absScale(const Transform& t) {
    return glm::abs(t.lossyScale());
}

std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 s) {
    constexpr float kMin = 1e-4f;
    switch (c.shape()) {
    case ColliderShape::Box: {
        // Bullet takes half extents: a size of 2 at scale 3 gives 3. The lower bound keeps a flat
        // or zero-sized box from becoming degenerate.
        Vec3 half = glm::max(glm::abs(static_cast<const BoxCollider&>(c).size()) * s * 0.5f, Vec3(kMin));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // The margin lives inside the box; keep it small against thin boxes.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderShape::Sphere: {
        // A sphere cannot stretch, so the largest axis decides and the shape covers the scaled
        // object.
        float r = std::abs(static_cast<const SphereCollider&>(c).radius()) * std::max({s.x, s.y, s.z});
        return std::make_unique<btSphereShape>(std::max(r, kMin));
    }
    case ColliderShape::Capsule: {
        auto& cap = static_cast<const CapsuleCollider&>(c);
        int axis = std::clamp(cap.direction(), 0, 2);
        // The radius follows the larger of the two axes across the capsule, the height follows the
        // axis along it. With direction 1, radius 0.5, height 2 and scale (1, 2, 1), the radius is
        // 0.5 and the cylinder is 2 * 2 - 2 * 0.5 = 3.
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(std::abs(cap.radius()) * across, kMin);
        // Bullet's capsule height leaves out the round caps, so both radii come off. A height
        // below the diameter gives 0, which is a plain sphere.
        float cylinder = std::max(std::abs(cap.height()) * s[axis] - 2 * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    }
    return nullptr;
}

btTransform poseOf(const Transform& t) {
    return toBt(t.position(), t.rotation());
}

// World pose of a collider's shape: its centre moves with the object's scale.
btTransform colliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return toBt(t.transformPoint(c.center()), t.rotation());
}

// Poses within about 0.01 mm count as the same, so rounding does not trigger rebuilds. The
// absolute value of the dot product is used because q and -q are the same rotation.
bool samePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1) < 1e-6f;
}

bool isIdentity(const btTransform& t) {
    return samePose(t, btTransform::getIdentity());
}

// Walks from the object to the root and stops at the first inactive one. deliver() asks again
// before each handler, as an earlier handler may have switched off a parent.
bool chainActive(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (!t->gameObject().activeInHierarchy()) return false;
    return true;
}

} // namespace

struct PhysicsSystem::Impl {
    // One contact between two colliders with a < b; ra and rb follow the same order. The record
    // pointers are plain, so they are good only until a handler can remove a collider.
    struct Candidate {
        uint64_t a, b;
        ColliderRec* ra;
        ColliderRec* rb;
        float distance;
        bool touching;
        Vec3 point, normalOnA;
    };
    using Kind = physics::PairTracker::Kind;
    // Holds Refs instead of records, because handlers of earlier events may remove the colliders
    // before this one has its turn.
    struct Event {
        Kind kind;
        uint64_t a, b;
        Ref<Collider> ca, cb;
        Ref<GameObject> ha, hb; // objects holding each side's body, when not the collider's own
        Vec3 point{0}, normalOnA{0}, velocityA{0}, velocityB{0};
    };
    // Gives nullptr when the collider sits on the body's own object, so that deliver() does not
    // notify the same components twice.
    static GameObject* holderOf(const ColliderRec* r) {
        GameObject* h = r->body ? &r->body->rb->gameObject() : nullptr;
        return h == &r->collider->gameObject() ? nullptr : h;
    }
    static Event makeEvent(Kind k, const ColliderRec* ra, const ColliderRec* rb) {
        return Event{k, ra->serial, rb->serial, ra->collider, rb->collider, holderOf(ra), holderOf(rb)};
    }

    // Bullet's pools default to room for 4,096 contact manifolds and as many collision algorithms,
    // 4 MiB taken up front; a round keeps a few hundred, and any past the pool are allocated singly.
    static btDefaultCollisionConstructionInfo pools() {
        btDefaultCollisionConstructionInfo c;
        c.m_defaultMaxPersistentManifoldPoolSize = 1024;
        c.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return c;
    }

    PhysicsSystem* owner;
    btDefaultCollisionConfiguration config{pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    // Declared after the parts whose addresses it takes, so that it is built after them and
    // destroyed before them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // These are members after the world and so are freed before it; the destructor has to take
    // their objects out of the world by hand first.
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    physics::PairTracker pairs;
    struct SortKey {
        uint64_t a, b;
        float distance;
        uint32_t index;
    };
    std::vector<Candidate> candidates, ordered;
    std::vector<SortKey> keys;
    std::vector<physics::PairTracker::Touch> touches;
    std::vector<physics::PairTracker::Notice> noticed;
    std::vector<Event> events;
    // A deque keeps references to its lists valid when it grows at the end. An outer deliver()
    // still holds its list while a nested one adds another.
    std::deque<std::vector<Ref<Component>>> receivers; // one list per nesting depth
    size_t depth = 0;
    // True from scene teardown until the scene is cleared; removals in between send no exits.
    bool quiet = false;
    long long steps = 0;

    explicit Impl(PhysicsSystem* o) : owner(o) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Has to be in place before the first object is added, since adding one already looks for
        // overlapping pairs.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Sleeping bodies keep their boxes; we refresh by hand whatever we move.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (auto& r : colliders) {
            if (r->object && r->inWorld) world.removeCollisionObject(r->object.get());
            r->inWorld = false;
            // Clears the component's link, so that a later removal of the component returns early
            // instead of reading a freed record.
            if (r->collider) r->collider->rec_ = nullptr;
        }
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->inWorld = false;
            if (b->rb) b->rb->rec_ = nullptr;
        }
    }

    // ------------------------------------------------------------ membership

    static BodyRec* resolve(const Collider& c) {
        // The nearest registered rigid body wins, starting at the collider's own object. A
        // Rigidbody without a record is passed over and the search goes on upwards.
        for (const Transform* t = &c.transform(); t; t = t->parent())
            if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->rec_) return rb->rec_;
        return nullptr;
    }

    // Needs r.body. Both poses come from the scene, not from Bullet: a body at (1, 0, 0) without
    // rotation and a shape centre at (1, 2, 0) give the offset (0, 2, 0).
    btTransform localPose(const ColliderRec& r) const {
        return poseOf(r.body->rb->transform()).inverse() * colliderPose(*r.collider);
    }

    void addObject(ColliderRec& r, int group, int flags, int activation, const btTransform& pose) {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.get());
        r.object->setCollisionFlags(flags);
        // The owner has to be set before the object is added, because PairFilter reads it while
        // Bullet looks for overlaps.
        r.object->setUserPointer(&r);
        r.object->setUserIndex(kColliderOwner);
        r.object->setWorldTransform(pose);
        world.addCollisionObject(r.object.get(), group, maskOf(group));
        r.object->forceActivationState(activation);
        r.inWorld = true;
    }

    // The position in the list becomes the child index in the compound, so ordering by serial
    // makes the layout independent of the order in which colliders were attached.
    static void insertBySerial(std::vector<ColliderRec*>& v, ColliderRec* r) {
        v.insert(std::upper_bound(
                     v.begin(), v.end(), r,
                     [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; }),
                 r);
    }

    // Builds the shape and places a detached collider by its kind. A trigger or static collider
    // gets a Bullet object of its own; a solid on a body only joins the body's list and marks it
    // dirty, and the body pass of prepare() rebuilds it.
    void attach(ColliderRec& r, BodyRec* body) {
        const Transform& t = r.collider->transform();
        r.body = body;
        r.trigger = r.collider->isTrigger();
        r.version = t.version();
        r.scale = absScale(t);
        r.needsResolve = false;
        r.shape = makeShape(*r.collider, r.scale);
        if (body) {
            r.local = localPose(r);
            if (r.trigger) {
                // Bullet skips a pair when both sides are inactive, so a trigger that moves with a
                // body is kept active to go on meeting sleeping bodies.
                addObject(r, kBodyTrigger,
                          btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                          DISABLE_DEACTIVATION, body->body->getWorldTransform() * r.local);
                insertBySerial(body->triggers, &r);
            } else {
                insertBySerial(body->solids, &r);
                body->shapeDirty = true;
            }
        } else if (r.trigger) {
            addObject(r, kStaticTrigger,
                      btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                      ISLAND_SLEEPING, colliderPose(*r.collider));
        } else {
            addObject(r, kStatic, btCollisionObject::CF_STATIC_OBJECT, ISLAND_SLEEPING,
                      colliderPose(*r.collider));
        }
    }

    // Takes a collider out of the simulation; never reads the scene (it may be half freed).
    void detach(ColliderRec& r) {
        if (r.object && r.inWorld) world.removeCollisionObject(r.object.get());
        r.inWorld = false;
        if (BodyRec* b = r.body) {
            // Goes by the flag recorded at attach time, since the component's own may have changed
            // since and would point to the wrong list.
            auto& list = r.trigger ? b->triggers : b->solids;
            list.erase(std::remove(list.begin(), list.end(), &r), list.end());
            r.body = nullptr;
            // The body may point at this shape: give it its new one before the shape goes.
            if (!r.trigger) rebuild(*b, false);
        }
        // The object points at the shape, so it is freed first.
        r.object.reset();
        r.shape.reset();
        r.child = -1;
    }

    // Takes the body out of the world, gives it the shape its current solids call for and adds it
    // again. With readPose the scene's pose is taken over; without it the body stays where Bullet
    // has it and the scene is not asked for a pose.
    void rebuild(BodyRec& b, bool readPose) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
        btRigidBody& body = *b.body;
        std::unique_ptr<btCompoundShape> compound;
        btCollisionShape* shape = nullptr;
        if (b.solids.empty()) {
            shape = b.empty.get();
        } else if (b.solids.size() == 1 && isIdentity(b.solids[0]->local)) {
            // A single solid without offset is used directly, without the cost of a compound. Any
            // offset needs the compound, because a plain shape cannot carry one.
            shape = b.solids[0]->shape.get();
            b.solids[0]->child = 0;
        } else {
            compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
            for (size_t i = 0; i < b.solids.size(); ++i) {
                compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
                b.solids[i]->child = static_cast<int>(i);
            }
            shape = compound.get();
        }
        // The body gets its new shape before the next line frees the old compound it may still
        // point at.
        body.setCollisionShape(shape);
        b.compound = std::move(compound);
        if (readPose) {
            const Transform& t = b.rb->transform();
            btTransform pose = poseOf(t);
            body.setWorldTransform(pose);
            // Moving the interpolation pose along as well keeps the jump from being measured as
            // velocity.
            body.setInterpolationWorldTransform(pose);
            b.motion->setWorldTransform(pose);
            b.version = t.version();
        }
        // Comes before the body is added, because Bullet reads the body's flags when it takes it
        // in.
        applyProps(b);
        int group = b.kinematic ? kKinematic : kDynamic;
        world.addRigidBody(&body, group, maskOf(group));
        b.inWorld = true;
        // A kinematic body that fell asleep would stop meeting sleeping dynamic ones.
        if (b.kinematic) body.forceActivationState(DISABLE_DEACTIVATION);
        b.shapeDirty = false;
        updateTriggers(b);
    }

    // A scale tween on a body's only solid (the cubes' punches): swap in a resized shape of the same
    // kind. Taking the body out of the world and back scans every overlapping pair, at every step.
    bool resizeInPlace(ColliderRec& r) {
        BodyRec* b = r.body;
        // Applies only when the body uses this very shape directly. A compound holds pointers to
        // its children, and a dirty body is about to be rebuilt anyway.
        if (!b || r.trigger || !b->inWorld || b->shapeDirty || b->compound || b->solids.size() != 1 ||
            b->solids[0] != &r || b->body->getCollisionShape() != r.shape.get())
            return false;
        const Transform& t = r.collider->transform();
        btTransform local = localPose(r);
        if (!isIdentity(local)) return false;
        Vec3 scale = absScale(t);
        std::unique_ptr<btCollisionShape> shape = makeShape(*r.collider, scale);
        // Bullet picks a pair's collision algorithm by shape type, so the ones already made for
        // this body remain valid only if the type stays the same.
        if (!shape || shape->getShapeType() != r.shape->getShapeType()) return false;
        // The body has to point at the new shape before the assignment below frees the old one.
        b->body->setCollisionShape(shape.get());
        r.shape = std::move(shape);
        r.scale = scale;
        r.local = local;
        r.version = t.version();
        applyProps(*b);
        world.updateSingleAabb(b->body.get());
        return true;
    }

    // Places the body's triggers from Bullet's pose of the body. It has to run after whatever
    // moves the body, since the triggers are separate objects that do not follow by themselves.
    void updateTriggers(BodyRec& b) {
        for (ColliderRec* r : b.triggers) {
            r->object->setWorldTransform(b.body->getWorldTransform() * r->local);
            world.updateSingleAabb(r->object.get());
        }
    }

    // ------------------------------------------------------------ keeping in step

    void prepare(float dt) {
        // Colliders come before bodies: attaching or moving a solid marks its body dirty, and the
        // loop below then rebuilds the body once, however many of its solids changed.
        for (auto& up : colliders) {
            ColliderRec& r = *up;
            const Transform& t = r.collider->transform();
            if (!r.needsResolve && t.version() == r.version) continue;
            BodyRec* want = resolve(*r.collider);
            if (!r.needsResolve && want == r.body && absScale(t) != r.scale && resizeInPlace(r)) continue;
            // A new body or scale needs a new shape, so the collider is taken out and attached
            // afresh. A plain move gets by with the updates below.
            if (r.needsResolve || want != r.body || absScale(t) != r.scale) {
                detach(r);
                attach(r, want);
                continue;
            }
            r.version = t.version();
            if (r.body) {
                btTransform local = localPose(r);
                // A child collider carried along by its body has a new version but the same
                // offset, and nothing needs doing.
                if (samePose(local, r.local)) continue;
                r.local = local;
                if (r.trigger)
                    r.object->setWorldTransform(r.body->body->getWorldTransform() * r.local);
                else
                    r.body->shapeDirty = true;
            } else {
                r.object->setWorldTransform(colliderPose(*r.collider));
                world.updateSingleAabb(r.object.get());
            }
        }
        for (auto& up : bodies) {
            BodyRec& b = *up;
            const Transform& t = b.rb->transform();
            // Rebuilding with the pose also stores the version, so the teleport check below does
            // not fire again. If the transform has not changed, Bullet's own pose is kept.
            if (b.shapeDirty) rebuild(b, t.version() != b.version);
            if (t.version() != b.version) teleport(b);
            // Queries pass a dt of 0, so asking for overlaps does not slow bodies down. With a
            // drag of 2 and a dt of 0.02, a speed of 5.2 is divided by 1.04 and becomes 5.
            if (!b.kinematic && dt > 0 && b.body->isActive()) {
                Rigidbody& rb = *b.rb;
                // Drag as a per-second damping that stays stable for any value.
                if (rb.drag() > 0)
                    b.body->setLinearVelocity(b.body->getLinearVelocity() / (1 + dt * rb.drag()));
                if (rb.angularDrag() > 0)
                    b.body->setAngularVelocity(b.body->getAngularVelocity() / (1 + dt * rb.angularDrag()));
            }
        }
    }

    void teleport(BodyRec& b) {
        const Transform& t = b.rb->transform();
        btTransform pose = poseOf(t);
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            // Bullet measures the kinematic velocity from the previous pose to this one.
            b.motion->setWorldTransform(pose);
            // Set here too, so that the box and the triggers below use the new pose. The
            // interpolation pose stays behind, as it is the start point for the measured velocity.
            body.setWorldTransform(pose);
        } else {
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            // A sleeping body would otherwise hang at its new place, ignoring gravity.
            body.activate(true);
        }
        world.updateSingleAabb(&body);
        b.version = t.version();
        updateTriggers(b);
    }

    void writeBack() {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            // Kinematic bodies are led by the scene, and sleeping ones have not moved.
            if (b.kinematic || !b.inWorld || !b.body->isActive()) continue;
            const btTransform& x = b.body->getWorldTransform();
            Transform& t = b.rb->transform();
            t.setPosition(fromBt(x.getOrigin()));
            t.setRotation(fromBt(x.getRotation()));
            // Stores the version after our own writes. Otherwise the next prepare() would take
            // them for a move by game code and teleport the body, which also wakes it and would
            // keep it from falling asleep.
            b.version = t.version();
            // Colliders on the body's own object share its transform, so their versions are
            // brought up to date too; those on children go through the offset check in prepare().
            for (ColliderRec* r : b.solids)
                if (&r->collider->transform() == &t) r->version = t.version();
            for (ColliderRec* r : b.triggers)
                if (&r->collider->transform() == &t) r->version = t.version();
            updateTriggers(b);
        }
    }

    // ------------------------------------------------------------ notices

    static Vec3 velocityOf(const ColliderRec* r) {
        // A collider without a simulated body counts as standing still. Only linear velocity is
        // used, without the share that spin adds at the contact point.
        return r->body && r->body->inWorld ? fromBt(r->body->body->getLinearVelocity()) : Vec3(0);
    }

    // The frame's touching pairs from the manifolds, one candidate a pair.
    void collectPairs() {
        candidates.clear();
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i)
            addManifold(*dispatcher.getManifoldByIndexInternal(i));
        keepOnePerPair();
    }

    // Plain objects make one pair per manifold, at its nearest point; compound bodies may make one
    // per point.
    void addManifold(const btPersistentManifold& m) {
        int np = m.getNumContacts();
        // Bullet can keep a manifold while only the bounding boxes overlap, with no contact points
        // in it.
        if (np == 0) return;
        const btCollisionObject* o0 = m.getBody0();
        const btCollisionObject* o1 = m.getBody1();
        // With one collider on each side, every point of the manifold belongs to the same pair and
        // the nearest is enough. With several solids, the points may belong to different pairs.
        bool simple = (o0->getUserIndex() == kColliderOwner || ownerBody(o0)->solids.size() == 1) &&
                      (o1->getUserIndex() == kColliderOwner || ownerBody(o1)->solids.size() == 1);
        if (!simple) {
            for (int j = 0; j < np; ++j)
                addCandidate(o0, o1, m.getContactPoint(j));
            return;
        }
        const btManifoldPoint* p = &m.getContactPoint(0);
        for (int k = 1; k < np; ++k)
            if (m.getContactPoint(k).getDistance() < p->getDistance()) p = &m.getContactPoint(k);
        addCandidate(o0, o1, *p);
    }

    // A contact point between two of our colliders, the one made first as side a.
    void addCandidate(const btCollisionObject* o0, const btCollisionObject* o1, const btManifoldPoint& p) {
        ColliderRec* c0 = recOf(o0, p.m_index0);
        ColliderRec* c1 = recOf(o1, p.m_index1);
        if (!c0 || !c1 || c0 == c1) return;
        // The tracker expects a < b, so the sides may swap and the normal turns with them to point
        // from b to a. A ball with serial 7 as body0 on a floor with serial 3 as body1 has the
        // normal (0, 1, 0); the floor becomes side a and the stored normal is (0, -1, 0).
        bool swap = c0->serial > c1->serial;
        Vec3 normal = fromBt(p.m_normalWorldOnB); // from body1 towards body0
        candidates.push_back(Candidate{swap ? c1->serial : c0->serial, swap ? c0->serial : c1->serial,
                                       swap ? c1 : c0, swap ? c0 : c1, p.getDistance(), p.getDistance() <= 0,
                                       fromBt(p.getPositionWorldOnB()), swap ? -normal : normal});
    }

    // One candidate per pair: the deepest point, touching when any point touches.
    void keepOnePerPair() {
        // Sorted through small keys: the candidates themselves are too big to move about. The
        // manifold order breaks ties, so the pick is the same on every run.
        keys.clear();
        for (size_t i = 0; i < candidates.size(); ++i)
            keys.push_back(SortKey{candidates[i].a, candidates[i].b, candidates[i].distance, uint32_t(i)});
        // Puts the pairs in the order the tracker needs and the deepest point of each pair first.
        // Of two points at -0.02 and 0.01, the one at -0.02 is kept.
        std::sort(keys.begin(), keys.end(), [](const SortKey& x, const SortKey& y) {
            if (x.a != y.a) return x.a < y.a;
            if (x.b != y.b) return x.b < y.b;
            if (x.distance != y.distance) return x.distance < y.distance;
            return x.index < y.index;
        });
        ordered.clear();
        for (const SortKey& k : keys) {
            const Candidate& c = candidates[k.index];
            if (!ordered.empty() && ordered.back().a == c.a && ordered.back().b == c.b) {
                ordered.back().touching = ordered.back().touching || c.touching;
                continue;
            }
            ordered.push_back(c);
        }
        // From here on, a candidate's position in this list serves as its tag in the tracker.
        candidates.swap(ordered);
    }

    static const ColliderRec* sideOf(const void* handle) { return static_cast<const ColliderRec*>(handle); }

    Event eventOf(const physics::PairTracker::Notice& n) const {
        Event e = makeEvent(n.kind, sideOf(n.ha), sideOf(n.hb));
        // Exits carry no tag and stop here. That matters in purge(), which can run while handlers
        // are busy and the candidates hold stale record pointers.
        if (n.tag == physics::PairTracker::kNoTag) return e;
        const Candidate& c = candidates[n.tag];
        e.point = c.point;
        e.normalOnA = c.normalOnA;
        e.velocityA = velocityOf(c.ra);
        e.velocityB = velocityOf(c.rb);
        return e;
    }

    void notices() {
        touches.clear();
        for (size_t i = 0; i < candidates.size(); ++i) {
            const Candidate& c = candidates[i];
            // A pair with a trigger on either side goes to the enter and exit notices; only two
            // solids make a contact.
            touches.push_back({c.a, c.b, c.ra, c.rb, c.ra->trigger || c.rb->trigger, c.touching, i});
        }
        noticed.clear();
        pairs.step(touches, noticed);
        // Every notice becomes an event before the first handler runs. A handler may free the
        // records behind the handles, and removing a collider reuses the notice list.
        events.clear();
        for (const auto& n : noticed)
            events.push_back(eventOf(n));
        // Handlers may add or remove colliders, which never touches `events` outside a step.
        for (size_t k = 0; k < events.size(); ++k)
            dispatch(events[k]);
        events.clear();
    }

    // Sends one event to both sides. Claiming a pair marks it heard before its enter is delivered,
    // so removing a collider inside that handler still produces the matching exit. Exits are not
    // claimed, as their pair is already gone.
    void dispatch(const Event& e) {
        Collider* a = e.ca.get();
        Collider* b = e.cb.get();
        if (!a || !b) return;
        // One of them left before its turn: its pairs are gone, or it is out of the simulation.
        if (e.kind != Kind::Exit && (!a->rec_ || !b->rec_ || !pairs.claim(e.kind, e.a, e.b))) return;
        deliver(e.ca, e.cb, e.ha, e, true);
        // The first delivery may have destroyed either collider, which is why deliver() looks both
        // up again.
        deliver(e.cb, e.ca, e.hb, e, false);
    }

    void deliver(const Ref<Collider>& selfRef, const Ref<Collider>& otherRef,
                 const Ref<GameObject>& holderRef, const Event& e, bool sideA) {
        Collider* self = selfRef.get();
        if (!self || !otherRef) return;
        if (receivers.size() <= depth) receivers.emplace_back();
        auto& list = receivers[depth];
        list.clear();
        GameObject* own = &self->gameObject();
        GameObject* holder = holderRef.get();
        // Copies the components into a list of Refs first, because handlers may add or remove
        // components while the list is being worked through.
        for (GameObject* go : {own, holder})
            if (go && chainActive(*go))
                for (auto& c : go->components())
                    list.emplace_back(c.get());
        Contact contact;
        if (e.kind == Kind::Contact) {
            Collider* other = otherRef.get();
            contact.collider = other;
            contact.rigidbody = other->rec_ && other->rec_->body ? other->rec_->body->rb : nullptr;
            contact.gameObject = contact.rigidbody ? &contact.rigidbody->gameObject() : &other->gameObject();
            contact.point = e.point;
            // The stored normal points towards side a, so side b gets it reversed. In the same
            // way, velocities of 3 for a and 1 for b give 2 to a and -2 to b.
            contact.normal = sideA ? e.normalOnA : -e.normalOnA;
            contact.relativeVelocity = sideA ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
        }
        // A handler that removes a collider can cause further deliveries; the raised depth gives
        // those a list of their own.
        ++depth;
        for (size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i].get();
            Collider* other = otherRef.get();
            // Checked again for each component, since an earlier handler may have destroyed or
            // disabled it or the other collider.
            if (!c || !other || !c->isActiveAndEnabled() || !chainActive(c->gameObject())) continue;
            // An error in one handler is logged and the rest still get their notice. It also
            // ensures that the depth is lowered again below.
            try {
                if (e.kind == Kind::Enter)
                    c->onTriggerEnter(*other);
                else if (e.kind == Kind::Exit)
                    c->onTriggerExit(*other);
                else
                    c->onContact(contact);
            } catch (const std::exception& ex) {
                log::error(ex.what(), &c->gameObject());
            } catch (...) {
                log::error("unknown error in " + c->typeName(), &c->gameObject());
            }
        }
        --depth;
        receivers[depth].clear();
    }

    // Drops every pair of a collider; the trigger pairs that were entered end with an exit.
    void purge(ColliderRec& r, std::vector<Event>* exits) {
        // Turns the notices into events at once, while the collider's record and its link to the
        // body still exist. It therefore has to run before detach().
        noticed.clear();
        pairs.drop(&r, exits ? &noticed : nullptr);
        if (exits)
            for (const auto& n : noticed)
                exits->push_back(eventOf(n));
        noticed.clear();
    }

    void eraseRec(ColliderRec* r) {
        auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& u) { return u.get() == r; });
        if (it == colliders.end()) return;
        // Swapping with the last entry makes removal cheap but changes the order of the list;
        // nothing here relies on it, as ordering goes by serial.
        std::swap(*it, colliders.back());
        colliders.pop_back();
    }

    // ------------------------------------------------------------ queries

    void overlap(Vec3 centre, float radius, unsigned mask, std::vector<Collider*>& out) {
        out.clear();
        // Written as a negation so that NaN is turned away along with negative radii. The result
        // is then empty.
        if (!(radius >= 0) || !std::isfinite(radius)) return;
        // Brings in scene changes made since the last step, so the query sees colliders where they
        // are now.
        prepare(0);
        btSphereShape sphere(radius);
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
        struct Result : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* probe;
            unsigned mask;
            std::vector<Collider*>* out;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                     const btCollisionObjectWrapper* w1, int, int index1) override {
                if (cp.getDistance() > 0) return 0; // near misses come too
                // Bullet may report the probe on either side, so the collider is taken from the
                // other one.
                bool first = w0->getCollisionObject() != probe;
                ColliderRec* r = recOf(first ? w0->getCollisionObject() : w1->getCollisionObject(),
                                       first ? index0 : index1);
                if (!r || !r->collider) return 0;
                int layer = r->collider->gameObject().layer();
                // The range check comes first, because shifting by a negative amount or by 32 and
                // more is undefined. A mask of 4 accepts layer 2 only: 4 >> 2 is 1.
                if (layer >= 0 && layer < 32 && (mask >> layer) & 1u) out->push_back(r->collider);
                return 0;
            }
        } result;
        // The probe is not part of the world, so its group and mask are given to the callback
        // instead. The masks in maskOf() include kQuery for this.
        result.m_collisionFilterGroup = kQuery;
        result.m_collisionFilterMask = kAllGroups;
        result.probe = &probe;
        result.mask = mask;
        result.out = &out;
        world.contactTest(&probe, result);
        // A collider can be reported once per contact point. Sorting by serial puts repeats side
        // by side for unique() and gives the result a stable order.
        std::sort(out.begin(), out.end(), [](Collider* x, Collider* y) { return x->serial() < y->serial(); });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
};

// ---------------------------------------------------------------- system

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>(this)) {}
// Defined here because Impl is complete only in this source, and the owning pointer needs that to
// delete it.
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::get() {
    return World::current().system<PhysicsSystem>();
}

Vec3 PhysicsSystem::gravity() const {
    return fromBt(impl_->world.getGravity());
}
// Bullet's world call may write the new gravity into bodies directly, so the components' own
// settings are applied again after it.
void PhysicsSystem::setGravity(Vec3 g) {
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies)
        applyProps(*b);
}

std::vector<Collider*> PhysicsSystem::overlapSphere(Vec3 centre, float radius, unsigned layerMask) {
    std::vector<Collider*> out;
    impl_->overlap(centre, radius, layerMask, out);
    return out;
}
// Clears and refills the caller's vector, which lets repeated queries reuse its memory.
void PhysicsSystem::overlapSphere(Vec3 centre, float radius, unsigned layerMask,
                                  std::vector<Collider*>& out) {
    impl_->overlap(centre, radius, layerMask, out);
}

long long PhysicsSystem::stepCount() const {
    return impl_->steps;
}
size_t PhysicsSystem::bodyCount() const {
    return impl_->bodies.size();
}
size_t PhysicsSystem::colliderCount() const {
    return impl_->colliders.size();
}

void PhysicsSystem::onPhysicsStep(World&, float dt) {
    Impl& m = *impl_;
    // Also turns away NaN, which fails the comparison.
    if (!(dt > 0)) return;
    m.prepare(dt);
    // With a maximum of 0 substeps Bullet takes a single step of exactly dt, without saving up or
    // interpolating time.
    m.world.stepSimulation(dt, 0, dt);
    ++m.steps;
    // Runs before the notices, so handlers see the transforms as they are after the step.
    m.writeBack();
    m.collectPairs();
    m.notices();
}

void PhysicsSystem::onSceneTeardown(World&) {
    impl_->quiet = true;
}

void PhysicsSystem::onSceneCleared(World&) {
    Impl& m = *impl_;
    m.quiet = false;
    // Only objects kept across reloads are left; nothing they touched is remembered.
    m.pairs.clear();
    for (auto& r : m.colliders)
        r->needsResolve = true;
}

// Only makes the record; the collider enters the world at the next prepare(), because new records
// start out needing to be resolved. Adding it twice does nothing.
void PhysicsSystem::addCollider(Collider* c) {
    if (c->rec_) return;
    auto r = std::make_unique<ColliderRec>();
    r->system = this;
    r->collider = c;
    r->serial = c->serial();
    c->rec_ = r.get();
    impl_->colliders.push_back(std::move(r));
}

void PhysicsSystem::removeCollider(Collider* c, bool notify) {
    ColliderRec* r = c->rec_;
    if (!r) return;
    Impl& m = *impl_;
    std::vector<Impl::Event> exits;
    // Order matters: the exits are built while the record exists, then the collider leaves the
    // world, then the record is freed. Handlers run last, when the lists are consistent again and
    // may be changed by them.
    m.purge(*r, m.quiet || !notify ? nullptr : &exits);
    m.detach(*r);
    c->rec_ = nullptr;
    m.eraseRec(r);
    for (auto& e : exits)
        m.dispatch(e);
}

// Only flagged, so several changes between two steps cost a single new shape.
void PhysicsSystem::colliderChanged(Collider* c) {
    if (c->rec_) c->rec_->needsResolve = true;
}

void PhysicsSystem::addBody(Rigidbody* rb) {
    if (rb->rec_) return;
    Impl& m = *impl_;
    auto b = std::make_unique<BodyRec>();
    b->system = this;
    b->rb = rb;
    // Bullet needs a shape from the start. The empty one also serves later, whenever the body has
    // no solids.
    b->empty = std::make_unique<btEmptyShape>();
    b->motion = std::make_unique<btDefaultMotionState>();
    // The mass and inertia of 1 are only starting values; the first rebuild applies the
    // component's settings before the body enters the world.
    btRigidBody::btRigidBodyConstructionInfo info(1, b->motion.get(), b->empty.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kBodyOwner);
    rb->rec_ = b.get();
    m.bodies.push_back(std::move(b));
    // Colliders below it may now move with it.
    for (Collider* c : rb->gameObject().getComponentsInChildren<Collider>())
        if (c->rec_) c->rec_->needsResolve = true;
}

// Releases the colliders by hand instead of through detach(), which would rebuild the dying body
// for each solid. The tracker is left alone, so the next step decides whether their pairs go on or
// end.
void PhysicsSystem::removeBody(Rigidbody* rb) {
    BodyRec* b = rb->rec_;
    if (!b) return;
    Impl& m = *impl_;
    for (auto* list : {&b->solids, &b->triggers})
        for (ColliderRec* r : *list) {
            if (r->object && r->inWorld) m.world.removeCollisionObject(r->object.get());
            r->inWorld = false;
            r->object.reset();
            // The body is about to be freed, and the detach() in the next prepare() must not
            // follow the link to it.
            r->body = nullptr;
            r->needsResolve = true; // static from now on, or another body's
        }
    b->solids.clear();
    b->triggers.clear();
    if (b->inWorld) m.world.removeRigidBody(b->body.get());
    b->inWorld = false;
    rb->rec_ = nullptr;
    auto it = std::find_if(m.bodies.begin(), m.bodies.end(), [&](auto& u) { return u.get() == b; });
    if (it != m.bodies.end()) m.bodies.erase(it);
}

void PhysicsSystem::bodyChanged(Rigidbody* rb) {
    BodyRec* b = rb->rec_;
    if (!b) return;
    if (b->kinematic != rb->isKinematic()) {
        // Its group changes, so it goes back through the broadphase.
        bool toKinematic = rb->isKinematic();
        b->kinematic = toKinematic;
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        // The interpolation pose and the motion state are set to where the body is now, so that
        // the switch does not show up as a jump or a velocity.
        b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
        b->motion->setWorldTransform(b->body->getWorldTransform());
        // Stays set if the body is not in the world yet, and the next prepare() then does the
        // rebuild.
        b->shapeDirty = true;
        if (b->inWorld) impl_->rebuild(*b, false);
        return;
    }
    applyProps(*b);
}

namespace physics {
std::vector<Collider*> overlapSphere(Vec3 centre, float radius, unsigned layerMask) {
    return PhysicsSystem::get().overlapSphere(centre, radius, layerMask);
}
} // namespace physics

} // namespace lx
