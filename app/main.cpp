#include "platform/content/Content.h"
#include "platform/core/World.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Lexirun"};
    int frames = 0;
    app.add_option("--frames", frames, "frames to run");
    CLI11_PARSE(app, argc, argv);
    lx::World world;
    for (int i = 0; i < frames; ++i) world.frame(1.0f / 140.0f);
    return 0;
}
