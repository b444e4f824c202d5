/*
 * Assembles a fixed scene from small helpers that create an object, attach its components and hand
 * back a pointer. Runners and cubes are built from primitive meshes under a parent, so moving the
 * parent moves the whole figure, and the HUD is laid out with anchored rectangles in the same way.
 * No random numbers are involved, so equal arguments give an equal layout. The returned struct
 * holds plain pointers into the scene for callers to adjust; nothing here frees them.
 */
#pragma once
// A round-like scene built in code: ground, a field of lettered cubes, runners and a HUD canvas.
// Shared by the rendering tests and the render benchmark.
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraRig.h"
#include "platform/graphics/DirectionalLight.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

#include <string>

namespace lxtest {

// Returns the renderer rather than the object, so a caller can go on setting it, as the ground
// does with castShadows.
inline lx::MeshRenderer* meshOn(lx::GameObject* go, lx::MeshShape s, lx::Color c) {
    auto* m = go->addComponent<lx::MeshRenderer>();
    m->mesh = s;
    m->color = c;
    return m;
}

// Position and scale are local to `parent`, which must not be null.
inline lx::GameObject* part(lx::Scene& sc, lx::GameObject* parent, const char* name, lx::Vec3 pos,
                            lx::Vec3 scale, lx::MeshShape s, lx::Color c) {
    auto* go = sc.createObject(name, &parent->transform());
    go->transform().setLocalPosition(pos);
    go->transform().setLocalScale(scale);
    meshOn(go, s, c);
    return go;
}

/// A low-poly runner figure in `color` standing at `pos`.
inline lx::GameObject* addRunner(lx::Scene& sc, lx::Vec3 pos, lx::Color color) {
    using lx::MeshShape;
    using lx::Vec3;
    // The root has no mesh and marks the ground point: the legs, 0.72 tall and centred at 0.39,
    // end 0.03 above it.
    auto* root = sc.createObject("Runner");
    root->transform().setPosition(pos);
    lx::Color skin(0.98f, 0.84f, 0.7f), dark(0.15f, 0.15f, 0.25f);
    part(sc, root, "Body", Vec3(0, 1.15f, 0), Vec3(0.7f, 0.42f, 0.5f), MeshShape::Capsule, color);
    part(sc, root, "Head", Vec3(0, 1.85f, 0), Vec3(0.5f), MeshShape::Sphere, skin);
    part(sc, root, "LeftArm", Vec3(-0.45f, 1.2f, 0), Vec3(0.16f, 0.6f, 0.16f), MeshShape::Cube, color);
    part(sc, root, "RightArm", Vec3(0.45f, 1.2f, 0), Vec3(0.16f, 0.6f, 0.16f), MeshShape::Cube, color);
    part(sc, root, "LeftLeg", Vec3(-0.18f, 0.39f, 0), Vec3(0.22f, 0.72f, 0.22f), MeshShape::Cube, dark);
    part(sc, root, "RightLeg", Vec3(0.18f, 0.39f, 0), Vec3(0.22f, 0.72f, 0.22f), MeshShape::Cube, dark);
    return root;
}

/// A letter cube with its letter on the top face.
inline lx::GameObject* addLetterCube(lx::Scene& sc, lx::Vec3 pos, char letter, float size = 0.8f) {
    auto* cube = sc.createObject("LetterBlock");
    cube->transform().setPosition(pos);
    cube->transform().setLocalScale(lx::Vec3(size));
    meshOn(cube, lx::MeshShape::Cube, lx::Color(0.98f, 0.93f, 0.78f));
    auto* label = sc.createObject("Letter", &cube->transform());
    // The cube's top face is at 0.5 in its own units. The extra 0.002 keeps the letter from
    // fighting with the face for depth.
    label->transform().setLocalPosition(lx::Vec3(0, 0.502f, 0));
    label->transform().setLocalEulerAngles(lx::Vec3(90, 0, 0));
    auto* tm = label->addComponent<lx::TextMesh>();
    tm->text = std::string(1, letter);
    // In the cube's units, since the label inherits its scale: on a cube of size 0.5 this comes to
    // 0.425.
    tm->fontSize = 0.85f;
    tm->color = lx::Color(0.18f, 0.2f, 0.3f);
    return cube;
}

// Where the two anchors meet on an axis, `sizeDelta` is the size itself; where they span the
// parent it is added to that span, so -40 makes the child 40 narrower.
inline lx::GameObject* uiChild(lx::Scene& sc, lx::GameObject* parent, lx::Vec2 aMin, lx::Vec2 aMax,
                               lx::Vec2 sizeDelta, lx::Vec2 pos) {
    auto* go = sc.createObject("UI", &parent->transform());
    auto* rt = go->addComponent<lx::RectTransform>();
    rt->anchorMin = aMin;
    rt->anchorMax = aMax;
    rt->sizeDelta = sizeDelta;
    rt->anchoredPosition = pos;
    return go;
}

// `question` stays null when the scene is built without a HUD, so check it before use.
struct DemoScene {
    lx::Camera* camera = nullptr;
    lx::CameraRig* rig = nullptr;
    std::vector<lx::GameObject*> runners;
    lx::Text* question = nullptr;
};

/// Camera with rig, sun, ground; `cubes` lettered cubes on a grid; `runnerCount` runners; a HUD.
inline DemoScene buildDemoScene(lx::Scene& sc, int cubes = 300, int runnerCount = 3, bool hud = true) {
    using lx::Vec2;
    using lx::Vec3;
    DemoScene d;
    auto* camGo = sc.createObject("Main Camera");
    d.camera = camGo->addComponent<lx::Camera>();
    d.camera->depthTextureMode = lx::DepthTextureMode::Depth;
    d.rig = camGo->addComponent<lx::CameraRig>();
    d.rig->pitch = 55;
    d.rig->moveSmoothTime = 0;
    // The rig follows transforms, not points, so each corner of the 10 x 16 area gets an object of
    // its own.
    for (Vec3 c : {Vec3(-5, 0, -8), Vec3(5, 0, -8), Vec3(-5, 0, 8), Vec3(5, 0, 8)}) {
        auto* corner = sc.createObject("Corner");
        corner->transform().setPosition(c);
        d.rig->targets.emplace_back(&corner->transform());
    }
    auto* sun = sc.createObject("Sun");
    sun->transform().setEulerAngles(Vec3(50, -30, 0));
    sun->addComponent<lx::DirectionalLight>();
    auto* ground = sc.createObject("Ground");
    ground->transform().setLocalScale(Vec3(3, 1, 3));
    meshOn(ground, lx::MeshShape::Plane, lx::Color(0.45f, 0.72f, 0.42f))->castShadows = false;
    auto* field = sc.createObject("Field");
    // Lifted slightly off the ground plane, as two planes at the same height would flicker through
    // each other.
    field->transform().setPosition(Vec3(0, 0.01f, 0));
    field->transform().setLocalScale(Vec3(1.05f, 1, 1.6f));
    meshOn(field, lx::MeshShape::Plane, lx::Color(0.93f, 0.83f, 0.62f))->castShadows = false;
    // A grid of cubes over the field, 15 across, as many rows as needed.
    const char* letters = "LEXIRUNWORDSAPPLE";
    int cols = 15;
    for (int i = 0; i < cubes; ++i) {
        int cx = i % cols, cz = i / cols;
        // Dividing by cols - 1 puts the first and last columns exactly at -4.6 and 4.6, about 0.66
        // apart for cubes 0.5 wide.
        float x = -4.6f + 9.2f * float(cx) / float(cols - 1);
        // 300 cubes make 20 rows, the last at -7 + 0.66 * 19 = 5.54. Beyond 345 cubes the rows
        // pass the corners at z 8.
        float z = -7.0f + 0.66f * float(cz);
        // The centre height is half the cube's size, so it rests at ground level. The 17 is the
        // length of `letters` and must change with it.
        addLetterCube(sc, Vec3(x, 0.25f, z), letters[i % 17], 0.5f);
    }
    lx::Color colours[] = {lx::Color(0.2f, 0.45f, 0.95f), lx::Color(0.92f, 0.25f, 0.25f),
                           lx::Color(0.95f, 0.7f, 0.1f)};
    // Runners stand three abreast, with further rows 1 apart in z: r = 4 stands at x 0, z -1.5 in
    // the second colour.
    for (int r = 0; r < runnerCount; ++r)
        d.runners.push_back(
            addRunner(sc, Vec3(-3 + 3 * float(r % 3), 0, -2.5f + float(r / 3)), colours[r % 3]));
    if (hud) {
        auto* canvasGo = sc.createObject("Canvas");
        canvasGo->addComponent<lx::Canvas>();
        // A strip across the top with 20 free on each side; 230 tall and centred 135 down, it
        // covers 20 to 250 below the edge.
        auto* panel = uiChild(sc, canvasGo, Vec2(0, 1), Vec2(1, 1), Vec2(-40, 230), Vec2(0, -135));
        panel->addComponent<lx::Image>()->color = lx::Color(1, 1, 1, 0.85f);
        // 220 narrower than the panel and moved 90 left, which leaves 20 free on the left and 200
        // on the right. The picture, 170 wide and centred 110 from the right edge, fits into that
        // space.
        auto* q = uiChild(sc, panel, Vec2(0, 0), Vec2(1, 1), Vec2(-220, -20), Vec2(-90, 0));
        d.question = q->addComponent<lx::Text>();
        d.question->text = "Which fruit keeps the doctor away?";
        d.question->fontSize = 40;
        d.question->color = lx::Color(0.15f, 0.17f, 0.25f);
        auto* pic = uiChild(sc, panel, Vec2(1, 0.5f), Vec2(1, 0.5f), Vec2(170, 170), Vec2(-110, 0));
        auto* img = pic->addComponent<lx::Image>();
        img->picture.path = "emoji:\xF0\x9F\x8D\x8E";
        img->preserveAspect = true;
        // Centred 300 down and 80 tall, it starts at 260, just below the panel's end at 250.
        auto* counter = uiChild(sc, canvasGo, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(300, 80), Vec2(0, -300));
        auto* ct = counter->addComponent<lx::Text>();
        ct->text = "120";
        ct->fontSize = 64;
        ct->color = lx::Color::white();
    }
    return d;
}

} // namespace lxtest
