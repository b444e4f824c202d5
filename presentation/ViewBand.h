#pragma once
// The strip at the top of the screen that belongs to the interface (question, score, progress):
// the camera frames the world into the screen below it, so nothing in the world reaches under it.
#include "platform/content/Content.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

class ViewBand : public lx::Component {
  public:
    /// The strip; its lower edge is where the world's view ends.
    lx::Ref<lx::RectTransform> band;

    static void describe(lx::Fields<ViewBand>& f) { f("band", &ViewBand::band); }

    void onStart() override;
    void onFrame() override;

    /// Share of the screen's height below the strip.
    float viewTop() const;

  private:
    void apply();
};

// A strip at the bottom of the screen that the interface covers while it shows (the menu's "TAP TO
// PLAY"): the camera keeps the player's runner above it.
class ViewFloor : public lx::Component {
  public:
    lx::Ref<lx::RectTransform> strip;

    static void describe(lx::Fields<ViewFloor>& f) { f("strip", &ViewFloor::strip); }

    void onStart() override;
    void onFrame() override;
};
