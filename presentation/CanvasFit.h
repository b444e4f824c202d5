#pragma once
// Keeps a portrait layout whole on any window: a window wider than the canvas' reference shape
// scales the canvas by its height, so nothing authored for a tall screen runs off a short one.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"

class CanvasFit : public lx::Component {
  public:
    /// Width-or-height match used while the window is at least as tall as the reference shape.
    float portraitMatch = 0.5f;

    void onFrame() override;

    static void describe(lx::Fields<CanvasFit>& f) { f("portraitMatch", &CanvasFit::portraitMatch); }
};
