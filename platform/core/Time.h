#pragma once
// Clocks of the main loop.

namespace lx {

/// The frame's clocks; read through World::time().
struct Time {
    /// Seconds of scaled game time since the last frame (the fixed step while physics runs).
    float deltaTime = 0;
    /// Real seconds since the last frame.
    float unscaledDeltaTime = 0;
    /// Seconds of scaled game time per physics step.
    float fixedDeltaTime = 0.02f;
    /// Multiplier from real to game time; 0 pauses waits, physics and scaled tweens.
    float timeScale = 1;
    /// Seconds of scaled game time since the scene world started.
    double time = 0;
    /// Real seconds since the world started.
    double unscaledTime = 0;
    /// Scaled game time at the current physics step.
    double fixedTime = 0;
    /// Frames run so far.
    long long frameCount = 0;
    /// Frames per second asked for by the game; -1 leaves the platform's default.
    int targetFrameRate = -1;
    /// Longest scaled time one frame may feed to physics, so slow frames do not spiral.
    float maximumDeltaTime = 0.3333f;
    /// How far the frame stands past the latest physics step, as a fraction (0..1) of a step;
    /// poses moved by physics steps are drawn this far between their last two stepped poses.
    float stepFraction = 1;
    /// True while physics steps and their notices run.
    bool inFixedStep = false;
};

} // namespace lx
