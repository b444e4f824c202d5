#pragma once
// A particle burst simulated headless; the renderer draws the particles as camera-facing quads.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace lx {

class ParticleSystem : public Component {
  public:
    /// Particles per burst.
    int burstCount = 20;
    /// Seconds of scaled game time each particle lives.
    float lifetime = 1;
    /// Start speed in units per second, each particle in a random direction.
    float speed = 3;
    /// Downward acceleration in units per second squared.
    float gravity = 9.81f;
    /// Colour at birth and at death (blended over the lifetime).
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    /// Quad size in world units.
    float size = 0.2f;
    /// Bursts each time its object becomes active.
    bool playOnEnable = true;
    /// Whether positions are world (true) or relative to the object.
    bool worldSpace = true;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        Color color;
    };

    /// Emits one burst.
    void play();
    /// Removes every live particle.
    void clear() { particles_.clear(); }
    bool isPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Bursts started so far (for tests and tools).
    int bursts() const { return bursts_; }

    void onEnable() override;
    void onFrame() override;

    static void describe(Fields<ParticleSystem>& f) {
        f("burstCount", &ParticleSystem::burstCount);
        f("lifetime", &ParticleSystem::lifetime);
        f("speed", &ParticleSystem::speed);
        f("gravity", &ParticleSystem::gravity);
        f("startColor", &ParticleSystem::startColor);
        f("endColor", &ParticleSystem::endColor);
        f("size", &ParticleSystem::size);
        f("playOnEnable", &ParticleSystem::playOnEnable);
        f("worldSpace", &ParticleSystem::worldSpace);
    }

  private:
    std::vector<Particle> particles_;
    int bursts_ = 0;
};

} // namespace lx
