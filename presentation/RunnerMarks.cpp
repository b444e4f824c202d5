/*
 * Builds shape cues that go with the runners' colours: a flat plate with a symbol at each board
 * and its trash pile, and a floating symbol over the carrier that shares the board's player name.
 * onStart walks the boards once, picks their symbols and records the floating marks in floating_,
 * which onFrame then moves every frame. The ground tags are children of what they label and need
 * no further work, while the floating marks stand at the scene's root and have to be carried
 * along.
 */
#include "presentation/RunnerMarks.h"

#include "platform/core/GameObject.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/TextMesh.h"
#include "puzzle/LetterArea.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>

namespace Code {

namespace {

const char* const kPlayerSymbol = "\u25CF";
const char* const kRivalSymbols[] = {"\u25B2", "\u25C6", "\u2605", "\u2665", "\u271A"};

float luminance(lx::Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// A flat tag on the ground in the runner's colour, its text lying on it.
void tag(lx::Transform& parent, lx::Vec3 at, float width, lx::Color color, const std::string& text) {
    lx::Scene& scene = lx::scene();
    lx::GameObject* plate = scene.createObject("Tag", &parent);
    plate->transform().setLocalPosition(at);
    plate->transform().setLocalScale({width, 0.04f, 0.7f});
    auto* mr = plate->addComponent<lx::MeshRenderer>();
    mr->color = color;
    mr->castShadows = false;
    mr->glossiness = 0;
    // The label is a sibling of the plate, not its child: the plate's uneven scale would otherwise
    // stretch and flatten the text.
    lx::GameObject* label = scene.createObject("TagText", &parent);
    label->transform().setLocalPosition(at + lx::Vec3(0, 0.03f, 0));
    label->transform().setLocalEulerAngles({90, 0, 0});
    auto* tm = label->addComponent<lx::TextMesh>();
    tm->text = text;
    tm->fontSize = 0.6f;
    tm->color = RunnerMarks::TextOn(color);
    tm->richText = false;
}

} // namespace

std::string RunnerMarks::SymbolFor(const WordArea& board) {
    if (&board == WordArea::PlayerBoard()) return kPlayerSymbol;
    size_t rival = 0;
    // Counts the rival boards found ahead of this one, so the symbol depends on the scene's search
    // order. The list wraps: a sixth rival has rival = 5, and 5 % 5 gives the first symbol again.
    for (WordArea* b : lx::scene().findObjectsOfType<WordArea>()) {
        if (b == &board) break;
        if (b != WordArea::PlayerBoard()) ++rival;
    }
    return kRivalSymbols[rival % std::size(kRivalSymbols)];
}

lx::Color RunnerMarks::TextOn(lx::Color background) {
    // The two contrasts are equal at l of about 0.18. Mid grey (0.21) lies above that and gets the
    // dark text.
    const float l = luminance(background);
    // Contrast with black is (l + 0.05) / 0.05, with white 1.05 / (l + 0.05).
    return (l + 0.05f) * (l + 0.05f) > 0.05f * 1.05f ? lx::Color(0.05f, 0.05f, 0.07f, 1)
                                                     : lx::Color(1, 1, 1, 1);
}

void RunnerMarks::onStart() {
    lx::Scene& scene = lx::scene();
    const WordArea* mine = WordArea::PlayerBoard();
    for (WordArea* board : scene.findObjectsOfType<WordArea>()) {
        const std::string symbol = SymbolFor(*board);
        const bool player = board == mine;
        // In front of the board's slots (towards the camera), on the ground.
        tag(board->transform(), {0, -0.47f, -1.3f}, player ? 2.6f : 1.0f, board->color,
            player ? "YOU " + symbol : symbol);
        if (board->trashHolder) tag(*board->trashHolder, {0, -0.47f, -1.3f}, 1.0f, board->color, symbol);
        // Over the runner's stack, which follows the runner.
        if (Transporter* carrier = Transporter::FindByPlayerName(board->playerName)) {
            // Without a "FrameTop" child the mark hangs over the carrier's own origin instead.
            lx::Transform* top = carrier->transform().find("FrameTop");
            lx::GameObject* mark = scene.createObject("Mark_" + board->playerName);
            auto* back = mark->addComponent<lx::SpriteRenderer>();
            back->size = lx::Vec2(0.6f, 0.6f);
            back->color = lx::Color(0.06f, 0.08f, 0.12f, 0.85f);
            lx::GameObject* text = scene.createObject("Symbol", &mark->transform());
            text->transform().setLocalPosition({0, 0, -0.02f});
            auto* tm = text->addComponent<lx::TextMesh>();
            tm->text = symbol;
            tm->fontSize = 0.5f;
            tm->color = board->color;
            tm->richText = false;
            floating_.push_back({lx::Ref<lx::Transform>(top ? top : &carrier->transform()),
                                 lx::Ref<lx::Transform>(&mark->transform())});
        }
    }
    // Places the new marks at once; until this call they have no position of their own.
    onFrame();
}

void RunnerMarks::onFrame() {
    lx::Camera* cam = lx::Camera::main();
    if (!cam) return;
    const lx::Quat facing = cam->transform().rotation();
    for (auto& f : floating_) {
        // Either end may be gone by now; the entry stays in the list and is skipped.
        if (!f.over || !f.mark) continue;
        f.mark->setPosition(f.over->drawnPosition() + lx::Vec3(0, 0.8f, 0));
        f.mark->setRotation(facing);
    }
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::RunnerMarks, "RunnerMarks")
