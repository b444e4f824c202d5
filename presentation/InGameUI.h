#pragma once
// The in-game heads-up display: question, picture and the point counter.
#include "flow/DataBehaviour.h"
#include "flow/DataContainer.h"
#include "platform/content/Fields.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace Code {

class InGameUI : public Orvix::DataBehaviour<InGameUI> {
  public:
    /// Root of the display's content, shown and hidden as a whole.
    lx::Ref<lx::GameObject> inGameUIPrefab;
    lx::Ref<lx::Image> qImage;
    lx::Ref<lx::Text> questionText;
    lx::Ref<lx::Text> pointText;
    /// One line per rival board, in the rival's colour: a square per slot, filled once placed,
    /// outlined while the rival carries its letter, faint while nobody brings it.
    lx::Ref<lx::Text> rivalText;

    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    /// Keeps the rivals' progress current: what they carry changes with every pick-up and knock-out.
    void onFrame() override;

    /// Shows the player's point total and punches the counter.
    void UpdatePoint(int point);
    /// Redraws the rivals' progress from their boards.
    void UpdateRivals();
    /// A rival's progress line as rich text: its symbol (as on its runner, board and pile), then
    /// `filled` squares "■", then `carried` outlined "□" in its colour, then the rest of `total` as
    /// fainter outlines.
    static std::string RivalLine(int filled, int carried, int total, lx::Color color,
                                 const std::string& symbol = "");
    /// Ends the round at once as a win (bound to a control).
    void Win();
    /// Ends the round at once as a failure (bound to a control).
    void Fail();

    static void describe(lx::Fields<InGameUI>& f) {
        f("inGameUIPrefab", &InGameUI::inGameUIPrefab);
        f("qImage", &InGameUI::qImage);
        f("questionText", &InGameUI::questionText);
        f("pointText", &InGameUI::pointText);
        f("rivalText", &InGameUI::rivalText);
    }

  private:
    void OnStart(Orvix::DataContainerPtr obj);
    void OnBootCompleted(Orvix::DataContainerPtr obj);
    void OnEnd(Orvix::DataContainerPtr obj);
};

} // namespace Code
