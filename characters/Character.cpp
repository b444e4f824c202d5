#include "characters/Character.h"

#include "characters/CollisionController.h"
#include "characters/ControllerBase.h"
#include "characters/EnemyController.h"
#include "flow/OrvixFeel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/tween/Tween.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/BoardLinks.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Level.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"
#include "utils/VelocityUtil.h"

#include <algorithm>

namespace Code {

LX_REGISTER_COMPONENT(Code::Character, "Character")

namespace {
// The boards ask which runners are rivals: those a rival controller drives.
const bool rivalsKnown = [] {
    BoardLinks::rivalRunner() = [](const std::string& playerName) {
        for (auto* c : lx::scene().findObjectsOfType<Character>())
            if (c->playerName == playerName) return c->getComponent<EnemyController>() != nullptr;
        return false;
    };
    BoardLinks::runnerBody() = [](const std::string& playerName) -> lx::Transform* {
        for (auto* c : lx::scene().findObjectsOfType<Character>())
            if (c->playerName == playerName) return &c->transform();
        return nullptr;
    };
    return true;
}();
} // namespace

Character::Character() = default;
Character::~Character() = default;

float Character::speed() const {
    return velocityUtil ? velocityUtil->speed : 0.0f;
}

void Character::onCreate() {
    transporter.reset(Transporter::FindByPlayerName(playerName));
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(transform());
    if (transporter)
        transporter->transform().setPosition(transform().position());
    else
        lx::log::error("runner \"" + playerName + "\" has no carrier with its name; it picks up nothing",
                       &gameObject());
    if (auto* box = getComponent<lx::BoxCollider>()) box->setIsTrigger(true);
}

void Character::setInput(bool v) {
    if (auto* c = getComponent<ControllerBase>()) c->input = v;
}

void Character::onTriggerEnter(lx::Collider& other) {
    lx::GameObject& go = other.gameObject();
    if (auto* cube = go.getComponent<LetterBlock>();
        cube && transporter && !destructed && cube->speed() < 1) {
        // A full carrier refuses the cube, as does any carrier for a cube riding another stack, so no
        // slot is reserved for a cube that is not taken.
        if (transporter->CanTake(&cube->transform())) {
            if (auto* field = AlphabetController::Instance(); field && field->Check(playerName, cube->letter))
                cube->DoCorrect();
            transporter->AddPart(&cube->transform());
        }
    }
    if (auto* board = go.getComponent<WordArea>(); board && board->playerName == playerName) {
        // The runner's trigger box and its solid body both report the board: play the entry once.
        bool first = !insideOwnBoard();
        boardPairs.emplace_back(&other);
        StartUnloading(board);
        if (auto* level = Level::Instance(); first && level && level->orvixFeel)
            level->orvixFeel->Play("enterWordArea" + playerName);
    }
}

void Character::onTriggerExit(lx::Collider& other) {
    if (auto* board = other.gameObject().getComponent<WordArea>(); board && board->playerName == playerName) {
        auto it = std::find_if(boardPairs.begin(), boardPairs.end(),
                               [&](const lx::Ref<lx::Collider>& c) { return c.get() == &other; });
        if (it != boardPairs.end()) boardPairs.erase(it);
        StartUnloading(board);
        if (auto* level = Level::Instance(); !insideOwnBoard() && level && level->orvixFeel)
            level->orvixFeel->Play("exitWordArea" + playerName);
    }
}

WordArea* Character::ownBoardInside() const {
    for (auto& c : boardPairs)
        if (c)
            if (auto* board = c->gameObject().getComponent<WordArea>();
                board && board->playerName == playerName)
                return board;
    return nullptr;
}

bool Character::insideOwnBoard() const {
    return ownBoardInside() != nullptr;
}

void Character::StartUnloading(WordArea* board) {
    // One unloading at a time keeps the pace at one cube per 0.1 s, however often the runner's
    // colliders enter and leave.
    if (unloading) return;
    startCoroutine(FillWordSequence(lx::Ref<WordArea>(board)));
}

void Character::onContact(const lx::Contact& contact) {
    if (!contact.gameObject) return;
    if (auto* other = contact.gameObject->getComponent<Character>(); other && other->playerName != playerName)
        CollisionController::Collision(this, other);
}

void Character::onFrame() {
    // Cubes picked up while already standing in the board (a cube lying in its area, a stack
    // emptied and refilled there) unload too: entering is not the only start.
    if (!unloading && transporter && !transporter->partList.empty())
        if (WordArea* board = ownBoardInside()) StartUnloading(board);
    if (transporter) {
        lx::Transform& c = transporter->transform();
        // Where the carrier was drawn last frame, before its pose moves on.
        lx::Vec3 dp = c.drawnPosition();
        lx::Vec3 df = c.drawnRotation() * lx::kForward;
        lx::Vec3 cp = c.position();
        lx::Vec3 rp = transform().position();
        c.setPosition(lx::Vec3(cp.x + (rp.x - cp.x) * 0.5f, cp.y, cp.z + (rp.z - cp.z) * 0.9f));
        lx::Vec3 f = c.forward();
        lx::Vec3 g = transform().forward();
        c.setRotation(lx::lookRotation(f + (g - f) * 0.8f, lx::kUp));
        // The runner's stepped pose moves in jumps 50 times a second, and so would a stack drawn
        // chasing it: drawn, the carrier chases the runner's drawn pose the same way instead.
        lx::Vec3 rd = transform().drawnPosition();
        lx::Vec3 gd = transform().drawnRotation() * lx::kForward;
        lx::Vec3 drawnAt(dp.x + (rd.x - dp.x) * 0.5f, c.position().y, dp.z + (rd.z - dp.z) * 0.9f);
        lx::Quat drawnTurn = lx::lookRotation(df + (gd - df) * 0.8f, lx::kUp);
        c.setDrawnOffset(drawnAt - c.position(), drawnTurn * glm::inverse(c.rotation()));
    }
}

void Character::onPhysicsStep() {
    // Runners move only inside physics steps; a per-frame sample would read 0 on every frame
    // without a step, and two such zeros never knock anyone out.
    velocityUtil->Update(lx::time().fixedDeltaTime);
}

lx::Co Character::FillWordSequence(lx::Ref<WordArea> wordArea) {
    // The flag falls with the sequence, also when the sequence ends with its host.
    struct Running {
        lx::Ref<Character> self;
        explicit Running(Character* c) : self(c) { c->unloading = true; }
        ~Running() {
            if (self) self->unloading = false;
        }
    } running(this);
    setInput(false);
    while (transporter && !transporter->partList.empty()) {
        co_await lx::waitSeconds(0.1);
        if (!transporter) break;
        LetterBlock* cube = transporter->TakeLetterBLock();
        if (wordArea) wordArea->FillLetterArea(cube);
    }
    setInput(true);
    co_await lx::nextFrame();
}

void Character::Destruct() {
    if (auto* feel = getComponent<OrvixFeel>()) feel->Play("Collision");
    if (auto* field = AlphabetController::Instance()) field->ClearWordArea(playerName);
    if (transporter) transporter->Destruct();
    Stuck();
}

void Character::Stuck() {
    setInput(false);
    lx::Ref<Character> self(this);
    lx::tween::sequence().appendInterval(1.0f).appendCallback([self] {
        if (self) self->setInput(true);
    });
}

} // namespace Code
