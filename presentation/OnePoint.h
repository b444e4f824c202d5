#pragma once
// The floating "+N" popup over a delivered letter; faces the camera.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"

namespace Code {

class OnePoint : public lx::Component {
  public:
    void onCreate() override;
    void onFrame() override;
    /// Shows "+point": grows, rises and fades in, then fades out; a second call restarts the show.
    void Show(int point);

  private:
    lx::Ref<lx::Camera> camera1;
};

} // namespace Code
