// The bare-fill baseline of the rendered frame: the standard level's meshes (cubes, ground,
// runners) from the same camera at 720 x 1280, one instanced draw per shape with one plain lit
// shader: no shadows, letters, text, interface or logic. BM_RenderStandardLevel over this is what
// the rest of our frame costs on top of the driver's fill.
#include "bench/RenderPace.h"
#include "bench/StandardLevel.h"

#include "platform/graphics/Camera.h"
#include "platform/graphics/DirectionalLight.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/render/Gl.h"
#include "platform/render/Meshes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextMesh.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// The model matrix arrives as four column vectors because a vertex attribute holds at most a vec4.
// The location numbers must match the attribute setup in BM_RenderBareFill.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vNormal = mat3(m) * aNormal;
    vColor = iColor;
    gl_Position = uViewProj * m * vec4(aPos, 1.0);
}
)";

// Brightness runs from 0.35 on a face turned away from the sun to 1.0 on one facing it; at 60
// degrees the cosine is 0.5, which gives 0.675.
const char* kFragment = R"(
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uSun;
out vec4 fragColor;
void main() {
    float d = max(dot(normalize(vNormal), uSun), 0.0);
    fragColor = vec4(vColor.rgb * (0.35 + 0.65 * d), 1.0);
}
)";

// The GPU reads this struct as five consecutive vec4s, four matrix columns and then the colour, so
// a field added in front or between would shift the attribute offsets.
struct Instance {
    lx::Mat4 model;
    lx::Vec4 color;
};

// A vao of 0 marks a shape that was never set up, and the cleanup relies on it. The struct frees
// nothing itself; the GL objects are deleted at the end of the benchmark.
struct ShapeBatch {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
    std::vector<Instance> items;
};

void BM_RenderBareFill(benchmark::State& state) {
    lxbench::StandardLevel level;
    if (!level.started()) {
        state.SkipWithError("the round did not start");
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed.
        return;
    }
    // These frames must come before the camera and transforms are read. What is read afterwards is
    // a snapshot: the level does not advance again, so each timed frame draws the same picture.
    level.target().run(level.world(), 2, 1.0f / 140.0f);
    lx::Camera* camera = lx::Camera::main();
    if (!camera) {
        state.SkipWithError("no camera");
        return;
    }
    lx::Mat4 viewProj = camera->projectionMatrix() * camera->viewMatrix();

    // Indexed by the numeric value of the mesh shape, unchecked, so a shape with a value of 6 or
    // more needs a larger array.
    std::array<ShapeBatch, 6> batches;
    for (auto* m : level.world().scene().findObjectsOfType<lx::MeshRenderer>())
        if (m->isActiveAndEnabled())
            batches[static_cast<size_t>(m->mesh)].items.push_back(
                Instance{m->transform().drawnToWorld(), lx::Vec4(m->color.r, m->color.g, m->color.b, 1)});

    GLuint program = lx::render::buildProgram("bare fill", kVertex, kFragment);
    size_t drawn = 0;
    for (size_t s = 0; s < batches.size(); ++s) {
        ShapeBatch& b = batches[s];
        // A shape without instances gets no GL objects, and the draw loop skips it by the same
        // test.
        if (b.items.empty()) continue;
        drawn += b.items.size();
        lx::render::MeshData mesh = lx::render::buildMesh(static_cast<lx::MeshShape>(s));
        b.indexCount = static_cast<GLsizei>(mesh.indices.size());
        glGenVertexArrays(1, &b.vao);
        // Bound first, because the vertex array records the attribute pointers and the index
        // buffer bound below.
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(lx::render::MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(lx::render::MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        // The normal is read right behind the position, so MeshVertex must begin with these two
        // vectors in that order.
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(lx::render::MeshVertex),
                              reinterpret_cast<void*>(sizeof(lx::Vec3)));
        glGenBuffers(1, &b.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint16_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &b.instances);
        // The buffer has no storage yet; the attribute pointers record only which buffer to read,
        // and each frame fills it before drawing.
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        for (GLuint a = 0; a < 5; ++a) {
            glEnableVertexAttribArray(2 + a);
            // Attribute a starts at a times 16 bytes: the matrix columns at 0, 16, 32 and 48, the
            // colour at 64.
            glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(a * sizeof(lx::Vec4)));
            // A divisor of 1 moves on once per instance instead of once per vertex, so a whole
            // mesh shares one matrix and colour.
            glVertexAttribDivisor(2 + a, 1);
        }
        glBindVertexArray(0);
    }

    // Draws into the same framebuffer the game's frame goes to.
    GLuint fbo = level.target().framebuffer();
    // Unit length makes the shader's dot product a cosine. The y part becomes 1 / 1.118 = 0.894,
    // so a face pointing straight up is lit at 0.35 + 0.65 * 0.894 = 0.93.
    lx::Vec3 sun = glm::normalize(lx::Vec3(0.4f, 1, 0.3f));
    // Sets the state it depends on each time, since the level's own frames ran in this context
    // before it.
    auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, 720, 1280);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        // Depth writes must be on before glClear, or the depth buffer would keep its old contents.
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glClearColor(0.5f, 0.7f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(glGetUniformLocation(program, "uSun"), 1, &sun[0]);
        for (ShapeBatch& b : batches) {
            if (b.items.empty()) continue;
            // Uploaded every frame, as a frame with moving cubes must.
            glBindBuffer(GL_ARRAY_BUFFER, b.instances);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.items.size() * sizeof(Instance)), b.items.data(),
                         GL_STREAM_DRAW);
            glBindVertexArray(b.vao);
            // The index type must stay in step with the uint16_t indices uploaded above.
            glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    GLsizei(b.items.size()));
        }
        glBindVertexArray(0);
        lx::render::OffscreenTarget::finish();
    };
    // One untimed frame takes the first buffer allocation and first use of the shader out of the
    // measurement.
    frame();
    double cpu0 = lxbench::processCpuSeconds();
    for (auto _ : state)
        frame();
    // The max keeps the division valid when no iteration ran. As an example, 1.5 CPU seconds over
    // 300 frames gives 5 ms.
    state.counters["cpuMsPerFrame"] = benchmark::Counter((lxbench::processCpuSeconds() - cpu0) * 1000.0 /
                                                         double(std::max<int64_t>(1, state.iterations())));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Counts instances, not draw calls: 80 cubes add 80 here but take one call.
    state.counters["meshes"] = double(drawn);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "all"));
    if (const char* shot = std::getenv("LEXIRUN_BENCH_FILL_SHOT"))
        lx::render::savePng(level.target().read(), shot);

    for (ShapeBatch& b : batches) {
        if (!b.vao) continue;
        glDeleteVertexArrays(1, &b.vao);
        GLuint buffers[] = {b.vbo, b.ibo, b.instances};
        glDeleteBuffers(3, buffers);
    }
    glDeleteProgram(program);
}

// What each part of the game's frame costs: the standard level with one part left out (all of them
// for the last argument), so the gap to the bare fill reads by subtraction.
enum class Part { None, Shadows, DepthEffects, Letters, Interface, All };

// Part::None matches no branch and leaves the frame whole, as the reference to subtract from. Only
// objects already in the scene are changed.
void leaveOut(lx::World& world, Part part) {
    bool all = part == Part::All;
    if (all || part == Part::Shadows)
        for (auto* l : world.scene().findObjectsOfType<lx::DirectionalLight>())
            l->shadows = false;
    if (all || part == Part::DepthEffects)
        for (auto* c : world.scene().findObjectsOfType<lx::Camera>())
            c->depthTextureMode = lx::DepthTextureMode::None;
    if (all || part == Part::Letters)
        for (auto* t : world.scene().findObjectsOfType<lx::TextMesh>())
            t->setEnabled(false);
    if (all || part == Part::Interface)
        for (auto* c : world.scene().findObjectsOfType<lx::Canvas>())
            c->setEnabled(false);
}

void BM_RenderStandardLevelWithout(benchmark::State& state) {
    lxbench::StandardLevel level;
    if (!level.started()) {
        state.SkipWithError("the round did not start");
        return;
    }
    auto part = static_cast<Part>(state.range(0));
    // Done before the warm-up frames, so neither the change nor its first effects fall into the
    // timing.
    leaveOut(level.world(), part);
    level.target().run(level.world(), 2, 1.0f / 140.0f);
    lx::render::OffscreenTarget::finish();
    double cpu0 = lxbench::processCpuSeconds();
    for (auto _ : state) {
        level.frame();
        lx::render::OffscreenTarget::finish();
    }
    state.counters["cpuMsPerFrame"] = benchmark::Counter((lxbench::processCpuSeconds() - cpu0) * 1000.0 /
                                                         double(std::max<int64_t>(1, state.iterations())));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Indexed by the benchmark argument, so the order must follow Part: argument 3 is
    // Part::Letters and reads "letters".
    const char* names[] = {"nothing", "shadows", "depth effects", "letters", "interface", "all four"};
    state.SetLabel(std::string("without ") + names[state.range(0)]);
    // The variable is a prefix here: the argument is appended so that the variants do not
    // overwrite each other, and "shot" with argument 2 becomes "shot2.png".
    if (const char* shot = std::getenv("LEXIRUN_BENCH_PART_SHOT"))
        lx::render::savePng(level.target().read(),
                            std::string(shot) + std::to_string(state.range(0)) + ".png");
}

} // namespace

BENCHMARK(BM_RenderBareFill)->Apply(lxbench::paced);
// The range must cover the values of Part exactly, since the argument is cast to it and also
// indexes the label names.
BENCHMARK(BM_RenderStandardLevelWithout)->DenseRange(0, 5)->Apply(lxbench::paced);
