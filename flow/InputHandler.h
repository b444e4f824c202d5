#pragma once
// Keeps the shared finger record up to date from the touch facility.
#include "flow/DataBehaviour.h"
#include "flow/UserData.h"
#include "flow/UserInput.h"
#include "platform/content/Fields.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"

#include <memory>

namespace lx {
class Camera;
}

namespace Orvix {

class InputHandler : public DataBehaviour<> {
  public:
    /// The record written here; the same asset as the configuration's userInput.
    std::shared_ptr<SOCodes::UserInput> input;

    static void describe(lx::Fields<InputHandler>& f) { f("input", &InputHandler::input); }

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    void OnFingerDown(const lx::Finger& finger);
    void OnFingerUp(const lx::Finger& finger);
    void OnFingerUpdate(const lx::Finger& finger);
    void OnBootGame(const UserData& data);

  private:
    lx::Ref<lx::Camera> camera1;
    lx::Notice<const lx::Finger&>::Id updateId_ = 0, downId_ = 0, upId_ = 0;
};

} // namespace Orvix
