/*
 * Finds what lies under a screen point and passes pointer events to the control a press began on.
 * hitObject() picks the topmost object that stops the pointer, and hitTest() climbs from it to a
 * Selectable. pointerDown() stores that control in presses_ under the pointer id, so moves and the
 * release reach it wherever the pointer has gone.
 */
#include "platform/ui/Ui.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace lx {

namespace {
// One enabled component is enough: a Selectable stops the pointer even if its Image has
// raycastTarget off.
bool blocksPointer(const GameObject& g) {
    if (auto* i = g.getComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = g.getComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
    if (auto* s = g.getComponent<Selectable>(); s && s->enabled()) return true;
    return false;
}
} // namespace

GameObject* UiSystem::hitObject(Vec2 screen) const {
    if (!World::hasCurrent()) return nullptr;
    std::vector<Canvas*> canvases = scene().findObjectsOfType<Canvas>();
    // Highest sort order first; among equals the later one in the hierarchy is drawn over.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    // Reading the ascending stable sort backwards also reverses equals: orders A0, B1, C1 are
    // tried as C, B, A.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        GameObject* top = nullptr;
        c->gameObject().visit(false, [&](const GameObject& g) {
            if (&g != &c->gameObject() && g.getComponent<Canvas>())
                return true; // nested canvases hit on their own
            auto* r = g.getComponent<RectTransform>();
            // Objects below a nested canvas belong to that canvas, so the comparison with c leaves
            // them out here.
            if (r && blocksPointer(g) && r->getComponentInParent<Canvas>() == c &&
                r->screenRect().contains(screen))
                top = const_cast<GameObject*>(&g); // drawn later, so on top
            return true;
        });
        if (top) return top;
    }
    return nullptr;
}

Selectable* UiSystem::hitTest(Vec2 screen) const {
    GameObject* g = hitObject(screen);
    if (!g) return nullptr;
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        // A control that is not interactable is still returned, so it does not let the press
        // through to one above it in the hierarchy.
        if (auto* s = t->gameObject().getComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return nullptr;
}

bool UiSystem::pointerDown(Vec2 screen, int pointerId) {
    GameObject* g = hitObject(screen);
    Selectable* s = hitTest(screen);
    // Without this, a press on empty space would leave later moves going to the control stored
    // before.
    presses_.erase(pointerId);
    if (s && s->interactable) {
        presses_[pointerId] = Ref<Selectable>(s);
        PointerEvent e{screen, pointerId, Ref<Selectable>(s)};
        s->onPointerDown(e);
    }
    // True for a plain blocking image too, even though no control receives the press.
    return g != nullptr;
}

void UiSystem::pointerMove(Vec2 screen, int pointerId) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return;
    // Copied because the handler may start or end presses, which could invalidate the iterator.
    Ref<Selectable> s = it->second;
    if (!s) return;
    s->onPointerDrag(PointerEvent{screen, pointerId, s});
}

void UiSystem::pointerUp(Vec2 screen, int pointerId) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return;
    Ref<Selectable> s = it->second;
    // Erased before the handlers run, so a press they begin with the same id is kept.
    presses_.erase(it);
    if (!s) return;
    PointerEvent e{screen, pointerId, s};
    // This handler may destroy or disable the control, hence the fresh checks before the click.
    s->onPointerUp(e);
    // A click needs the release over the control the press began on.
    if (s && s->isActiveAndEnabled() && s->interactable && hitTest(screen) == s.get()) s->onPointerClick(e);
}

namespace ui {
UiSystem& system() {
    return World::current().system<UiSystem>();
}
bool pointerDown(Vec2 screen, int pointerId) {
    return system().pointerDown(screen, pointerId);
}
void pointerMove(Vec2 screen, int pointerId) {
    system().pointerMove(screen, pointerId);
}
void pointerUp(Vec2 screen, int pointerId) {
    system().pointerUp(screen, pointerId);
}
} // namespace ui

} // namespace lx
