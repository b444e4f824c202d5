#pragma once
// The in-game heads-up display: question, picture and the point counter.
#include "flow/DataBehaviour.h"
#include "flow/DataContainer.h"
#include "platform/content/Content.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Code {

class InGameUI : public Orvix::DataBehaviour<InGameUI> {
  public:
    /// Root of the display's content, shown and hidden as a whole.
    lx::Ref<lx::GameObject> inGameUIPrefab;
    lx::Ref<lx::Image> qImage;
    lx::Ref<lx::Text> questionText;
    lx::Ref<lx::Text> pointText;

    void onEnable() override;
    void onDisable() override;
    void onStart() override;

    /// Shows a board's point total and punches the counter.
    void UpdatePoint(int point);
    /// Ends the round at once as a win (bound to a control).
    void Win();
    /// Ends the round at once as a failure (bound to a control).
    void Fail();

    static void describe(lx::Fields<InGameUI>& f) {
        f("inGameUIPrefab", &InGameUI::inGameUIPrefab);
        f("qImage", &InGameUI::qImage);
        f("questionText", &InGameUI::questionText);
        f("pointText", &InGameUI::pointText);
    }

  private:
    void OnStart(Orvix::DataContainerPtr obj);
    void OnBootCompleted(Orvix::DataContainerPtr obj);
    void OnEnd(Orvix::DataContainerPtr obj);
};

} // namespace Code
