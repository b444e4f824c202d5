#pragma once
// Helpers for tests that check what a frame shows on its pixels.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/DirectionalLight.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/render/Offscreen.h"

#include <filesystem>
#include <functional>
#include <string>

namespace lxtest {

struct Rgba {
    int r, g, b, a;
};

/// A rendered frame with pixel queries; coordinates from the top-left corner.
struct Frame {
    lx::render::Image image;
    Rgba at(int x, int y) const {
        const uint8_t* p = image.at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    /// Pixel at a fraction of the width and height.
    Rgba atFraction(float fx, float fy) const {
        return at(int(fx * float(image.width - 1)), int(fy * float(image.height - 1)));
    }
    /// Pixels in [x0, x1) x [y0, y1) that pass `pred`.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
    int count(const std::function<bool(Rgba)>& pred) const {
        return count(0, 0, image.width, image.height, pred);
    }
    /// Writes the frame for a person to look at when a test fails.
    /// Writes the frame to lexirun-<name>.png in the temporary folder ($TMPDIR), to look at a failure.
    void save(const std::string& name) const {
        lx::render::savePng(image,
                            (std::filesystem::temp_directory_path() / ("lexirun-" + name + ".png")).string());
    }
};

/// Renders `frames` frames of the world at this size.
inline Frame render(lx::World& world, int width, int height, int frames = 1) {
    return Frame{lx::render::renderWorld(world, width, height, frames)};
}

/// A camera at `position` looking at `target`, and a sun from the upper left.
inline lx::Camera* addCameraAndLight(lx::Scene& scene, lx::Vec3 position, lx::Vec3 target,
                                     lx::Color clear = lx::Color(0.2f, 0.3f, 0.8f, 1)) {
    auto* camGo = scene.createObject("Camera");
    camGo->transform().setPosition(position);
    camGo->transform().lookAt(target);
    auto* cam = camGo->addComponent<lx::Camera>();
    cam->clearColor = clear;
    auto* sun = scene.createObject("Sun");
    sun->transform().setEulerAngles(lx::Vec3(50, 30, 0));
    sun->addComponent<lx::DirectionalLight>();
    return cam;
}

inline lx::MeshRenderer* addMesh(lx::Scene& scene, lx::MeshShape shape, lx::Vec3 position, lx::Color color,
                                 lx::Vec3 scale = lx::Vec3(1)) {
    auto* go = scene.createObject("Mesh");
    go->transform().setPosition(position);
    go->transform().setLocalScale(scale);
    auto* mr = go->addComponent<lx::MeshRenderer>();
    mr->mesh = shape;
    mr->color = color;
    return mr;
}

} // namespace lxtest
