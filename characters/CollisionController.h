#pragma once
// Decides a bump between two runners: the strictly faster one knocks the other out, unless the
// slower one stands in its own board's area.
namespace Code {

class Character;

class CollisionController {
  public:
    CollisionController() = delete;
    /// Speeds closer than this (world units per second) count as equal.
    static constexpr float kEqualSpeed = 0.01f;
    /// Called by a runner on a solid contact, with itself as c1.
    static void Collision(Character* c1, Character* c2);
};

} // namespace Code
