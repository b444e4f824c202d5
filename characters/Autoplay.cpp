#include "characters/Autoplay.h"

#include "characters/Character.h"
#include "characters/ControllerBase.h"
#include "characters/UserController.h"
#include "flow/DataBehaviour.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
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

Autoplay::Autoplay() : life_(std::make_shared<const char>(0)) {
    if (lx::World::hasCurrent()) listenTo(lx::World::current());
}

// The hub's lists hold the bot's handlers only while the bot lives (its life token), so a bot
// gone before its world leaves nothing behind; nor does a world gone before its bot.
Autoplay::~Autoplay() = default;

void Autoplay::listenTo(lx::World& world) {
    if (listening_ == world.id()) return;
    listening_ = world.id();
    lx::World::Enter in(world);
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &Autoplay::OnEndGame);
    Orvix::OrvixEvents::OnStartGame.Subscribe(this, &Autoplay::OnStartGame);
}

void Autoplay::OnStartGame(Orvix::DataContainerPtr) {
    startedSeen_ = true;
    if (lx::World::hasCurrent()) startedAt_ = lx::World::current().time().time;
}

void Autoplay::OnEndGame(Orvix::DataContainerPtr data) {
    if (phase_ != Phase::Playing || !data) return;
    pending_ = {};
    pending_.round = played_ + 1;
    // The finishing board's points; a hand-made container without a result counts as a loss.
    try {
        const Orvix::RoundEnd end = Orvix::RoundEnd::Read(data);
        pending_.win = end.playerWon;
        const Orvix::PlayerPoints points = end.finisherPoints.value_or(Orvix::PlayerPoints{});
        pending_.trueScore = points.truePoint;
        pending_.failScore = points.failPoint;
    } catch (const std::exception&) {
        pending_.win = false;
    }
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
    if (lx::World::hasCurrent()) pending_.playerFilled = playerFilled(lx::World::current().scene());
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

double Autoplay::playerFilled(lx::Scene& scene) {
    Character* player = playerRunner(scene);
    if (!player) return 0;
    for (WordArea* b : scene.findObjectsOfType<WordArea>()) {
        if (b->playerName != player->playerName) continue;
        int done = 0, all = 0;
        for (auto& slot : b->slots())
            if (slot) ++all, done += slot->isComplete ? 1 : 0;
        return all > 0 ? static_cast<double>(done) / all : 0;
    }
    return 0;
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
    const auto bounds = AlphabetController::LevelBounds(runner.Data().config.characterMovementBounds);

    float bestDistance = std::numeric_limits<float>::max(), otherDistance = bestDistance;
    if (!full && stillNeeded > 0) {
        for (LetterBlock* cube : lx::scene().findObjectsOfType<LetterBlock>()) {
            if (cube->stacked || !cube->liesStill()) continue;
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
    seen_.clear();
    lookedAt_ = -1;
    standStill_ = false;
    // Reading the question comes first: a base time plus a time per word.
    int words = 0;
    size_t letters = 0;
    if (Level* level = Level::Instance()) {
        bool inWord = false;
        for (char c : level->question) {
            bool space = c == ' ' || c == '\t' || c == '\n';
            if (!space && !inWord) ++words;
            inWord = !space;
        }
        for (unsigned char c : level->targetWord)
            letters += (c & 0xC0) != 0x80;
    }
    readUntil_ = now + skill.readingSeconds + skill.readingPerWord * words;
    // A first attempt at a level must solve its question; a retry of the same level knows the word.
    std::string levelName;
    if (lx::World::hasCurrent())
        if (auto* loader = lx::World::current().scene().findObjectOfType<Base::LevelLoader>())
            levelName = loader->loadedLevelName();
    const bool first = skill.firstAttempt && (levelName.empty() || levelName != lastLevel_);
    lastLevel_ = levelName;
    wordKnown_ = !first;
    solvesLate_ = first && uniform() < skill.unsolvedChance;
    solvedAt_ = readUntil_;
    if (first) solvedAt_ += skill.solveSeconds + skill.solvePerLetter * static_cast<double>(letters);
}

namespace {

// Letters a player may take for one another on a small moving cube.
bool lookAlike(const std::string& a, const std::string& b) {
    static const std::vector<std::vector<std::string>> groups = {
        {"C", "G"},      {"O", "Q", "D"}, {"E", "F", "É", "È", "Ê"}, {"P", "R"},      {"M", "W"},
        {"N", "Z", "Ñ"}, {"I", "T"},      {"A", "À", "Â"},           {"U", "Ü", "Û"}, {"Ç", "C"}};
    if (a == b) return false;
    for (auto& g : groups)
        if (std::find(g.begin(), g.end(), a) != g.end() && std::find(g.begin(), g.end(), b) != g.end())
            return true;
    return false;
}

// Whether a cube lies still on the field, where a runner can take it.
bool takeable(LetterBlock& cube, const Orvix::Utils::Boundaries& b) {
    if (cube.stacked || cube.speed() >= 1) return false;
    lx::Vec3 c = cube.transform().position();
    return c.x >= b.xmin - 0.5f && c.x <= b.xmax + 0.5f && c.z >= b.zmin - 0.5f && c.z <= b.zmax + 0.5f;
}

} // namespace

bool Autoplay::inView(Character& runner, lx::Vec3 p) const {
    lx::Camera* cam = lx::Camera::main();
    if (!skill.limitedView || !cam) return true;
    const lx::Screen& screen = lx::Screen::get();
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    lx::Vec3 s = cam->worldToScreenPoint(p + lx::Vec3(0, 0.5f, 0));
    if (s.z <= 0 || s.x < 0 || s.x > w || s.y < 0 || s.y > h * (1 - skill.coveredTopShare)) return false;
    // Another runner and its stack hide what lies behind them.
    for (Character* c : lx::scene().findObjectsOfType<Character>()) {
        if (c == &runner) continue;
        lx::Vec3 base = c->transform().position();
        int stack = c->transporter ? c->transporter->stackIndex : 0;
        lx::Vec3 b = cam->worldToScreenPoint(base);
        if (b.z <= 0 || b.z >= s.z) continue;
        lx::Vec3 top =
            cam->worldToScreenPoint(base + lx::Vec3(0, 1.8f + 0.6f * static_cast<float>(stack), 0));
        lx::Vec3 side = cam->worldToScreenPoint(base + lx::Vec3(0.6f, 0, 0));
        float half = std::fabs(side.x - b.x);
        if (std::fabs(s.x - b.x) < half && s.y >= std::min(b.y, top.y) - half && s.y <= std::max(b.y, top.y))
            return false;
    }
    return true;
}

const Autoplay::Seen* Autoplay::remembered(const LetterBlock* cube) const {
    for (auto& e : seen_)
        if (e.cube.get() == cube) return &e;
    return nullptr;
}

void Autoplay::look(Character& runner, double now) {
    // The eyes take the field in a few times a second, not every frame.
    if (lookedAt_ >= 0 && now - lookedAt_ < 0.1) return;
    lookedAt_ = now;
    const auto bounds = AlphabetController::LevelBounds(runner.Data().config.characterMovementBounds);
    for (auto& e : seen_)
        e.inView = false;
    for (LetterBlock* cube : lx::scene().findObjectsOfType<LetterBlock>()) {
        if (!takeable(*cube, bounds)) continue;
        lx::Vec3 p = cube->transform().position();
        if (!inView(runner, p)) continue;
        auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const Seen& e) { return e.cube.get() == cube; });
        if (it == seen_.end()) {
            seen_.push_back({});
            it = seen_.end() - 1;
            it->cube.reset(cube);
        }
        it->position = p;
        it->at = now;
        it->inView = true;
    }
    lx::Vec3 me = runner.transform().position();
    // Forget what was seen too long ago, and what is seen to be gone from where it lay.
    std::erase_if(seen_, [&](const Seen& e) {
        if (e.inView) return false;
        if (skill.limitedView && skill.memorySeconds > 0 && now - e.at > skill.memorySeconds) return true;
        LetterBlock* c = e.cube.get();
        bool there = c && takeable(*c, bounds) && glm::distance(c->transform().position(), e.position) < 0.6f;
        if (there) return !skill.limitedView; // a cube in view is refreshed above
        return inView(runner, e.position) ||
               glm::distance(lx::Vec2(me.x, me.z), lx::Vec2(e.position.x, e.position.z)) < 0.8f;
    });
}

bool Autoplay::knowsWord(Character& runner, double now) {
    if (wordKnown_) return true;
    if (now < solvedAt_) return false;
    if (!solvesLate_) return wordKnown_ = true;
    // Some players find the word only once a board shows half of it.
    if (AlphabetController* field = AlphabetController::Instance())
        for (auto& ref : field->boards()) {
            WordArea* b = ref.get();
            if (!b) continue;
            int done = 0, all = 0;
            for (auto& slot : b->slots())
                if (slot) ++all, done += slot->isComplete ? 1 : 0;
            if (all > 0 && 2 * done >= all) return wordKnown_ = true;
        }
    (void)runner;
    return false;
}

bool Autoplay::goalValid(Character& runner, const Goal& g) const {
    Transporter* carrier = runner.transporter.get();
    int stack = carrier ? carrier->stackIndex : 0;
    // A pick-up, a delivery or a knock-out changes the stack: time to think again.
    if (stack != goalStack_) return false;
    if (g.board) return stack > 0;
    LetterBlock* cube = g.cube.get();
    if (skill.perfect()) return cube && !cube->stacked && cube->liesStill();
    // A person goes on for a cube until they see it is gone.
    return remembered(cube) != nullptr;
}

Autoplay::Goal Autoplay::decide(Character& runner, double now, double& searchSeconds) {
    Goal g;
    searchSeconds = 0;
    Transporter* carrier = runner.transporter.get();
    AlphabetController* field = AlphabetController::Instance();
    WordArea* board = field ? field->GetWordAreaByName(runner.playerName) : nullptr;
    if (!carrier || !board) return g;
    const bool known = knowsWord(runner, now);

    // What the board still lacks, less the right letters on the stack (their slots light up).
    std::map<std::string, int> needed;
    for (auto& slot : board->slots())
        if (slot && !slot->isComplete) ++needed[slot->neededLetter];
    int useful = 0;
    for (auto& part : carrier->partList) {
        if (!part) continue;
        auto* cube = part->gameObject().getComponent<LetterBlock>();
        if (cube && needed[cube->letter] > 0) --needed[cube->letter], ++useful;
    }
    int stillNeeded = 0;
    for (auto& [letter, n] : needed)
        stillNeeded += std::max(n, 0);
    const bool full = carrier->stackIndex >= int(carrier->transporterChilds.size());

    // Wanted: a letter the board needs, or now and then a look-alike of one; without the word,
    // any cube (the board's lights will tell).
    const bool confuse = uniform() < skill.lookAlikeChance;
    auto wanted = [&](const std::string& letter) {
        if (!known) return true;
        for (auto& [need, n] : needed)
            if (n > 0 && (letter == need || (confuse && lookAlike(letter, need)))) return true;
        return false;
    };
    lx::Vec3 pos = runner.transform().position();
    const Seen *best = nullptr, *other = nullptr;
    float bestD = std::numeric_limits<float>::max(), otherD = bestD;
    int onScreen = 0, wantedOnScreen = 0;
    if (!full && stillNeeded > 0)
        for (auto& e : seen_) {
            LetterBlock* c = e.cube.get();
            if (!c) continue;
            float d = glm::distance(lx::Vec2(e.position.x, e.position.z), lx::Vec2(pos.x, pos.z));
            bool w = wanted(c->letter);
            onScreen += e.inView ? 1 : 0;
            wantedOnScreen += e.inView && w ? 1 : 0;
            if (w && d < bestD) bestD = d, best = &e;
            if (!w && d < otherD) otherD = d, other = &e;
        }
    if (!full && stillNeeded > 0)
        searchSeconds = skill.searchSecondsPerCube * (onScreen + 1.0) / (wantedOnScreen + 1.0);
    const int enough = known ? 3 : 2;
    if (carrier->stackIndex > 0 &&
        (stillNeeded == 0 || full || !best || useful >= enough || (!known && carrier->stackIndex >= 3))) {
        g.board = true;
    } else if (other && uniform() < skill.wrongTargetChance) {
        g.cube.reset(other->cube.get());
    } else if (best) {
        g.cube.reset(best->cube.get());
    }
    return g;
}

lx::Vec3 Autoplay::goalPosition(Character& runner, const Goal& g) const {
    if (g.board) {
        AlphabetController* field = AlphabetController::Instance();
        if (WordArea* board = field ? field->GetWordAreaByName(runner.playerName) : nullptr)
            return board->HomePoint(runner.transform().position());
    }
    if (LetterBlock* cube = g.cube.get()) {
        // A cube out of sight is run for where it was seen.
        const Seen* e = remembered(cube);
        if (e && !e->inView) return e->position;
        return cube->transform().position();
    }
    return runner.transform().position();
}

lx::Vec2 Autoplay::humanSteer(Character& runner, double now) {
    double dt = std::max(0.0, now - lastStep_);
    lastStep_ = now;
    auto* controller = runner.getComponent<ControllerBase>();
    Transporter* carrier = runner.transporter.get();
    int stack = carrier ? carrier->stackIndex : 0;
    look(runner, now);
    // Reading, then (on a first attempt) solving the question, with the thumb still.
    if ((controller && !controller->input) || now < readUntil_ || now < solvedAt_) {
        dir_ = lx::Vec2(0);
        return dir_;
    }
    if (now < pauseUntil_) return lx::Vec2(0);
    if (skill.pausesPerSecond > 0 && uniform() < skill.pausesPerSecond * dt) {
        pauseUntil_ = now + skill.pauseSeconds * (0.5 + uniform());
        return lx::Vec2(0);
    }

    if (!goalValid(runner, goal_) && !pendingSet_) {
        double search = 0;
        Goal next = decide(runner, now, search);
        goalStack_ = stack;
        // Seeing what to do next takes a moment; until then the hand keeps doing what it did, or
        // stops while the player decides.
        pendingGoal_ = next;
        pendingSet_ = true;
        standStill_ = uniform() < skill.standStillShare;
        pendingAt_ = now + skill.reactionSeconds + skill.reactionSpread * std::fabs(normal()) + search;
    }
    if (pendingSet_ && now >= pendingAt_) {
        goal_ = pendingGoal_;
        pendingSet_ = false;
        standStill_ = false;
        goalStack_ = stack;
        goalSince_ = now;
        headingError_ = skill.headingErrorDegrees * normal() * kPi / 180.0;
        // The goal may have gone while we reacted; think again next frame.
        if (!goalValid(runner, goal_)) goal_ = {};
    }
    if (pendingSet_ && standStill_) {
        dir_ = lx::Vec2(0);
        return dir_;
    }
    // The heading wobbles all the way; now and then the thumb corrects it, never exactly.
    if (skill.correctionsPerSecond > 0 && uniform() < skill.correctionsPerSecond * dt)
        headingError_ = skill.headingWobbleDegrees * normal() * kPi / 180.0;

    lx::Vec2 want = dir_;
    if (goal_.any()) {
        lx::Vec3 pos = runner.transform().position();
        want = toward(pos, goalPosition(runner, goal_));
        if (glm::length(want) > 0) want = rotated(want, headingError_);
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
    // A bot made before its world (the window's) hears that world's hub from its first step.
    listenTo(world);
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
