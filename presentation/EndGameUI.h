#pragma once
// The end screen: opens two seconds after the round ends with the win or the fail group,
// counts the score up, types in the answer word and offers retry and next level.
#include "flow/DataBehaviour.h"
#include "flow/DataContainer.h"
#include "flow/PlayerScore.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>

namespace Code {

class EndGameUI : public Orvix::DataBehaviour<> {
  public:
    /// Seconds from the end of the round to the screen opening.
    static constexpr float kOpenDelay = 2.0f;

    lx::Ref<lx::GameObject> endGameContent;
    lx::Ref<lx::GameObject> winGroup;
    lx::Ref<lx::GameObject> failGroup;
    lx::Ref<lx::Text> scoreText;
    lx::Ref<lx::Button> retryButton;
    lx::Ref<lx::Button> nextLevelButton;
    lx::Ref<lx::Text> questionText;
    lx::Ref<lx::Image> answerImage;
    lx::Ref<lx::Text> levelCompleteText;
    /// On a loss: who filled a board first, named in that runner's colour.
    lx::Ref<lx::Text> finisherText;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    /// End of the round: takes the level's picture and the player's points, and opens the screen
    /// two seconds later.
    void ShowEndGroup(Orvix::DataContainerPtr obj);
    /// Shows the screen with the group for "state" and counts up the player's own points (right
    /// letters, then trashed ones); without a player's board, the container's scores.
    void OpenWinOrFailGroup(Orvix::DataContainerPtr obj);
    /// "RED RIVAL FINISHED FIRST", the name in `color`: the runner is named by its colour, which the
    /// player sees on its figure, board and progress row; one without a board by its `playerName`.
    static std::string FinisherLine(const std::string& playerName, std::optional<lx::Color> color);
    void RetryButtonClick();
    void NextLevelButtonClick();
    /// Keys on the open screen: Confirm presses the main button (next level), Retry the retry button.
    void OnKey(lx::Key key);

    static void describe(lx::Fields<EndGameUI>& f) {
        f("endGameContent", &EndGameUI::endGameContent)("winGroup", &EndGameUI::winGroup)(
            "failGroup", &EndGameUI::failGroup)("scoreText", &EndGameUI::scoreText)(
            "retryButton", &EndGameUI::retryButton)("nextLevelButton", &EndGameUI::nextLevelButton)(
            "questionText", &EndGameUI::questionText)("answerImage", &EndGameUI::answerImage)(
            "levelCompleteText", &EndGameUI::levelCompleteText)("finisherText", &EndGameUI::finisherText);
    }

  private:
    // Taken when the round ends, so later deliveries do not change what the screen counts.
    std::optional<Orvix::PlayerPoints> ownPoints_;
    lx::Notice<lx::Key>::Id keyId_ = 0;
};

} // namespace Code
