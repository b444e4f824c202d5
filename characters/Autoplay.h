#pragma once
// A bot for headless rounds: it steers the player's runner through the joystick only and starts
// each round with a touch in the lower part of the screen, like a player would.
#include "characters/SkillModel.h"
#include "flow/DataContainer.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Code {

class Character;
class LetterBlock;

/// One finished round as the bot saw it.
struct RoundResult {
    int round = 0;
    bool win = false;
    int trueScore = 0;
    int failScore = 0;
    /// Seconds of game time from the start of the round to its end.
    double gameSeconds = 0;
    std::string level;
    /// Points on the player's board, and on all rivals' boards together, when the round ended.
    int playerScore = 0;
    int rivalScore = 0;
    /// Share of the player's slots filled when the round ended (0..1).
    double playerFilled = 0;
};

class Autoplay {
  public:
    Autoplay();
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    /// Rounds to play before step() returns false (at least 1).
    int rounds = 1;
    /// Game seconds after a round's end before the bot moves on itself when no end screen did.
    double advanceAfter = 3.0;
    /// Game seconds a round may last before the bot gives up on it.
    double roundLimit = 600.0;
    /// How the bot plays; the default is the perfect bot ("expert").
    SkillModel skill;
    /// Seed of the bot's own draws (reading, reactions, errors); each round reseeds from it and the
    /// round's number, apart from the game's generator so a skill never changes the level's dice.
    uint64_t seed = 1;
    /// Called with each finished round (the headless runner prints it).
    std::function<void(const RoundResult&)> onRound;

    /// Call after every frame; false once every round is played (or a round ran out of time).
    bool step(lx::World& world);

    int roundsPlayed() const { return played_; }
    bool timedOut() const { return timedOut_; }

    void OnEndGame(Orvix::DataContainerPtr data);
    void OnStartGame(Orvix::DataContainerPtr data);

    /// Points (right and wrong letters) on the player's board and on the rivals' boards.
    static std::pair<int, int> boardScores(lx::Scene& scene);
    /// Share of the player's board's slots that are filled (0 without a board).
    static double playerFilled(lx::Scene& scene);

    /// The joystick direction the bot wants for its runner now (x right, y = world +z).
    static lx::Vec2 steer(Character& runner);

    /// Ends the bot's subscriptions with it (the hub skips and drops handlers whose token expired).
    const std::shared_ptr<const char>& lifeToken() const { return life_; }

  private:
    // Subscribes to `world`'s hub once.
    void listenTo(lx::World& world);
    std::shared_ptr<const char> life_;
    std::uint64_t listening_ = 0; // the world's id

    /// What a person steering the runner is going for.
    struct Goal {
        bool board = false;
        lx::Ref<LetterBlock> cube;
        bool any() const { return board || cube; }
        bool operator==(const Goal& o) const { return board == o.board && cube == o.cube; }
    };
    /// A cube as the player last saw it lying on the field.
    struct Seen {
        lx::Ref<LetterBlock> cube;
        lx::Vec3 position{0};
        double at = 0;
        bool inView = false;
    };
    lx::Vec2 humanSteer(Character& runner, double now);
    bool goalValid(Character& runner, const Goal& g) const;
    Goal decide(Character& runner, double now, double& searchSeconds);
    /// The nearest wanted and unwanted cubes seen, and how many cubes (all, and wanted) are in view.
    struct Sightings {
        const Seen* best = nullptr;
        const Seen* other = nullptr;
        int inView = 0, wantedInView = 0;
    };
    /// `needed`: letters the board still lacks, by how many.
    Sightings nearestCubes(lx::Vec3 from, const std::map<std::string, int>& needed, bool known,
                           bool confuse) const;
    lx::Vec3 goalPosition(Character& runner, const Goal& g) const;
    /// Updates what the player has seen of the field (everything, without a limited view).
    void look(Character& runner, double now);
    bool inView(Character& runner, lx::Vec3 p) const;
    const Seen* remembered(const LetterBlock* cube) const;
    /// Whether the player knows the answer word by now.
    bool knowsWord(Character& runner, double now);
    double uniform();
    double normal();
    void startRound(double now);

    uint64_t rng_ = 0;
    double readUntil_ = 0, lastStep_ = 0, pauseUntil_ = 0;
    Goal goal_, pendingGoal_;
    bool pendingSet_ = false;
    double pendingAt_ = 0, goalSince_ = 0, headingError_ = 0;
    int goalStack_ = -1;
    lx::Vec2 dir_{0};
    std::vector<Seen> seen_;
    double lookedAt_ = -1;
    bool standStill_ = false;
    // A first attempt must solve the question before the word is known.
    bool wordKnown_ = true, solvesLate_ = false;
    double solvedAt_ = 0;
    std::string lastLevel_;

    enum class Phase { WaitBoot, Touching, Playing, Ended };
    Phase phase_ = Phase::WaitBoot;
    int touchFrames_ = 0;
    double startTime_ = 0;
    double startedAt_ = 0;
    double endTime_ = 0;
    int sceneLoadsAtEnd_ = 0;
    int played_ = 0;
    bool timedOut_ = false;
    bool startedSeen_ = false;
    RoundResult pending_;
};

} // namespace Code
