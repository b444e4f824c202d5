#include "utils/DontDestroy.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Orvix::Utils {

namespace {
std::string namePath(const lx::GameObject& g) {
    std::string path = g.name();
    for (const lx::Transform* p = g.transform().parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}
} // namespace

void DontDestroy::onCreate() {
    // A copy of a kept object never gets here: the scene drops it before its creation steps.
    key_ = namePath(gameObject());
    instance.reset(this);
    lx::scene().keepAcrossReloads(&gameObject());
}

} // namespace Orvix::Utils

LX_REGISTER_COMPONENT(Orvix::Utils::DontDestroy, "DontDestroy")
