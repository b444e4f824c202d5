/*
 * Simulates particle bursts on the CPU. play() appends new particles to one list, and onFrame()
 * ages, moves and recolours everything in it, so overlapping bursts simply share the list.
 */
#include "platform/effects/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace lx {

void ParticleSystem::play() {
    ++bursts_;
    Vec3 origin = worldSpace ? transform().position() : Vec3(0);
    int n = std::max(0, burstCount);
    particles_.reserve(particles_.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Uniform direction on the sphere.
        float z = random::range(-1.0f, 1.0f);
        float a = random::range(0.0f, 6.2831853f);
        // Radius of the sphere's slice at height z, which gives dir unit length: z = 0.6 gives r =
        // 0.8.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vec3 dir{r * std::cos(a), r * std::sin(a), z};
        particles_.push_back({origin, dir * speed, 0.0f, startColor});
    }
}

void ParticleSystem::onEnable() {
    if (playOnEnable) play();
}

void ParticleSystem::onFrame() {
    if (particles_.empty()) return;
    float dt = time().deltaTime;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        // A lifetime of zero or less counts as fully aged, which avoids dividing by zero.
        float t = lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
        p.color = {
            startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
            startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t};
    }
    // The lifetime is read live, so shortening it also removes particles already in flight.
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
}

LX_REGISTER_COMPONENT(lx::ParticleSystem, "ParticleSystem")

} // namespace lx
