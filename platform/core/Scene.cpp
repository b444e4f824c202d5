/*
 * Owns the scene's objects and drives each component from creation through enable, start and
 * per-frame steps to destruction. storage_ holds the memory, while roots_ and the transforms'
 * child lists hold the tree as plain pointers, so the top of a destroyed tree is unlinked before
 * it is freed. During a build, lifecycle steps wait: touched objects gather in builtRoots_, and
 * the outermost endBuild runs them as one batch in hierarchy order. Enabled components enter the
 * hook lists and the start queue; runStarts must reach a component before runFrame or
 * runPhysicsStep will call it.
 */
#include "platform/core/Scene.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace lx {

// Atomic because typeSlot's statics for two types may be initialised on different threads. The
// first type gets 0, the next 1, and these dense numbers index typeMatches_ directly.
size_t detail::nextTypeSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void callSafely(Component* c, void (Component::*step)()) {
    log::failuresLogged([&] { (c->*step)(); }, [&] { return &c->gameObject(); }, c->typeName());
}

// The root is linked under its parent before fill_ runs, so the builder can already look upwards.
// An empty fill_ gives a bare object.
GameObject* CodePrefab::build(Scene& scene, Transform* parent) const {
    GameObject* go = scene.createObject(name_, parent);
    if (fill_) fill_(*go);
    return go;
}

Scene::Scene() = default;

Scene::~Scene() {
    // Free without lifecycle steps: the world is going away.
    for (auto& o : storage_)
        for (auto& c : o->components_)
            c->destroyed_ = true;
    roots_.clear();
    storage_.clear();
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
    markStructureChanged();
    auto obj = std::make_unique<GameObject>(this, std::move(name));
    GameObject* go = obj.get();
    // Taken before the push, so it equals the slot the object lands in; freeTree uses it to find
    // the object without a search.
    go->storageIndex_ = storage_.size();
    storage_.push_back(std::move(obj));
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    } else {
        roots_.push_back(go);
        go->activeInHierarchy_ = true;
    }
    return go;
}

GameObject* Scene::instantiate(const Prefab& prefab, Transform* parent) {
    return instantiatePlaced(prefab, parent, nullptr);
}

GameObject* Scene::instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
    std::pair<Vec3, Quat> pose{position, rotation};
    return instantiatePlaced(prefab, parent, &pose);
}

GameObject* Scene::instantiatePlaced(const Prefab& prefab, Transform* parent,
                                     const std::pair<Vec3, Quat>* pose) {
    // Holding the build open until the pose is set lets onCreate see the final position, unless an
    // outer build delays it further.
    beginBuild();
    GameObject* root = nullptr;
    try {
        root = prefab.build(*this, parent);
        if (root && pose) {
            root->transform().setPosition(pose->first);
            root->transform().setRotation(pose->second);
        }
    } catch (...) {
        // Without this a throwing builder would leave buildDepth_ above zero and hold back later
        // creation steps.
        endBuild();
        throw;
    }
    endBuild();
    return root;
}

// Keys compare element by element: the third root has {2}, its first child {2, 0} and its second
// {2, 1}, so a parent comes before its children and they come before the root with {3}.
void Scene::sortInHierarchyOrder(std::vector<GameObject*>& objs) const {
    if (objs.size() < 2) return;
    // Each object's place as sibling indices from its root down; builders may attach in any order.
    std::vector<std::pair<std::vector<size_t>, GameObject*>> keyed;
    keyed.reserve(objs.size());
    for (GameObject* go : objs) {
        std::vector<size_t> key;
        const Transform* t = &go->transform_;
        for (; t->parent_; t = t->parent_) {
            auto& sib = t->parent_->children_;
            key.push_back(static_cast<size_t>(std::find(sib.begin(), sib.end(), t) - sib.begin()));
        }
        key.push_back(
            static_cast<size_t>(std::find(roots_.begin(), roots_.end(), &t->gameObject()) - roots_.begin()));
        std::reverse(key.begin(), key.end());
        keyed.emplace_back(std::move(key), go);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < objs.size(); ++i)
        objs[i] = keyed[i].second;
}

void Scene::dropCopiesOfKept() {
    if (!anyKept_) return;
    std::vector<uint64_t> kept;
    // An origin_ of 0 matches nothing, so objects without an origin are not treated as copies.
    for (GameObject* r : roots_)
        if (r->persistent_ && r->origin_ != 0) kept.push_back(r->origin_);
    if (kept.empty()) return;
    // Held as Refs, since destroying one copy can also free another that sits inside it.
    std::vector<Ref<GameObject>> copies;
    for (GameObject* go : builtRoots_)
        if (!go->persistent_ && go->origin_ != 0 &&
            std::find(kept.begin(), kept.end(), go->origin_) != kept.end())
            copies.emplace_back(go);
    // Nothing of a copy has been created yet, so it goes without a single lifecycle step (freeing
    // takes it and its children out of builtRoots_).
    for (auto& r : copies)
        if (r) destroyImmediate(r.get());
}

void Scene::endBuild() {
    // Nested builds only lower the depth. At the outermost end it is already 0, so components
    // attached by the steps below get theirs at once instead of waiting.
    if (--buildDepth_ > 0) return;
    // Copies of a kept object go before any step; the rest run in hierarchy order.
    dropCopiesOfKept();
    std::vector<GameObject*> objs;
    // Taking the list leaves builtRoots_ empty for builds that those steps start.
    objs.swap(builtRoots_);
    sortInHierarchyOrder(objs);
    createThenEnable(objs);
}

// Serves new and reactivated objects alike: components created earlier pass over the first loop
// and only get onEnable.
void Scene::createThenEnable(const std::vector<GameObject*>& objs) {
    // Creation steps of the whole batch first, then its enable steps, in the order given.
    std::vector<Ref<Component>> batch;
    for (GameObject* go : objs)
        for (auto& c : go->components_)
            batch.emplace_back(c.get());
    for (auto& r : batch) {
        Component* c = r.get();
        // An earlier onCreate in the batch may have destroyed or deactivated this one. If it is
        // only inactive, it stays uncreated until activateTree reaches its object.
        if (!c || c->created_ || c->destroyed_ || !c->owner_->activeInHierarchy_) continue;
        c->created_ = true;
        callSafely(c, &Component::onCreate);
    }
    for (auto& r : batch) {
        Component* c = r.get();
        // running_ is already set when another step switched this component on, which enables it
        // directly; without the check onEnable would run twice.
        if (!c || !c->created_ || c->destroyed_ || c->running_ || !c->enabled_ ||
            !c->owner_->activeInHierarchy_)
            continue;
        enableComponent(c);
    }
}

// Takes children as well as roots: an object is noted once, at whatever depth, when it gains a
// component or becomes active during a build.
void Scene::noteBuilt(GameObject* go) {
    if (std::find(builtRoots_.begin(), builtRoots_.end(), go) == builtRoots_.end()) builtRoots_.push_back(go);
}

void Scene::onComponentAttached(Component* c) {
    markStructureChanged();
    GameObject* go = c->owner_;
    if (building()) {
        // Components come in runs on one object: the last one noted is the likely match.
        if (builtRoots_.empty() || builtRoots_.back() != go) noteBuilt(go);
        return;
    }
    // Creation waits here until activateTree reaches the object.
    if (!go->activeInHierarchy_) return;
    // onCreate may destroy the component, so c is read again only if the Ref still holds.
    Ref<Component> ref(c);
    c->created_ = true;
    callSafely(c, &Component::onCreate);
    if (ref && c->enabled_ && !c->running_ && go->activeInHierarchy_) enableComponent(c);
}

void Scene::onComponentEnabledChanged(Component* c) {
    markStructureChanged();
    // Before creation only the flag changes; createThenEnable reads enabled_ when the component's
    // turn comes.
    if (c->destroyed_ || !c->created_ || !c->owner_->activeInHierarchy_) return;
    if (c->enabled_ && !c->running_)
        enableComponent(c);
    else if (!c->enabled_ && c->running_)
        disableComponent(c);
}

// running_ is set before onEnable so that a component switching itself off in that step is
// disabled in turn. Only one that has not started is queued, so onStart runs once however often it
// is enabled.
void Scene::enableComponent(Component* c) {
    c->running_ = true;
    registerHooks(c);
    if (!c->started_) startQueue_.emplace_back(c);
    callSafely(c, &Component::onEnable);
}

// running_ drops first, so a disable asked for again inside onDisable does nothing.
void Scene::disableComponent(Component* c) {
    c->running_ = false;
    unregisterHooks(c);
    if (World::hasCurrent()) World::current().coroutines().stopAll(c);
    callSafely(c, &Component::onDisable);
}

// A negative index means not listed, which keeps a component from entering a list twice.
void Scene::registerHooks(Component* c) {
    if ((c->hooks_ & Component::kFrameHook) && c->frameIndex_ < 0) {
        c->frameIndex_ = static_cast<int>(frameList_.size());
        frameList_.push_back(c);
    }
    if ((c->hooks_ & Component::kPhysicsHook) && c->physicsIndex_ < 0) {
        c->physicsIndex_ = static_cast<int>(physicsList_.size());
        physicsList_.push_back(c);
    }
}

// Blanks the slot instead of erasing it: a walk may be in progress, and the indices stored in
// later components must stay right.
void Scene::unregisterHooks(Component* c) {
    if (c->frameIndex_ >= 0) {
        frameList_[c->frameIndex_] = nullptr;
        c->frameIndex_ = -1;
        frameListHoles_ = true;
    }
    if (c->physicsIndex_ >= 0) {
        physicsList_[c->physicsIndex_] = nullptr;
        c->physicsIndex_ = -1;
        physicsListHoles_ = true;
    }
}

// Closes holes in place and keeps the order: [A, null, B] becomes [A, B], and B's index goes from
// 2 to 1. It must not run during a walk, which would then miss entries that moved down.
static void compactList(std::vector<Component*>& list, int Component::*index) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[w] = list[r];
        list[w]->*index = static_cast<int>(w);
        ++w;
    }
    list.resize(w);
}

void Scene::onActiveChanged(GameObject* go) {
    refreshActive(go);
}

void Scene::refreshActive(GameObject* go) {
    Transform* p = go->transform_.parent_;
    bool should = go->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (should == go->activeInHierarchy_) return;
    if (should)
        activateTree(go);
    else
        deactivateTree(go);
}

void Scene::activateTree(GameObject* root) {
    std::vector<GameObject*> objs;
    // Collect the objects that become active: those whose own flag is on under an active parent.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // An object that is switched off itself keeps its whole subtree out, since its children
        // are not pushed.
        if (!g->activeSelf_ || g->destroying_) continue;
        g->activeInHierarchy_ = true;
        objs.push_back(g);
        auto& ch = g->transform_.children_;
        // Pushed last to first so that the first child is popped next; objs ends up with parents
        // before children, in sibling order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    markStructureChanged();
    if (building()) {
        for (GameObject* g : objs)
            noteBuilt(g);
        return;
    }
    // The flags of the whole tree are set by now, so an onCreate already sees the objects below it
    // as active.
    createThenEnable(objs);
}

// Disables parent first, then goes down. An inactive object ends the descent, because nothing
// below it is active.
void Scene::deactivateTree(GameObject* root) {
    if (!root->activeInHierarchy_) return;
    root->activeInHierarchy_ = false;
    markStructureChanged();
    // Copy: a disable step may change the component list.
    std::vector<Ref<Component>> comps;
    for (auto& c : root->components_)
        comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->running_) disableComponent(c);
    std::vector<Transform*> children = root->transform_.children_;
    for (Transform* t : children)
        deactivateTree(&t->gameObject());
}

// The transform already has its new parent here, so oldParent is what tells whether it was a root.
// A new root goes to the end of roots_.
void Scene::onParentChanged(GameObject* go, Transform* oldParent) {
    markStructureChanged();
    bool wasRoot = oldParent == nullptr;
    bool isRoot = go->transform_.parent_ == nullptr;
    if (wasRoot && !isRoot) removeRoot(go);
    if (!wasRoot && isRoot) roots_.push_back(go);
    refreshActive(go);
}

void Scene::removeRoot(GameObject* go) {
    markStructureChanged();
    roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
}

// Queued as a Ref: an object queued twice, or destroyed before flushDestroyed, reads as empty
// there and is skipped.
void Scene::destroy(GameObject* go) {
    if (go) pendingObjects_.emplace_back(go);
}
void Scene::destroy(Component* c) {
    if (c) pendingComponents_.emplace_back(c);
}

void Scene::keepAcrossReloads(GameObject* go) {
    if (!go) return;
    // Only roots survive a reload, so a kept child moves to the root first.
    if (go->transform_.parent_) go->transform_.setParent(nullptr, true);
    go->persistent_ = true;
    anyKept_ = true;
}

void Scene::destroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (c->running_) disableComponent(c);
    // Set before onDestroy, so a nested call for the same component returns at the top.
    c->destroyed_ = true;
    // Makes cached matches stale before onDestroy, so a lookup by type from that step no longer
    // finds c.
    markStructureChanged();
    unregisterHooks(c);
    if (c->created_) callSafely(c, &Component::onDestroy);
    if (World::hasCurrent()) World::current().coroutines().stopAll(c);
    auto& v = c->owner_->components_;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
    markStructureChanged();
}

void Scene::destroyImmediate(Component* c) {
    if (c) destroyComponentNow(c);
}

void Scene::destroyImmediate(GameObject* go) {
    if (!go || go->destroying_) return;
    if (go->activeInHierarchy_) deactivateTree(go);
    // Destroy steps, depth first, before any memory goes.
    std::vector<GameObject*> order;
    // Gathered after the disable steps, which may have changed the tree; inactive objects are
    // taken too.
    go->visit(true, [&](const GameObject& g) {
        order.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    // The whole tree is marked before any destroy step, so a step that calls destroyImmediate on
    // an object in it returns at once instead of freeing memory this loop still uses.
    for (GameObject* g : order)
        g->destroying_ = true;
    for (GameObject* g : order)
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            markStructureChanged();
            unregisterHooks(c.get());
            if (World::hasCurrent()) World::current().coroutines().stopAll(c.get());
            if (c->created_) callSafely(c.get(), &Component::onDestroy);
        }
    Transform* p = go->transform_.parent_;
    if (p) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &go->transform_), ch.end());
        go->transform_.parent_ = nullptr;
        markStructureChanged();
    } else {
        removeRoot(go);
    }
    freeTree(go);
}

void Scene::freeTree(GameObject* go) {
    markStructureChanged();
    std::vector<Transform*> children = go->transform_.children_;
    for (Transform* c : children)
        freeTree(&c->gameObject());
    if (!builtRoots_.empty())
        builtRoots_.erase(std::remove(builtRoots_.begin(), builtRoots_.end(), go), builtRoots_.end());
    size_t i = go->storageIndex_;
    if (i < storage_.size() && storage_[i].get() == go) {
        auto doomed = std::move(storage_[i]);
        if (i + 1 != storage_.size()) {
            // The last object fills the gap: of 5 objects, freeing slot 1 moves the one in slot 4
            // there and updates its storageIndex_. Order in storage_ therefore means nothing.
            storage_[i] = std::move(storage_.back());
            storage_[i]->storageIndex_ = i;
        }
        storage_.pop_back();
        // Free components first so their destructors may still read the object.
        doomed->components_.clear();
    }
}

GameObject* Scene::find(std::string_view name) const {
    GameObject* found = nullptr;
    for (GameObject* r : roots_) {
        r->visit(false, [&](const GameObject& g) {
            if (g.name() == name) {
                found = const_cast<GameObject*>(&g);
                return false;
            }
            return true;
        });
        if (found) break;
    }
    return found;
}

size_t Scene::componentCount() const {
    size_t n = 0;
    for (auto& o : storage_)
        n += o->components_.size();
    return n;
}

void Scene::clear() {
    // Refs, because the steps run below may destroy other objects in this list.
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* r : roots_)
        if (!r->persistent_) doomed.emplace_back(r);
    // Every disable step runs before anything is freed.
    for (auto& r : doomed)
        if (r) deactivateTree(r.get());
    for (auto& r : doomed)
        if (r) destroyImmediate(r.get());
    pendingObjects_.clear();
    pendingComponents_.clear();
    // Drops only entries whose component is gone; kept components that have not started stay
    // queued.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](auto& r) { return !r; }),
                      startQueue_.end());
    // During a walk the holes are left for runHookList to close.
    if (iterating_ == 0) {
        compactList(frameList_, &Component::frameIndex_);
        compactList(physicsList_, &Component::physicsIndex_);
    }
}

void Scene::runStarts() {
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        // Swapped out so that components enabled by an onStart join a fresh queue, which the outer
        // loop then drains in this same call.
        batch.swap(startQueue_);
        for (auto& r : batch) {
            Component* c = r.get();
            // A component disabled before its start is dropped here and queued again when next
            // enabled, as started_ is still false.
            if (!c || c->started_ || !c->running_ || c->destroyed_) continue;
            c->started_ = true;
            callSafely(c, &Component::onStart);
        }
    }
}

template <void (Component::*step)()>
void Scene::runHookList(std::vector<Component*>& list, bool& holes, int Component::*index) {
    // Components enabled during the walk wait for the next one; disabled ones leave holes, closed after.
    ++iterating_;
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // A component enabled since the last runStarts is listed but not started, so it is passed
        // over.
        if (c && c->started_) callSafely(c, step);
    }
    --iterating_;
    // A walk nested inside another leaves the holes open, since moving entries would upset the
    // outer one.
    if (iterating_ == 0 && holes) {
        compactList(list, index);
        holes = false;
    }
}

void Scene::runFrame() {
    runHookList<&Component::onFrame>(frameList_, frameListHoles_, &Component::frameIndex_);
}

void Scene::runPhysicsStep() {
    runHookList<&Component::onPhysicsStep>(physicsList_, physicsListHoles_, &Component::physicsIndex_);
}

void Scene::flushDestroyed() {
    // Repeats because a destroy step may queue more; swapping each queue out lets those additions
    // land in an empty list for the next round.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(pendingComponents_);
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(pendingObjects_);
        for (auto& r : objs)
            if (GameObject* g = r.get()) destroyImmediate(g);
    }
}

} // namespace lx
