#include "utils/DontDestroy.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <map>

namespace Orvix::Utils {

namespace {
std::map<std::string, lx::Ref<DontDestroy>>& kept() {
    static std::map<std::string, lx::Ref<DontDestroy>> k;
    return k;
}
std::string namePath(const lx::GameObject& g) {
    std::string path = g.name();
    for (const lx::Transform* p = g.transform().parent(); p; p = p->parent())
        path = p->gameObject().name() + "/" + path;
    return path;
}
} // namespace

void DontDestroy::onCreate() {
    key_ = namePath(gameObject());
    lx::Ref<DontDestroy>& slot = kept()[key_];
    if (slot && slot.get() != this) {
        // The copy kept from an earlier load lives on; this fresh one goes.
        lx::scene().destroy(&gameObject());
        return;
    }
    instance.reset(this);
    slot.reset(this);
    lx::scene().keepAcrossReloads(&gameObject());
}

} // namespace Orvix::Utils

LX_REGISTER_COMPONENT(Orvix::Utils::DontDestroy, "DontDestroy")
