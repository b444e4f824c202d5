#include "characters/Autoplay.h"

#include "characters/Character.h"
#include "characters/ControllerBase.h"
#include "characters/UserController.h"
#include "flow/DataBehaviour.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"
#include "platform/input/Touch.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Level.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace Code {

Autoplay::Autoplay() {
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &Autoplay::OnEndGame);
    Orvix::OrvixEvents::OnStartGame.Subscribe(this, &Autoplay::OnStartGame);
}

Autoplay::~Autoplay() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &Autoplay::OnEndGame);
    Orvix::OrvixEvents::OnStartGame.Unsubscribe(this, &Autoplay::OnStartGame);
}

void Autoplay::OnStartGame(Orvix::DataContainerPtr) {
    startedSeen_ = true;
    if (lx::World::hasCurrent()) startedAt_ = lx::World::current().time().time;
}

void Autoplay::OnEndGame(Orvix::DataContainerPtr data) {
    if (phase_ != Phase::Playing || !data) return;
    pending_ = {};
    pending_.round = played_ + 1;
    auto read = [&](const char* key) {
        try {
            return int(data->Get<int32_t>(key));
        } catch (const std::exception&) {
            return 0;
        }
    };
    try {
        pending_.win = data->Get<bool>("state");
    } catch (const std::exception&) {
        pending_.win = false;
    }
    pending_.trueScore = read("trueScore");
    pending_.failScore = read("failScore");
    if (lx::World::hasCurrent()) {
        auto& w = lx::World::current();
        pending_.gameSeconds = w.time().time - startTime_;
        if (auto* loader = w.scene().findObjectOfType<Base::LevelLoader>())
            pending_.level = loader->loadedLevelName();
        endTime_ = w.time().time;
        sceneLoadsAtEnd_ = w.sceneLoads();
    }
    if (lx::World::hasCurrent())
        std::tie(pending_.playerScore, pending_.rivalScore) = boardScores(lx::World::current().scene());
    phase_ = Phase::Ended;
    ++played_;
    if (onRound) onRound(pending_);
}

namespace {
Character* playerRunner(lx::Scene& scene);
} // namespace

std::pair<int, int> Autoplay::boardScores(lx::Scene& scene) {
    Character* player = playerRunner(scene);
    int mine = 0, theirs = 0;
    for (WordArea* b : scene.findObjectsOfType<WordArea>()) {
        int points = b->truePoint + b->failPoint;
        if (player && b->playerName == player->playerName)
            mine += points;
        else
            theirs += points;
    }
    return {mine, theirs};
}

namespace {

Character* playerRunner(lx::Scene& scene) {
    for (Character* c : scene.findObjectsOfType<Character>())
        if (c->getComponent<UserController>()) return c;
    return nullptr;
}

lx::Vec2 toward(lx::Vec3 from, lx::Vec3 to) {
    lx::Vec2 d(to.x - from.x, to.z - from.z);
    return glm::length(d) < 0.05f ? lx::Vec2(0) : lx::normalized(d);
}

} // namespace

namespace {

// What the perfect bot would do now: the nearest cube the board still needs, or the board itself.
struct Plan {
    bool deliver = false;
    LetterBlock* best = nullptr;
    /// The nearest cube the board does not need (what a careless player may go for).
    LetterBlock* unneeded = nullptr;
    WordArea* board = nullptr;
};

Plan makePlan(Character& runner) {
    Plan p;
    Transporter* carrier = runner.transporter.get();
    AlphabetController* field = AlphabetController::Instance();
    p.board = field ? field->GetWordAreaByName(runner.playerName) : nullptr;
    if (!carrier || !p.board) return p;

    // Letters the board still needs, less those already on the stack.
    std::map<std::string, int> needed;
    for (auto& slot : p.board->slots())
        if (slot && !slot->isComplete) ++needed[slot->neededLetter];
    int useful = 0;
    for (auto& part : carrier->partList) {
        if (!part) continue;
        auto* cube = part->gameObject().getComponent<LetterBlock>();
        if (cube && needed[cube->letter] > 0) {
            --needed[cube->letter];
            ++useful;
        }
    }
    int stillNeeded = 0;
    for (auto& [letter, n] : needed)
        stillNeeded += std::max(n, 0);

    lx::Vec3 pos = runner.transform().position();
    bool full = carrier->stackIndex >= int(carrier->transporterChilds.size());
    const auto& bounds = runner.Data().config.characterMovementBounds;

    float bestDistance = std::numeric_limits<float>::max(), otherDistance = bestDistance;
    if (!full && stillNeeded > 0) {
        for (LetterBlock* cube : lx::scene().findObjectsOfType<LetterBlock>()) {
            if (cube->stacked || cube->speed() >= 1) continue;
            lx::Vec3 c = cube->transform().position();
            if (c.x < bounds.xmin - 0.5f || c.x > bounds.xmax + 0.5f || c.z < bounds.zmin - 0.5f ||
                c.z > bounds.zmax + 0.5f)
                continue;
            float d = glm::distance(lx::Vec2(c.x, c.z), lx::Vec2(pos.x, pos.z));
            auto it = needed.find(cube->letter);
            if (it != needed.end() && it->second > 0) {
                if (d < bestDistance) bestDistance = d, p.best = cube;
            } else if (d < otherDistance) {
                otherDistance = d, p.unneeded = cube;
            }
        }
    }
    // Deliver when the stack holds all the board still lacks, when it is full, or when nothing useful is
    // left.
    p.deliver = carrier->stackIndex > 0 && (stillNeeded == 0 || full || !p.best || useful >= 3);
    return p;
}

lx::Vec2 rotated(lx::Vec2 v, double radians) {
    float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr double kPi = 3.14159265358979323846;

} // namespace

lx::Vec2 Autoplay::steer(Character& runner) {
    auto* controller = runner.getComponent<ControllerBase>();
    if (controller && !controller->input) return lx::Vec2(0);
    Plan p = makePlan(runner);
    if (!p.board) return lx::Vec2(0);
    lx::Vec3 pos = runner.transform().position();
    if (p.deliver) return toward(pos, p.board->HomePoint(pos));
    if (p.best) return toward(pos, p.best->transform().position());
    return lx::Vec2(0);
}

double Autoplay::uniform() {
    return static_cast<double>(splitmix(rng_) >> 11) * 0x1.0p-53;
}

double Autoplay::normal() {
    // Box-Muller with our own draws, so a seed plays the same on every standard library.
    double u = 1.0 - uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * kPi * v);
}

void Autoplay::startRound(double now) {
    rng_ = seed ^ (0xa0761d6478bd642fULL * static_cast<uint64_t>(played_ + 1));
    goal_ = pendingGoal_ = {};
    pendingSet_ = false;
    goalStack_ = -1;
    dir_ = lx::Vec2(0);
    pauseUntil_ = 0;
    lastStep_ = now;
    // Reading the question comes first: a base time plus a time per word.
    int words = 0;
    if (Level* level = Level::Instance()) {
        bool inWord = false;
        for (char c : level->question) {
            bool space = c == ' ' || c == '\t' || c == '\n';
            if (!space && !inWord) ++words;
            inWord = !space;
        }
    }
    readUntil_ = now + skill.readingSeconds + skill.readingPerWord * words;
}

bool Autoplay::goalValid(Character& runner, const Goal& g) const {
    Transporter* carrier = runner.transporter.get();
    int stack = carrier ? carrier->stackIndex : 0;
    // A pick-up, a delivery or a knock-out changes the stack: time to think again.
    if (stack != goalStack_) return false;
    if (g.board) return stack > 0;
    LetterBlock* cube = g.cube.get();
    return cube && !cube->stacked && cube->speed() < 1;
}

Autoplay::Goal Autoplay::decide(Character& runner) {
    Plan p = makePlan(runner);
    Goal g;
    if (!p.board) return g;
    if (p.deliver) {
        g.board = true;
    } else if (p.unneeded && uniform() < skill.wrongTargetChance) {
        g.cube = p.unneeded;
    } else if (p.best) {
        g.cube = p.best;
    }
    return g;
}

lx::Vec3 Autoplay::goalPosition(Character& runner, const Goal& g) const {
    if (g.board) {
        AlphabetController* field = AlphabetController::Instance();
        if (WordArea* board = field ? field->GetWordAreaByName(runner.playerName) : nullptr)
            return board->HomePoint(runner.transform().position());
    }
    if (LetterBlock* cube = g.cube.get()) return cube->transform().position();
    return runner.transform().position();
}

lx::Vec2 Autoplay::humanSteer(Character& runner, double now) {
    double dt = std::max(0.0, now - lastStep_);
    lastStep_ = now;
    auto* controller = runner.getComponent<ControllerBase>();
    Transporter* carrier = runner.transporter.get();
    int stack = carrier ? carrier->stackIndex : 0;
    if ((controller && !controller->input) || now < readUntil_) {
        dir_ = lx::Vec2(0);
        return dir_;
    }
    if (now < pauseUntil_) return lx::Vec2(0);
    if (skill.pausesPerSecond > 0 && uniform() < skill.pausesPerSecond * dt) {
        pauseUntil_ = now + skill.pauseSeconds * (0.5 + uniform());
        return lx::Vec2(0);
    }

    if (!goalValid(runner, goal_) && !pendingSet_) {
        Goal next = decide(runner);
        goalStack_ = stack;
        // Seeing what to do next takes a moment; until then the hand keeps doing what it did.
        pendingGoal_ = next;
        pendingSet_ = true;
        pendingAt_ = now + skill.reactionSeconds + skill.reactionSpread * std::fabs(normal());
    }
    if (pendingSet_ && now >= pendingAt_) {
        goal_ = pendingGoal_;
        pendingSet_ = false;
        goalStack_ = stack;
        goalSince_ = now;
        headingError_ = skill.headingErrorDegrees * normal() * kPi / 180.0;
        // The goal may have gone while we reacted; think again next frame.
        if (!goalValid(runner, goal_)) goal_ = {};
    }

    lx::Vec2 want = dir_;
    if (goal_.any()) {
        lx::Vec3 pos = runner.transform().position();
        want = toward(pos, goalPosition(runner, goal_));
        double err = headingError_;
        if (skill.headingCorrectionSeconds > 0)
            err *= std::exp(-(now - goalSince_) / skill.headingCorrectionSeconds);
        if (glm::length(want) > 0) want = rotated(want, err);
    } else if (!pendingSet_) {
        want = lx::Vec2(0);
    }
    if (glm::length(want) == 0 || glm::length(dir_) == 0 || skill.turnDegreesPerSecond <= 0) {
        dir_ = want;
        return dir_;
    }
    // A thumb swings the stick round at a limited pace.
    double have = std::atan2(dir_.y, dir_.x), to = std::atan2(want.y, want.x);
    double delta = std::remainder(to - have, 2 * kPi);
    double maxTurn = skill.turnDegreesPerSecond * kPi / 180.0 * dt;
    delta = std::clamp(delta, -maxTurn, maxTurn);
    dir_ = rotated(dir_, delta);
    return dir_;
}

bool Autoplay::step(lx::World& world) {
    auto& scene = world.scene();
    double now = world.time().time;
    switch (phase_) {
    case Phase::WaitBoot:
        if (Orvix::OrvixEvents::gameState != GameState::Boot || !playerRunner(scene)) break;
        {
            // A tap in the lower part of the screen, as a player starts the round.
            lx::Vec2 size = world.system<lx::TouchSystem>().screenSize();
            lx::input::touchDown(4242, size.x * 0.5f, size.y * 0.85f);
            phase_ = Phase::Touching;
            touchFrames_ = 0;
            startedSeen_ = false;
            startTime_ = now;
        }
        break;
    case Phase::Touching: {
        ++touchFrames_;
        if (touchFrames_ < 2) break;
        if (touchFrames_ == 2) {
            // Lift the finger before steering, or the joystick would keep holding it.
            lx::Vec2 size = world.system<lx::TouchSystem>().screenSize();
            lx::input::touchUp(4242, size.x * 0.5f, size.y * 0.85f);
            break;
        }
        if (startedSeen_ || Orvix::OrvixEvents::gameState == GameState::Game) {
            phase_ = Phase::Playing;
            startTime_ = startedSeen_ ? startedAt_ : now;
            startRound(now);
        } else if (now - startTime_ > 1.0) {
            // Nothing on screen took the tap (no menu in this scene): start the round directly.
            lx::log::warning("autoplay: no menu started the round on a touch; starting it directly");
            Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
            phase_ = Phase::Playing;
            startTime_ = startedAt_;
            startRound(now);
        }
        break;
    }
    case Phase::Playing: {
        auto* joystick = scene.findObjectOfType<lx::Joystick>();
        Character* runner = playerRunner(scene);
        lx::Vec2 d(0);
        if (runner) d = skill.perfect() ? steer(*runner) : humanSteer(*runner, now);
        if (joystick) joystick->setExternalDirection(d);
        if (now - startTime_ > roundLimit) {
            lx::log::error("autoplay: the round did not end within the time limit");
            timedOut_ = true;
            return false;
        }
        break;
    }
    case Phase::Ended:
        if (auto* joystick = scene.findObjectOfType<lx::Joystick>())
            joystick->setExternalDirection(lx::Vec2(0));
        if (world.sceneLoads() != sceneLoadsAtEnd_) {
            phase_ = Phase::WaitBoot; // a new level or a retry is loaded
            break;
        }
        if (played_ >= std::max(rounds, 1)) return false;
        if (now - endTime_ > advanceAfter) {
            // No end screen moved on: press its choice ourselves through the hub.
            sceneLoadsAtEnd_ = world.sceneLoads();
            endTime_ = now;
            if (pending_.win)
                Orvix::OrvixEvents::NextLevel(Orvix::DataContainer::Make());
            else
                Orvix::OrvixEvents::RestartGame(Orvix::DataContainer::Make());
        }
        break;
    }
    return true;
}

} // namespace Code
