#include "presentation/ReadableLetter.h"

#include "platform/core/GameObject.h"
#include "platform/graphics/Camera.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Trash.h"

#include <cmath>
#include <limits>

namespace Code {

void ReadableLetter::onStart() {
    for (lx::TextMesh* t : getComponentsInChildren<lx::TextMesh>()) {
        labels_.emplace_back(t);
        alphas_.push_back(t->color.a);
    }
    onFrame();
}

void ReadableLetter::onFrame() {
    lx::Camera* cam = lx::Camera::main();
    if (!cam || labels_.empty()) return;
    const lx::Vec3 eye = cam->transform().position();
    const lx::Vec3 centre = transform().position();
    const lx::Vec3 up = transform().rotation() * lx::Vec3(0, 1, 0);
    // On a stack or a pile other cubes lie above and below: those faces are hidden.
    const auto* block = getComponent<LetterBlock>();
    const lx::Transform* parent = transform().parent();
    const bool covered = (block && block->stacked) || (parent && parent->gameObject().getComponent<Trash>());
    lx::TextMesh* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    // A label on the cube itself is placed from the cube's matrix: the same point as its own world
    // position, without building the world matrix of every label of every cube each frame.
    const lx::Mat4& cube = transform().localToWorld();
    for (auto& ref : labels_) {
        lx::TextMesh* t = ref.get();
        if (!t) continue;
        const lx::Transform& lt = t->transform();
        const lx::Vec3 p = lt.localPosition();
        // Summed in the order the matrix product of its world matrix sums them: the same float.
        const lx::Vec3 at = lt.parent() == &transform()
                                ? lx::Vec3(cube[0] * p.x + cube[1] * p.y + cube[2] * p.z + cube[3])
                                : lt.position();
        const lx::Vec3 out = lx::normalized(at - centre);
        if (covered && std::abs(glm::dot(out, up)) > 0.7f) continue;
        const float score = glm::dot(out, lx::normalized(eye - at));
        if (score > bestScore) {
            bestScore = score;
            best = t;
        }
    }
    if (best == shown_.get()) return;
    for (size_t i = 0; i < labels_.size(); ++i)
        if (lx::TextMesh* t = labels_[i].get()) t->color.a = t == best ? alphas_[i] : 0.0f;
    shown_.reset(best);
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::ReadableLetter, "ReadableLetter")
