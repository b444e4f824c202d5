#include "platform/render/Renderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/DirectionalLight.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Joystick.h"
#include "platform/render/Fonts.h"
#include "platform/render/Meshes.h"
#include "platform/render/Shaders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GroundMarker.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace lx::render {

namespace {

constexpr int kShapeCount = int(MeshShape::Quad) + 1;
// Fitted around the casters, 512 texels still give a cube of the field about 15 of them; the map's
// fill is a fixed cost of every frame on a software rasterizer.
constexpr int kShadowSize = 512;

struct Instance {
    Mat4 model;
    // Columns of the normal matrix; w: receives shadows, glossiness, unused.
    Vec4 normal[3];
    Vec4 color;
};

// A vertex of the lit meshes, placed in the world; params: receives shadows, glossiness, the
// depth along the view of its shape's centre.
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;
    Vec3 params;
};

// Which of a draw's flat shapes: all, those small against the fog's depth or the others.
enum class Span { Any, Small, Wide };

// The GL objects one draw of meshes goes through, each frame the same draw's: their storage is
// kept (rewritten, not made again), and so are the indices while the draw's instances per shape
// stay the same.
struct MeshBatch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vertexBytes = 0, indexBytes = 0;
    std::array<uint32_t, kMeshDetailCount * kShapeCount> counts{};
};

// Shapes of flat faces that cull a face as a whole (see Renderer::Impl::drawMeshes); quads show
// from both sides in the shadow map, so they are left to the pass's own culling.
bool culledByFace(MeshShape s) {
    return s == MeshShape::Cube || s == MeshShape::Plane;
}

// Instances of each shape at each level of detail.
using InstanceLists = std::array<std::array<std::vector<Instance>, kShapeCount>, kMeshDetailCount>;

// The level of detail of a round shape whose radius spans `pixels` on the screen: each level while
// its outline stays within about 0.7 of a pixel of the true curve.
MeshDetail detailFor(float pixels) {
    return pixels < 9.0f ? MeshDetail::Coarse : pixels < 21.0f ? MeshDetail::Medium : MeshDetail::Fine;
}

// An axis-aligned rectangle: the ground's (x and z) or the screen's (x and y).
struct Box2 {
    Vec2 lo, hi;
};

// Appends to `out` the parts of `a` outside `hole`: the rows before and after it across a's width,
// then the columns beside it within its rows, each reaching `overlap` into the hole. Returns
// whether the two meet; if not, `a` is appended whole.
bool appendOutside(const Box2& a, const Box2& hole, float overlap, std::vector<Box2>& out) {
    if (hole.lo.x >= a.hi.x || hole.hi.x <= a.lo.x || hole.lo.y >= a.hi.y || hole.hi.y <= a.lo.y) {
        out.push_back(a);
        return false;
    }
    const float y0 = std::max(a.lo.y, hole.lo.y), y1 = std::min(a.hi.y, hole.hi.y);
    if (hole.lo.y > a.lo.y) out.push_back({a.lo, {a.hi.x, std::min(hole.lo.y + overlap, a.hi.y)}});
    if (hole.hi.y < a.hi.y) out.push_back({{a.lo.x, std::max(hole.hi.y - overlap, a.lo.y)}, a.hi});
    if (hole.lo.x > a.lo.x) out.push_back({{a.lo.x, y0}, {std::min(hole.lo.x + overlap, a.hi.x), y1}});
    if (hole.hi.x < a.hi.x) out.push_back({{std::max(hole.hi.x - overlap, a.lo.x), y0}, {a.hi.x, y1}});
    return true;
}

// How a quad's colour comes about: its vertex colour alone, times a coverage texture's one
// channel (glyphs, round shapes), or times a picture. Plain quads then read no texture at all.
enum class Fill { Plain, Coverage, Picture };
constexpr int kFillCount = 3;

struct Batch {
    GLuint texture;
    Fill fill;
    GLint first;
    GLsizei count;
    // A plain fill of full alpha: drawn without blending, which gives the same pixels for less.
    bool opaque;
};

// Round shapes for the joystick, slider knobs and ground markers: their coverage in one channel.
// A disc, and a ring (the outer quarter of the radius) around a faint fill.
constexpr int kShapeTexSize = 128;
Texture shapeTexture(bool ring) {
    std::vector<uint8_t> px(size_t(kShapeTexSize * kShapeTexSize), 0);
    for (int y = 0; y < kShapeTexSize; ++y)
        for (int x = 0; x < kShapeTexSize; ++x) {
            float half = float(kShapeTexSize) * 0.5f;
            float d = std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half) / half; // 0..1 at the rim
            float aa = 1.5f / half;
            float outer = std::clamp((1.0f - d) / aa, 0.0f, 1.0f);
            float a = outer;
            if (ring) {
                float band = std::clamp((d - 0.75f) / aa, 0.0f, 1.0f);
                a = outer * (0.22f + 0.78f * band);
            }
            px[size_t(y * kShapeTexSize + x)] = uint8_t(std::lround(a * 255.0f));
        }
    Texture t{0, kShapeTexSize, kShapeTexSize};
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kShapeTexSize, kShapeTexSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// GL objects that outlive one world: programs, meshes, the glyph atlas and pictures.
struct Shared {
    GLuint meshProgram = 0, matteProgram = 0, flatProgram = 0, shapeFogProgram = 0, depthProgram = 0,
           skyProgram = 0, contactProgram = 0, contactOwnDepthProgram = 0, copyProgram = 0;
    bool contactOwnDepthRefused = false, copyRefused = false;
    // Quads in the world (fogged) and on the screen, one program per Fill, each built when first
    // drawn with: a compiled program holds the best part of a megabyte in the software driver.
    std::array<GLuint, kFillCount> quadPrograms{}, uiPrograms{};
    std::array<bool, kFillCount> quadRefused{}, uiRefused{};
    // Each shape at each level of detail, placed in the world on the CPU every frame; lit meshes
    // and shadow casters (positions alone) each draw through their own buffers.
    std::array<std::array<MeshData, kShapeCount>, kMeshDetailCount> meshes{};
    // Lit meshes (position, normal, colour, params) and shadow casters (position), by draw of the frame.
    std::array<std::vector<MeshBatch>, 2> meshBatches;

    MeshBatch& meshBatch(bool depth, size_t k) {
        auto& list = meshBatches[depth ? 1 : 0];
        while (list.size() <= k) {
            MeshBatch b;
            glGenVertexArrays(1, &b.vao);
            glBindVertexArray(b.vao);
            glGenBuffers(1, &b.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            glGenBuffers(1, &b.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
            glEnableVertexAttribArray(0);
            if (depth) {
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
            } else {
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), nullptr);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                                      reinterpret_cast<void*>(offsetof(LitVertex, normal)));
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                                      reinterpret_cast<void*>(offsetof(LitVertex, color)));
                glEnableVertexAttribArray(3);
                glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                                      reinterpret_cast<void*>(offsetof(LitVertex, params)));
            }
            glBindVertexArray(0);
            list.push_back(b);
        }
        return list[k];
    }
    GLuint quadVao = 0, quadVbo = 0, emptyVao = 0;
    // Indices of quads drawn from their four corners (see Renderer::Impl::flushQuads), kept for
    // this many quads and bound in quadVao.
    GLuint quadIbo = 0;
    size_t quadIndexQuads = 0;

    // Binds the quads' arrays, with indices for at least `quads` quads.
    void bindQuads(size_t quads) {
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        if (quads <= quadIndexQuads) return;
        quadIndexQuads = std::max<size_t>(quads + quads / 2, 256);
        std::vector<uint32_t> ix;
        ix.reserve(quadIndexQuads * 6);
        for (uint32_t q = 0; q < uint32_t(quadIndexQuads); ++q)
            for (uint32_t k : {0, 1, 2, 3, 0, 2})
                ix.push_back(q * 4 + k);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ix.size() * sizeof(uint32_t)), ix.data(),
                     GL_STATIC_DRAW);
    }
    GLuint shadowFbo = 0, shadowTex = 0;
    Texture discTex, ringTex;
    // The camera's depth texture: the main pass draws into sceneFbo, whose depth is a texture.
    // Effects that sample it draw through effectFbo, the same colour with no depth attached, so
    // the texture is never read and written by one pass. The colour is the target's own when the
    // target says which renderbuffer it is (no copy at the end), otherwise sceneColor.
    // Two of each, taken in turns on consecutive frames: effects then read the last frame's depth,
    // which is complete, in the same pass as the frame draws its own (see Renderer::draw).
    // sceneColorTex replaces sceneColor where the frame is copied to the target by a draw.
    GLuint sceneFbo[2] = {0, 0}, sceneDepth[2] = {0, 0}, sceneColor = 0, sceneColorTex = 0, effectFbo = 0;
    int depthWritten = 0;       // the pair the last frame drew into
    uint64_t targetsSerial = 0; // grows whenever the pairs are made again
    GLuint sceneTargetColor = 0;
    bool sceneColorSampled = false;
    int sceneW = 0, sceneH = 0;
    bool sceneRefused = false; // the driver refused those framebuffers once: no retry every frame
    // The interface's band at the top of the screen as last drawn (see Renderer::drawInterface),
    // what it was drawn from, and its size.
    GLuint bandFbo = 0, bandColor = 0;
    int bandW = 0, bandH = 0;
    uint64_t bandKey = 0;
    bool bandValid = false;

    void releaseBand() {
        if (bandFbo) glDeleteFramebuffers(1, &bandFbo);
        if (bandColor) glDeleteRenderbuffers(1, &bandColor);
        bandFbo = bandColor = 0;
        bandW = bandH = 0;
        bandValid = false;
    }
    std::unique_ptr<TextAtlas> atlas;
    std::unique_ptr<Pictures> pictures;
    bool ready = false;
    bool failed = false;

    void init() {
        if (ready || failed) return;
        try {
            const std::string fog = shaders::kFog;
            meshProgram = buildProgram("mesh", shaders::kMeshVertex, fog + shaders::kMeshFragment);
            matteProgram = buildProgram("matte mesh", shaders::kMeshVertex,
                                        "#define MATTE\n" + fog + shaders::kMeshFragment);
            flatProgram = buildProgram("flat mesh", std::string("#define FLAT\n") + shaders::kMeshVertex,
                                       "#define FLAT\n" + fog + shaders::kMeshFragment);
            shapeFogProgram = buildProgram(
                "flat mesh, fog per shape", "#define FLAT\n#define SHAPE_FOG\n" + fog + shaders::kMeshVertex,
                "#define FLAT\n#define SHAPE_FOG\n" + fog + shaders::kMeshFragment);
            depthProgram = buildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
            skyProgram = buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
            contactProgram = buildProgram("contact", shaders::kContactVertex, shaders::kContactFragment);
        } catch (const std::exception& e) {
            log::error(e.what());
            failed = true;
            return;
        }
        for (int k = 0; k < kMeshDetailCount * kShapeCount; ++k)
            meshes[size_t(k / kShapeCount)][size_t(k % kShapeCount)] =
                buildMesh(MeshShape(k % kShapeCount), MeshDetail(k / kShapeCount));
        glGenVertexArrays(1, &quadVao);
        glBindVertexArray(quadVao);
        glGenBuffers(1, &quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glGenBuffers(1, &quadIbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                              reinterpret_cast<void*>(offsetof(QuadVertex, color)));
        glGenVertexArrays(1, &emptyVao);
        glBindVertexArray(0);

        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        depthImage(kShadowSize, kShadowSize);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        discTex = shapeTexture(false);
        ringTex = shapeTexture(true);
        ready = true;
    }

    // Contact shadows drawn after the opaque pass with no depth buffer bound (a frame that cannot
    // read the last one's depth); built when first needed, 0 if it does not build.
    GLuint contactOwnDepth() {
        if (contactOwnDepthProgram || contactOwnDepthRefused) return contactOwnDepthProgram;
        try {
            contactOwnDepthProgram =
                buildProgram("contact, own depth test", shaders::kContactVertex,
                             std::string("#define OWN_DEPTH\n") + shaders::kContactFragment);
        } catch (const std::exception& e) {
            log::error(e.what());
            contactOwnDepthRefused = true;
        }
        return contactOwnDepthProgram;
    }

    // The full-screen copy of the frame's colour texture; built when first needed, 0 if it does not build.
    GLuint copy() {
        if (copyProgram || copyRefused) return copyProgram;
        try {
            copyProgram = buildProgram("copy", shaders::kCopyVertex, shaders::kCopyFragment);
        } catch (const std::exception& e) {
            log::error(e.what());
            copyRefused = true;
        }
        return copyProgram;
    }

    // The program of quads in the world or on the screen with this fill; 0 if it does not build.
    GLuint quadProgram(bool world, Fill fill) {
        size_t k = size_t(fill);
        GLuint& p = (world ? quadPrograms : uiPrograms)[k];
        bool& refused = (world ? quadRefused : uiRefused)[k];
        if (p || refused) return p;
        const char* fills[kFillCount] = {"#define PLAIN\n", "#define COVERAGE\n", ""};
        const std::string fogged = world ? std::string("#define FOG\n") + shaders::kFog : std::string();
        try {
            p = buildProgram(world ? "quad" : "ui", fills[k] + fogged + shaders::kQuadVertex,
                             fills[k] + std::string(world ? "#define FOG\n" : "") + shaders::kQuadFragment);
        } catch (const std::exception& e) {
            log::error(e.what());
            refused = true;
        }
        return p;
    }

    // Depth as floats where the driver reads and compares them as they are, with no 24-bit unpacking
    // at each lookup (desktop GL); GLES keeps the 24-bit format that every version filters.
    static void depthImage(int w, int h) {
        if (isGles())
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                         nullptr);
    }

    static GLuint depthTexture(int w, int h) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        depthImage(w, h);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    void releaseSceneTargets() {
        if (!sceneFbo[0]) return;
        GLuint fbos[3] = {sceneFbo[0], sceneFbo[1], effectFbo};
        glDeleteFramebuffers(3, fbos);
        glDeleteTextures(2, sceneDepth);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneColorTex) glDeleteTextures(1, &sceneColorTex);
        sceneFbo[0] = sceneFbo[1] = sceneDepth[0] = sceneDepth[1] = 0;
        sceneColor = sceneColorTex = effectFbo = sceneTargetColor = 0;
        sceneW = sceneH = 0;
        ++targetsSerial;
        bandValid = false;
    }

    // Framebuffers of the frame size for a camera with a depth texture, drawing into the colour
    // renderbuffer `targetColor` (0: one of our own, a texture if `sampled`); false if the driver refuses.
    bool sceneTargets(int w, int h, GLuint targetColor, bool sampled) {
        sampled = sampled && !targetColor;
        if (sceneFbo[0] && sceneW == w && sceneH == h && sceneTargetColor == targetColor &&
            sceneColorSampled == sampled)
            return true;
        if (sceneRefused) return false;
        releaseSceneTargets();
        GLuint color = targetColor;
        if (sampled) {
            glGenTextures(1, &sceneColorTex);
            glBindTexture(GL_TEXTURE_2D, sceneColorTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
        } else if (!color) {
            glGenRenderbuffers(1, &sceneColor);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            color = sceneColor;
        }
        auto attachColor = [&] {
            if (sampled)
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTex, 0);
            else
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        };
        bool ok = true;
        glGenFramebuffers(2, sceneFbo);
        for (int k = 0; k < 2; ++k) {
            sceneDepth[k] = depthTexture(w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo[k]);
            attachColor();
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth[k], 0);
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glGenFramebuffers(1, &effectFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, effectFbo);
        attachColor();
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            log::error("Renderer: no framebuffer for the camera's depth texture; drawing without it");
            releaseSceneTargets();
            sceneRefused = true;
            return false;
        }
        sceneW = w;
        sceneH = h;
        sceneTargetColor = targetColor;
        sceneColorSampled = sampled;
        ++targetsSerial;
        return true;
    }

    void release() {
        if (!ready) return;
        releaseSceneTargets();
        releaseBand();
        for (auto& list : meshBatches) {
            for (MeshBatch& b : list) {
                glDeleteVertexArrays(1, &b.vao);
                GLuint bufs[2] = {b.vbo, b.ibo};
                glDeleteBuffers(2, bufs);
            }
            list.clear();
        }
        glDeleteVertexArrays(1, &quadVao);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteBuffers(1, &quadVbo);
        glDeleteBuffers(1, &quadIbo);
        quadIbo = 0;
        quadIndexQuads = 0;
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTex);
        GLuint shapes[2] = {discTex.id, ringTex.id};
        glDeleteTextures(2, shapes);
        discTex = ringTex = Texture{};
        for (GLuint p : {meshProgram, matteProgram, flatProgram, shapeFogProgram, depthProgram, skyProgram,
                         contactProgram})
            glDeleteProgram(p);
        for (GLuint* p : {&contactOwnDepthProgram, &copyProgram}) {
            if (*p) glDeleteProgram(*p);
            *p = 0;
        }
        contactOwnDepthRefused = copyRefused = false;
        for (auto* set : {&quadPrograms, &uiPrograms})
            for (GLuint& p : *set) {
                if (p) glDeleteProgram(p);
                p = 0;
            }
        quadRefused = uiRefused = {};
        atlas.reset();
        pictures.reset();
        ready = false;
    }
};

Shared& shared() {
    static auto* s = new Shared; // lives as long as the process's GL context
    return *s;
}

GLint uni(GLuint p, const char* n) {
    return glGetUniformLocation(p, n);
}
Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}
Vec4 rgba(Color c) {
    return {c.r, c.g, c.b, c.a};
}

HAlign hAlign(TextAlign a) {
    int k = int(a) % 3;
    return k == 0 ? HAlign::Left : k == 1 ? HAlign::Center : HAlign::Right;
}
VAlign vAlign(TextAlign a) {
    int k = int(a) / 3;
    return k == 0 ? VAlign::Top : k == 1 ? VAlign::Middle : VAlign::Bottom;
}

// The lowest screen row (from the bottom) that the horizon reaches: directions level with the
// ground, sampled across the view. `height` when the horizon lies above the screen (a camera
// looking down), 0 when below it.
int skyBottomRow(const Mat4& viewProj, const Transform& camera, float farClip, int height) {
    Vec3 fwd = camera.rotation() * kForward;
    Vec3 level(fwd.x, 0, fwd.z);
    if (glm::dot(level, level) < 1e-8f) return fwd.y > 0 ? 0 : height; // straight up or down
    level = glm::normalize(level);
    Vec3 side(level.z, 0, -level.x);
    Vec3 eye = camera.position();
    float lowest = 2; // in normalized device coordinates, -1 bottom .. 1 top
    bool seen = false;
    for (int k = -8; k <= 8; ++k) {
        float a = glm::radians(10.0f * float(k));
        Vec4 c = viewProj * Vec4(eye + (level * std::cos(a) + side * std::sin(a)) * farClip * 0.5f, 1);
        if (c.w <= 1e-4f) continue;
        seen = true;
        lowest = std::min(lowest, c.y / c.w);
    }
    // Sky above a horizon that lies under the screen, none above one that lies over it.
    if (!seen) return fwd.y > 0 ? 0 : height;
    float row = (std::clamp(lowest, -1.0f, 1.0f) * 0.5f + 0.5f) * float(height);
    return std::clamp(int(std::floor(row)) - 1, 0, height);
}

// Whether a label lies on a face of a solid cube (its parent) that is turned away from the eye:
// the cube hides it, so it need not be laid out and drawn only to fail the depth test.
bool onHiddenFace(const Transform& label, Vec3 eye) {
    const Transform* cube = label.parent();
    if (!cube) return false;
    auto* mr = cube->gameObject().getComponent<MeshRenderer>();
    if (!mr || mr->mesh != MeshShape::Cube || !mr->isActiveAndEnabled() || mr->color.a < 0.999f) return false;
    if (auto* mc = cube->gameObject().getComponent<MaterialColor>();
        mc && mc->enabled() && mc->color.a < 0.999f)
        return false;
    // On a face: just outside the unit cube along one axis, inside it along the others.
    Vec3 p = label.localPosition(), a = glm::abs(p);
    int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
    if (a[axis] < 0.5f || a[axis] > 0.56f) return false;
    for (int k = 0; k < 3; ++k)
        if (k != axis && a[k] > 0.5f) return false;
    Vec3 out(0);
    out[axis] = p[axis];
    const Mat4 m = cube->drawnToWorld();
    Vec3 normal = Vec3(m * Vec4(out, 0)), at = Vec3(m * Vec4(p, 1));
    return glm::dot(eye - at, normal) < 0;
}

} // namespace

struct Renderer::Impl {
    // Opaque meshes with a highlight and without one (a cheaper program), shadow casters, blended.
    InstanceLists opaque, matte, casters, blended;
    std::vector<QuadVertex> worldQuads, uiQuads, contactQuads, markerQuads;
    std::vector<QuadVertex> quadCorners; // what flushQuads uploads
    // mergeInterfaceBatches' working lists: each quad's box and group, the groups, the quads again.
    std::vector<Box2> quadBoxes;
    std::vector<uint32_t> quadGroups;
    struct Group {
        size_t batch; // the first batch of its kind: texture, fill, opacity
        Box2 box;
    };
    std::vector<Group> groups;
    std::vector<QuadVertex> mergedQuads;
    std::vector<Batch> mergedBatches;
    // drawOpaque's sort: large ones last, then by the squared distance from the eye.
    struct SortKey {
        bool big;
        float distance2;
        uint32_t index;
    };
    std::vector<SortKey> sortKeys;
    std::vector<Instance> sorted;
    // The meshes of one draw, placed in the world (see drawMeshes).
    std::vector<LitVertex> litVertices;
    std::vector<Vec3> depthVertices;
    std::vector<uint32_t> meshIndices;
    // Mesh draws of the frame so far, lit and shadow casters: which of the kept batches is next.
    std::array<size_t, 2> meshDraws{};
    // Flat shapes no wider than this take the fog of their centre (negative: all of them).
    float fogSpan = -1;
    std::vector<Batch> worldBatches, uiBatches, markerBatches, batchScratch;
    mutable std::vector<Vec2> spanScratch;
    // Wide solid boxes of the frame (lowest and highest corner) and the pieces of a plane cut by them.
    std::vector<std::pair<Vec3, Vec3>> boxScratch;
    std::array<std::vector<Box2>, 2> rectScratch;
    Mat4 viewProj{1};
    Vec3 camRight{1, 0, 0}, camUp{0, 1, 0};
    FrameStats* stats = nullptr;
    // Fog of the frame: start, end, on; camera near and far clip; colour.
    Vec4 fog{0};
    Vec2 clip{0.1f, 100.0f};
    Vec3 fogColor{0};
    Vec4 viewDepth{0, 0, 1, 0}; // depth along the view = dot(viewDepth, world position)

    // Appends a quad (corners counter-clockwise from bottom left) to a batch list; a plain one
    // (tex 0) takes no texture.
    static void quad(std::vector<QuadVertex>& v, std::vector<Batch>& b, GLuint tex, Fill fill,
                     const Vec3 p[4], Vec2 uv0, Vec2 uv1, Vec4 color) {
        Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        bool opaque = fill == Fill::Plain && color.a >= 1.0f;
        if (b.empty() || b.back().texture != tex || b.back().fill != fill || b.back().opaque != opaque)
            b.push_back({tex, fill, GLint(v.size()), 0, opaque});
        // Both triangles end on the same corner, whose values flat varyings take.
        for (int i : {0, 1, 2, 3, 0, 2})
            v.push_back({p[i], uv[i], color});
        b.back().count += 6;
    }

    void text(std::vector<QuadVertex>& v, std::vector<Batch>& b, std::string_view s, const Mat4& toSpace,
              float scale, Vec4 color, HAlign h, VAlign va, float wrap, bool rich) {
        TextAtlas& a = Renderer::atlas();
        const auto& glyphs = a.keptLayout(s, h, va, wrap > 0 ? wrap / scale : 0, rich);
        GLuint tex = a.texture();
        // Each glyph's quad covers only its inked part: the rest of its cell is clear.
        for (auto& g : glyphs) {
            if (g.inkMax.x <= g.inkMin.x) continue;
            Vec3 p[4] = {Vec3(toSpace * Vec4(g.inkMin * scale, 0, 1)),
                         Vec3(toSpace * Vec4(g.inkMax.x * scale, g.inkMin.y * scale, 0, 1)),
                         Vec3(toSpace * Vec4(g.inkMax * scale, 0, 1)),
                         Vec3(toSpace * Vec4(g.inkMin.x * scale, g.inkMax.y * scale, 0, 1))};
            quad(v, b, tex, Fill::Coverage, p, g.inkUv0, g.inkUv1, color * g.color);
        }
        if (stats) stats->glyphs += int(glyphs.size());
    }

    // Rings lying flat at the markers' feet; `hidden` takes each marker's alpha where it is covered.
    void markers(const std::vector<GroundMarker*>& list, bool hidden, GLuint tex) {
        for (GroundMarker* m : list) {
            Vec4 c = rgba(m->color);
            if (hidden) c.a *= std::clamp(m->hiddenAlpha, 0.0f, 1.0f);
            if (c.a <= 0.001f) continue;
            const Transform& t = m->transform();
            Vec3 s = glm::abs(t.lossyScale());
            float r = m->radius * std::max(s.x, s.z);
            Vec3 o = Vec3(t.drawnToWorld()[3]); // where the runner it marks is drawn
            Vec3 p[4] = {{o.x - r, o.y, o.z - r},
                         {o.x + r, o.y, o.z - r},
                         {o.x + r, o.y, o.z + r},
                         {o.x - r, o.y, o.z + r}};
            quad(markerQuads, markerBatches, tex, Fill::Coverage, p, Vec2(0), Vec2(1), c);
        }
    }

    // A soft dark disc on the plane under a caster's base; large shapes (ground slabs) get none.
    void contact(Vec3 centre, Vec3 size) {
        float h = std::max(size.x, size.z) * 0.8f;
        if (h > 2.5f || h < 0.01f) return;
        float y = centre.y - size.y * 0.5f + 0.01f;
        Vec3 p[4] = {{centre.x - h, y, centre.z - h},
                     {centre.x + h, y, centre.z - h},
                     {centre.x + h, y, centre.z + h},
                     {centre.x - h, y, centre.z + h}};
        Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i : {0, 1, 2, 0, 2, 3})
            contactQuads.push_back({p[i], uv[i], Vec4(0, 0, 0, 0.55f)});
    }

    // A contact shadow lying inside solid boxes (under a cube sunk into the ground's slab, say)
    // fails the depth test at every pixel from any eye outside them, yet each of those pixels would
    // be rasterized: such shadows are left out.
    void dropBuriedContacts(Vec3 eye) {
        constexpr float kInside = 1e-3f;
        boxScratch.clear();
        for (const InstanceLists* lists : {&opaque, &matte})
            for (const Instance& c : (*lists)[size_t(MeshDetail::Fine)][size_t(MeshShape::Cube)]) {
                if (!upright(c.model)) continue;
                Vec3 half(c.model[0][0] * 0.5f, c.model[1][1] * 0.5f, c.model[2][2] * 0.5f), at(c.model[3]);
                if (glm::all(glm::lessThan(glm::abs(eye - at), half + Vec3(kInside)))) continue;
                boxScratch.push_back({at - half, at + half});
            }
        if (boxScratch.empty()) return;
        std::vector<Box2>&rects = rectScratch[0], &next = rectScratch[1];
        size_t kept = 0;
        for (size_t q = 0; q + 6 <= contactQuads.size(); q += 6) {
            const Vec3 a = contactQuads[q].position, b = contactQuads[q + 2].position;
            rects.assign(1, Box2{Vec2(a.x, a.z), Vec2(b.x, b.z)});
            const Vec2 qlo = glm::min(Vec2(a.x, a.z), Vec2(b.x, b.z)),
                       qhi = glm::max(Vec2(a.x, a.z), Vec2(b.x, b.z));
            for (auto& [lo, hi] : boxScratch) {
                if (!(lo.y + kInside < a.y && a.y < hi.y - kInside)) continue;
                // Most boxes are nowhere near this quad: no cutting for them.
                if (hi.x <= qlo.x || lo.x >= qhi.x || hi.z <= qlo.y || lo.z >= qhi.y) continue;
                next.clear();
                for (const Box2& r : rects)
                    appendOutside(r, Box2{Vec2(lo.x, lo.z), Vec2(hi.x, hi.z)}, 0.0f, next);
                rects.swap(next);
                if (rects.empty()) break;
            }
            if (rects.empty()) continue;
            std::copy_n(contactQuads.begin() + std::ptrdiff_t(q), 6,
                        contactQuads.begin() + std::ptrdiff_t(kept));
            kept += 6;
        }
        contactQuads.resize(kept);
    }

    // Darkens where the quads meet the opaque depth of the texture `read`. With `inPass` that is the
    // last frame's, and the quads draw in the frame's own pass, depth tested. Otherwise it is this
    // frame's, drawn so far: the quads draw with no depth buffer bound, after everything before
    // them has rasterized, and the shader's own comparison hides what lies in front of them.
    void drawContactShadows(GLuint read, bool inPass, GLuint scene) {
        Shared& sh = shared();
        if (contactQuads.empty()) return;
        GLuint p = inPass ? sh.contactProgram : sh.contactOwnDepth();
        if (!p) return;
        if (!inPass) glBindFramebuffer(GL_FRAMEBUFFER, sh.effectFbo);
        glUseProgram(p);
        glUniformMatrix4fv(uni(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform2fv(uni(p, "uClip"), 1, glm::value_ptr(clip));
        glUniform4fv(uni(p, "uViewDepth"), 1, glm::value_ptr(viewDepth));
        glUniform1i(uni(p, "uSceneDepth"), 2);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, read);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_CULL_FACE);
        if (!inPass) glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glBindVertexArray(sh.quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, sh.quadVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(contactQuads.size() * sizeof(QuadVertex)),
                     contactQuads.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(contactQuads.size()));
        if (stats) stats->drawCalls++;
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // Unbound before a pass writes the texture again.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        if (!inPass) glBindFramebuffer(GL_FRAMEBUFFER, scene);
    }

    // The fog's ramp as depth * x + y, from 0 at its start to 1 at its end; flat 0 without fog.
    void setFog(GLuint p, bool on) const {
        Vec2 range(0);
        if (on) range = Vec2(1.0f / (fog.y - fog.x), -fog.x / (fog.y - fog.x));
        glUniform2fv(uni(p, "uFogRange"), 1, glm::value_ptr(range));
        glUniform3fv(uni(p, "uFogColor"), 1, glm::value_ptr(fogColor));
        glUniform4fv(uni(p, "uViewDepth"), 1, glm::value_ptr(viewDepth));
    }

    // Draws the quads with the world's programs (`world`, fogged) or the interface's.
    void flushQuads(bool world, std::vector<QuadVertex>& v, std::vector<Batch>& b, const Mat4& vp) {
        if (v.empty()) return;
        Shared& sh = shared();
        std::array<GLuint, kFillCount> programs{};
        for (auto& batch : b) {
            GLuint& program = programs[size_t(batch.fill)];
            if (program) continue;
            program = sh.quadProgram(world, batch.fill);
            if (!program) continue;
            glUseProgram(program);
            glUniformMatrix4fv(uni(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
            if (world) setFog(program, true);
            glUniform1i(uni(program, "uTex"), 0);
        }
        // Each quad goes up as its four corners, the first four of its six vertices (see quad), and
        // draws through the kept indices that repeat two of them: a third fewer vertices for the
        // driver to fetch and shade, the same triangles.
        const size_t quads = v.size() / 6;
        quadCorners.resize(quads * 4);
        for (size_t q = 0; q < quads; ++q)
            std::copy_n(v.begin() + std::ptrdiff_t(q * 6), 4, quadCorners.begin() + std::ptrdiff_t(q * 4));
        sh.bindQuads(quads);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadCorners.size() * sizeof(QuadVertex)), quadCorners.data(),
                     GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        GLuint bound = 0;
        bool blending = true; // as the caller left it
        for (auto& batch : b) {
            GLuint program = programs[size_t(batch.fill)];
            if (!program) continue;
            if (program != bound) glUseProgram(program);
            bound = program;
            if (batch.opaque == blending) {
                blending = !batch.opaque;
                blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            }
            if (batch.fill != Fill::Plain) glBindTexture(GL_TEXTURE_2D, batch.texture);
            glDrawElements(GL_TRIANGLES, batch.count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(batch.first) * sizeof(uint32_t)));
            if (stats) stats->drawCalls++;
        }
        if (!blending) glEnable(GL_BLEND);
        v.clear();
        b.clear();
    }

    // The rows [lo, hi) of a width x height screen that no opaque interface quad hides: those
    // spanning the screen's width from its top or bottom edge (bands of the HUD, whole screens).
    void openRows(int width, int height, int& lo, int& hi) const {
        // Rectangles laid out from anchors land within rounding of the edges they meet.
        constexpr float kEdge = 1.0f / 64.0f;
        std::vector<Vec2>& spans = spanScratch;
        spans.clear();
        for (const Batch& b : uiBatches) {
            if (!b.opaque) continue;
            for (GLint q = b.first; q + 6 <= b.first + b.count; q += 6) {
                Vec2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
                for (int k = 0; k < 6; ++k) {
                    mn = glm::min(mn, Vec2(uiQuads[size_t(q + k)].position));
                    mx = glm::max(mx, Vec2(uiQuads[size_t(q + k)].position));
                }
                bool square = true; // every corner on the box: not turned
                for (int k = 0; k < 6; ++k) {
                    Vec2 p(uiQuads[size_t(q + k)].position);
                    square = square && (p.x == mn.x || p.x == mx.x) && (p.y == mn.y || p.y == mx.y);
                }
                if (square && mn.x <= kEdge && mx.x >= float(width) - kEdge && mx.y > mn.y)
                    spans.push_back({mn.y, mx.y});
            }
        }
        // Grow the hidden bands from each edge through the spans that reach them.
        float top = float(height), bottom = 0;
        for (bool grew = true; grew;) {
            grew = false;
            for (Vec2 s : spans) {
                if (s.y >= top - kEdge && s.x < top) top = s.x, grew = true;
                if (s.x <= bottom + kEdge && s.y > bottom) bottom = s.y, grew = true;
            }
        }
        // Only rows lying wholly inside a band are left out.
        lo = std::clamp(int(std::floor(bottom)), 0, height);
        hi = std::clamp(int(std::ceil(top)), lo, height);
    }

    // The screen box of the interface quad whose six vertices start at `q`.
    Box2 uiQuadBox(size_t q) const {
        Box2 box{Vec2(uiQuads[q].position), Vec2(uiQuads[q].position)};
        for (size_t k = 1; k < 6; ++k) {
            box.lo = glm::min(box.lo, Vec2(uiQuads[q + k].position));
            box.hi = glm::max(box.hi, Vec2(uiQuads[q + k].position));
        }
        return box;
    }

    // An opaque interface quad's box, if it is an unturned rectangle: its lowest and highest corner.
    bool opaqueBox(GLint q, Vec2& mn, Vec2& mx) const {
        const Box2 box = uiQuadBox(size_t(q));
        mn = box.lo;
        mx = box.hi;
        for (int k = 0; k < 6; ++k) {
            Vec2 p(uiQuads[size_t(q + k)].position);
            if (!((p.x == mn.x || p.x == mx.x) && (p.y == mn.y || p.y == mx.y))) return false;
        }
        return mx.x > mn.x && mx.y > mn.y;
    }

    // Opaque interface quads lying wholly inside an earlier opaque one (the HUD's panels on its
    // band) paint over all of its pixels there: the earlier one is drawn as the rectangles around
    // them instead. Edges shared exactly with the later quad give the same pixels.
    void cutHiddenOpaque() {
        std::vector<Box2>&cut = rectScratch[0], &next = rectScratch[1];
        for (size_t bi = 0; bi < uiBatches.size(); ++bi) {
            if (!uiBatches[bi].opaque) continue;
            for (GLint q = uiBatches[bi].first; q + 6 <= uiBatches[bi].first + uiBatches[bi].count; q += 6) {
                Vec2 amn, amx;
                if (!opaqueBox(q, amn, amx)) continue;
                cut.assign(1, Box2{amn, amx});
                bool hidden = false;
                for (size_t bj = bi; bj < uiBatches.size(); ++bj) {
                    const Batch& b = uiBatches[bj];
                    if (!b.opaque) continue;
                    for (GLint r = bj == bi ? q + 6 : b.first; r + 6 <= b.first + b.count; r += 6) {
                        Vec2 mn, mx;
                        if (!opaqueBox(r, mn, mx) || mn.x < amn.x || mn.y < amn.y || mx.x > amx.x ||
                            mx.y > amx.y)
                            continue;
                        hidden = true;
                        next.clear();
                        for (const Box2& c : cut)
                            appendOutside(c, Box2{mn, mx}, 0.0f, next);
                        std::swap(cut, next);
                    }
                }
                if (!hidden) continue;
                // The quad's six corners as low/high picks, so each piece keeps its winding.
                QuadVertex v[6];
                std::copy_n(uiQuads.begin() + q, 6, v);
                auto place = [&](QuadVertex* out, const Box2& c) {
                    for (int k = 0; k < 6; ++k) {
                        out[k] = v[k];
                        out[k].position.x = v[k].position.x == amn.x ? c.lo.x : c.hi.x;
                        out[k].position.y = v[k].position.y == amn.y ? c.lo.y : c.hi.y;
                    }
                };
                if (cut.empty()) {
                    // Wholly covered: a degenerate quad keeps the batches' layout.
                    for (int k = 0; k < 6; ++k)
                        uiQuads[size_t(q + k)].position = v[0].position;
                    continue;
                }
                place(&uiQuads[size_t(q)], cut[0]);
                if (cut.size() == 1) continue;
                // The other pieces go right after it, keeping the order of the draws.
                GLint at = q + 6, extra = GLint(cut.size() - 1) * 6;
                uiQuads.insert(uiQuads.begin() + at, size_t(extra), v[0]);
                for (size_t k = 1; k < cut.size(); ++k)
                    place(&uiQuads[size_t(at) + (k - 1) * 6], cut[k]);
                uiBatches[bi].count += extra;
                for (size_t bj = bi + 1; bj < uiBatches.size(); ++bj)
                    uiBatches[bj].first += extra;
                q += extra;
            }
        }
    }

    // A key of what the interface draws over the rows from `lo` up: each quad reaching them, with
    // its batch's texture and fill, after `seed`.
    uint64_t bandKey(float lo, uint64_t seed) const {
        uint64_t h = seed;
        auto mix = [&h](uint64_t v) {
            h = (h ^ v) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 31;
        };
        for (const Batch& b : uiBatches) {
            bool named = false;
            for (GLint q = b.first; q + 6 <= b.first + b.count; q += 6) {
                if (uiQuadBox(size_t(q)).hi.y <= lo) continue;
                if (!named) mix(uint64_t(b.texture) << 8 | uint64_t(b.fill) << 1 | uint64_t(b.opaque));
                named = true;
                for (int k : {0, 1, 2, 5}) { // the quad's four corners
                    uint32_t w[9];
                    static_assert(sizeof(QuadVertex) == sizeof(w));
                    std::memcpy(w, &uiQuads[size_t(q + k)], sizeof(w));
                    for (int i = 0; i < 8; i += 2)
                        mix(uint64_t(w[i]) | uint64_t(w[i + 1]) << 32);
                    mix(w[8]);
                }
            }
        }
        return h;
    }

    // Leaves out the interface quads lying wholly over the rows from `lo` up; those reaching
    // across row `lo` are still drawn, and the copy of the band paints over their part in it.
    void dropQuadsAbove(float lo) {
        size_t to = 0;
        std::vector<Batch>& kept = batchScratch;
        kept.clear();
        for (const Batch& b : uiBatches) {
            Batch nb = b;
            nb.first = GLint(to);
            nb.count = 0;
            for (GLint q = b.first; q + 6 <= b.first + b.count; q += 6) {
                if (uiQuadBox(size_t(q)).lo.y >= lo) continue;
                std::copy_n(uiQuads.begin() + q, 6, uiQuads.begin() + std::ptrdiff_t(to));
                to += 6;
                nb.count += 6;
            }
            if (nb.count > 0) kept.push_back(nb);
        }
        uiQuads.resize(to);
        uiBatches.swap(kept);
    }

    // Interface quads that overlap nothing drawn between them and the last batch of their kind join
    // that batch: the same pixels from fewer draws, each of which costs the driver a change of
    // state. Wherever two quads overlap they keep their order.
    void mergeInterfaceBatches() {
        auto overlap = [](const Box2& a, const Box2& b) {
            return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
        };
        auto sameKind = [](const Batch& a, const Batch& b) {
            return a.texture == b.texture && a.fill == b.fill && a.opaque == b.opaque;
        };
        const size_t quads = uiQuads.size() / 6;
        if (uiBatches.size() < 2) return;
        quadBoxes.resize(quads);
        quadGroups.resize(quads);
        groups.clear();
        for (size_t bi = 0; bi < uiBatches.size(); ++bi) {
            const Batch& b = uiBatches[bi];
            for (size_t q = size_t(b.first) / 6; q < size_t(b.first + b.count) / 6; ++q) {
                const Box2 box = uiQuadBox(q * 6);
                quadBoxes[q] = box;
                size_t g = groups.size();
                while (g > 0 && !sameKind(uiBatches[groups[g - 1].batch], b))
                    --g;
                bool joins = g > 0;
                // Everything in the groups after it was drawn before this quad and would now come after it.
                for (size_t later = g; joins && later < groups.size(); ++later) {
                    if (!overlap(groups[later].box, box)) continue;
                    for (size_t r = 0; r < q && joins; ++r)
                        joins = !(quadGroups[r] == later && overlap(quadBoxes[r], box));
                }
                if (joins) {
                    Group& to = groups[g - 1];
                    to.box = Box2{glm::min(to.box.lo, box.lo), glm::max(to.box.hi, box.hi)};
                    quadGroups[q] = uint32_t(g - 1);
                } else {
                    groups.push_back({bi, box});
                    quadGroups[q] = uint32_t(groups.size() - 1);
                }
            }
        }
        if (groups.size() == uiBatches.size()) return;
        // The quads again, group by group, each group's in their order.
        mergedQuads.clear();
        std::vector<Batch>& merged = mergedBatches;
        merged.clear();
        for (size_t g = 0; g < groups.size(); ++g) {
            Batch b = uiBatches[groups[g].batch];
            b.first = GLint(mergedQuads.size());
            for (size_t q = 0; q < quads; ++q)
                if (quadGroups[q] == g)
                    mergedQuads.insert(mergedQuads.end(), uiQuads.begin() + std::ptrdiff_t(q * 6),
                                       uiQuads.begin() + std::ptrdiff_t(q * 6 + 6));
            b.count = GLsizei(mergedQuads.size()) - b.first;
            merged.push_back(b);
        }
        uiQuads.swap(mergedQuads);
        uiBatches.swap(merged);
    }

    // A model matrix that only scales (by positive factors) and moves.
    static bool upright(const Mat4& m) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                if (r != c && std::abs(m[c][r]) > 1e-6f * std::abs(m[c][c])) return false;
        return m[0][0] > 0 && m[1][1] > 0 && m[2][2] > 0;
    }

    // Planes buried in a wide solid box (the ground under a level's slab) are hidden there from any
    // eye outside the box, yet each of those pixels would cost its depth test: such a plane is cut
    // into the pieces around the box. Pieces overlap a little, and reach a little into the box, so
    // no seam can show.
    void cutBuriedPlanes(Vec3 eye) {
        constexpr float kInside = 0.02f, kOverlap = 0.01f;
        auto& planes = matte[size_t(MeshDetail::Fine)][size_t(MeshShape::Plane)];
        boxScratch.clear();
        for (const Instance& c : matte[size_t(MeshDetail::Fine)][size_t(MeshShape::Cube)]) {
            if (!upright(c.model)) continue;
            Vec3 half(c.model[0][0] * 0.5f, c.model[1][1] * 0.5f, c.model[2][2] * 0.5f), at(c.model[3]);
            if (std::max(half.x, half.z) < 2.0f) continue;
            if (glm::all(glm::lessThan(glm::abs(eye - at), half + Vec3(kInside)))) continue;
            boxScratch.push_back({at - half, at + half});
        }
        if (boxScratch.empty()) return;
        std::vector<Box2>&rects = rectScratch[0], &next = rectScratch[1];
        for (size_t i = 0; i < planes.size();) {
            const Instance in = planes[i];
            float y = in.model[3][1];
            Vec2 at(in.model[3][0], in.model[3][2]), half(in.model[0][0] * 5.0f, in.model[2][2] * 5.0f);
            if (!upright(in.model)) {
                ++i;
                continue;
            }
            rects.assign(1, Box2{at - half, at + half});
            bool cut = false;
            for (auto& [lo, hi] : boxScratch) {
                if (!(lo.y < y && y < hi.y - 1e-3f)) continue;
                Box2 hole{Vec2(lo.x, lo.z) + kInside, Vec2(hi.x, hi.z) - kInside};
                next.clear();
                for (const Box2& a : rects)
                    cut = appendOutside(a, hole, kOverlap, next) || cut;
                rects.swap(next);
            }
            if (!cut) {
                ++i;
                continue;
            }
            planes.erase(planes.begin() + std::ptrdiff_t(i));
            for (const Box2& r : rects) {
                Instance piece = in;
                Vec2 size = (r.hi - r.lo) * 0.1f, mid = (r.lo + r.hi) * 0.5f; // the mesh is 10 wide
                piece.model[0] = Vec4(size.x, 0, 0, 0);
                piece.model[2] = Vec4(0, 0, size.y, 0);
                piece.model[3] = Vec4(mid.x, y, mid.y, 1);
                piece.normal[0] = Vec4(1.0f / size.x, 0, 0, in.normal[0].w);
                piece.normal[2] = Vec4(0, 0, 1.0f / size.y, in.normal[2].w);
                planes.insert(planes.begin() + std::ptrdiff_t(i), piece);
                ++i;
            }
        }
    }

    // Draws the instances of the shapes in `shapes` (a mask of 1 << shape), every level of
    // detail, in one draw: each instance's mesh placed in the world here. `depth`: positions alone.
    // Boxes and planes leave out the faces turned away from `viewer`, a point (w 1) or a direction
    // towards it (w 0), which the pass's culling would drop anyway: the driver then never shades
    // their vertices or sets up their triangles.
    // `span` picks flat shapes by their width against fogSpan (see drawOpaque).
    void drawMeshes(GLuint program, const InstanceLists& lists, unsigned shapes, Vec4 viewer,
                    bool depth = false, Span span = Span::Any) {
        auto wanted = [&](MeshShape s, const Instance& in) {
            if (span == Span::Any) return true;
            float size = s == MeshShape::Plane ? 10.0f : 1.0f; // the mesh's own width
            float w2 = std::max({glm::dot(Vec3(in.model[0]), Vec3(in.model[0])),
                                 glm::dot(Vec3(in.model[1]), Vec3(in.model[1])),
                                 glm::dot(Vec3(in.model[2]), Vec3(in.model[2]))});
            bool small = fogSpan < 0 || w2 * size * size <= fogSpan * fogSpan;
            return small == (span == Span::Small);
        };
        Shared& sh = shared();
        size_t vertexCount = 0, indexCount = 0;
        std::array<uint32_t, kMeshDetailCount * kShapeCount> counts{};
        bool faceted = false;
        for (int d = 0; d < kMeshDetailCount; ++d)
            for (int s = 0; s < kShapeCount; ++s)
                if (shapes & (1u << s)) {
                    const MeshData& m = sh.meshes[size_t(d)][size_t(s)];
                    const auto& list = lists[size_t(d)][size_t(s)];
                    size_t n = span == Span::Any
                                   ? list.size()
                                   : size_t(std::count_if(list.begin(), list.end(), [&](const Instance& in) {
                                         return wanted(MeshShape(s), in);
                                     }));
                    counts[size_t(d * kShapeCount + s)] = uint32_t(n);
                    vertexCount += n * m.vertices.size();
                    indexCount += n * m.indices.size();
                    faceted = faceted || (n > 0 && culledByFace(MeshShape(s)));
                }
        if (indexCount == 0) return;
        MeshBatch& b = sh.meshBatch(depth, meshDraws[depth ? 1 : 0]++);
        // Indices change with the faces left out; otherwise only with the instances per shape.
        const bool sameIndices =
            !faceted && b.counts == counts && b.indexBytes >= indexCount * sizeof(uint32_t);
        if (depth)
            depthVertices.resize(vertexCount);
        else
            litVertices.resize(vertexCount);
        if (!sameIndices) meshIndices.resize(indexCount);
        Vec3* dv = depthVertices.data();
        LitVertex* lv = litVertices.data();
        uint32_t* ix = meshIndices.data();
        uint32_t base = 0;
        const Vec3 towards(viewer);
        for (int d = 0; d < kMeshDetailCount; ++d)
            for (int s = 0; s < kShapeCount; ++s) {
                if (!(shapes & (1u << s))) continue;
                const MeshData& m = sh.meshes[size_t(d)][size_t(s)];
                const bool byFace = culledByFace(MeshShape(s));
                for (const Instance& in : lists[size_t(d)][size_t(s)]) {
                    if (!wanted(MeshShape(s), in)) continue;
                    const Vec3 c0(in.model[0]), c1(in.model[1]), c2(in.model[2]), c3(in.model[3]);
                    const Vec3 n0(in.normal[0]), n1(in.normal[1]), n2(in.normal[2]);
                    const Vec3 params(in.normal[0].w, in.normal[1].w, glm::dot(viewDepth, Vec4(c3, 1)));
                    // Faces of four vertices and six indices, in order; round shapes as one.
                    const size_t faceVertices = byFace ? 4 : m.vertices.size();
                    for (size_t f = 0; f < m.vertices.size(); f += faceVertices) {
                        if (byFace) {
                            const MeshVertex& v = m.vertices[f];
                            Vec3 p = c3 + c0 * v.position.x + c1 * v.position.y + c2 * v.position.z;
                            Vec3 n = n0 * v.normal.x + n1 * v.normal.y + n2 * v.normal.z;
                            if (glm::dot(n, towards - p * viewer.w) <= 0) continue;
                        }
                        for (size_t k = f; k < f + faceVertices; ++k) {
                            const Vec3 p = m.vertices[k].position;
                            const Vec3 world = c3 + c0 * p.x + c1 * p.y + c2 * p.z;
                            if (depth) {
                                *dv++ = world;
                            } else {
                                const Vec3 n = m.vertices[k].normal;
                                *lv++ = {world, n0 * n.x + n1 * n.y + n2 * n.z, in.color, params};
                            }
                        }
                        if (!sameIndices) {
                            const size_t i0 = byFace ? f / 4 * 6 : 0, i1 = byFace ? i0 + 6 : m.indices.size();
                            for (size_t i = i0; i < i1; ++i)
                                *ix++ = base + uint32_t(m.indices[i] - f);
                        }
                        base += uint32_t(faceVertices);
                    }
                }
            }
        vertexCount = base;
        if (!sameIndices) indexCount = size_t(ix - meshIndices.data());
        if (vertexCount == 0 || indexCount == 0) return;
        glUseProgram(program);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        const size_t vertexBytes = vertexCount * (depth ? sizeof(Vec3) : sizeof(LitVertex));
        const void* vertices = depth ? static_cast<const void*>(depthVertices.data()) : litVertices.data();
        if (b.vertexBytes < vertexBytes) {
            b.vertexBytes = vertexBytes + vertexBytes / 2;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertexBytes), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices);
        if (!sameIndices) {
            const size_t indexBytes = indexCount * sizeof(uint32_t);
            if (b.indexBytes < indexBytes) {
                b.indexBytes = indexBytes + indexBytes / 2;
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indexBytes), nullptr, GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), meshIndices.data());
            b.counts = faceted ? decltype(counts){} : counts;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT, nullptr);
        if (stats) stats->drawCalls++;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

TextAtlas& Renderer::atlas() {
    Shared& s = shared();
    if (!s.atlas) s.atlas = std::make_unique<TextAtlas>(textFontFile(), 64);
    return *s.atlas;
}

Pictures& Renderer::pictures() {
    Shared& s = shared();
    if (!s.pictures) s.pictures = std::make_unique<Pictures>();
    return *s.pictures;
}

void releaseSharedResources() {
    shared().release();
}

void forgetTargetColor(GLuint colorRenderbuffer) {
    // GL reuses the names of deleted renderbuffers: a framebuffer built on one must go with it.
    Shared& sh = shared();
    if (colorRenderbuffer && sh.sceneTargetColor == colorRenderbuffer) sh.releaseSceneTargets();
    sh.bandValid = false;
}

void Renderer::onRender(World& world) {
    if (!drawEveryFrame) return;
    const Screen& screen = world.system<Screen>();
    draw(world, screen.width, screen.height);
}

void Renderer::screenQuad(Vec2 min, Vec2 max, Color color, const Texture* texture) {
    Vec3 p[4] = {Vec3(min, 0), Vec3(max.x, min.y, 0), Vec3(max, 0), Vec3(min.x, max.y, 0)};
    if (texture && *texture)
        Impl::quad(impl_->uiQuads, impl_->uiBatches, texture->id, Fill::Picture, p, Vec2(0, 1), Vec2(1, 0),
                   rgba(color));
    else
        Impl::quad(impl_->uiQuads, impl_->uiBatches, 0, Fill::Plain, p, Vec2(0), Vec2(0), rgba(color));
    stats_.uiQuads++;
}

void Renderer::screenText(std::string_view utf8, Vec2 anchor, float px, Color color, HAlign h, VAlign v,
                          float wrapWidth, bool rich) {
    float scale = px / atlas().basePixels();
    Mat4 m = glm::translate(Mat4(1), Vec3(anchor, 0));
    impl_->text(impl_->uiQuads, impl_->uiBatches, utf8, m, scale, rgba(color), h, v, wrapWidth, rich);
}

// What one draw works from and what its passes hand on to the next.
struct Renderer::Frame {
    Frame(Scene& s, int wide, int high) : scene(s), width(wide), height(high) {}
    Scene& scene;
    int width, height;
    Camera* cam = nullptr;
    DirectionalLight* light = nullptr;
    // Fog and sky need only the fragment depth; the sampled texture needs its framebuffers.
    bool withDepth = false, depthTex = false;
    // Whether the frame draws into our own framebuffers (the depth texture's, or a depth buffer
    // for a target that has none) and is copied to the target at the end.
    bool own = false;
    // Whether the world is already on the target (copied by a draw, the interface drawn there).
    bool copied = false;
    // Whether the contact shadows read the other pair's depth, which the last frame wrote.
    bool fromLastFrame = false;
    int pair = 0;
    GLuint sceneFbo = 0;
    long long frame = 0;
    // Bounds of the shadow casters.
    Vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()};
    Mat4 lightVP{1}, shadowMatrix{1};
    bool shadowOn = false;
    Color clear;
    Vec3 eye{0};
    float farClip = 100;
    // Rows of the screen (from the bottom, end excluded) that the interface leaves to the world.
    int viewLo = 0, viewHi = 0;
};

void Renderer::draw(World& world, int width, int height) {
    Shared& sh = shared();
    sh.init();
    if (!sh.ready || width <= 0 || height <= 0) return;
    Impl& I = *impl_;
    stats_ = FrameStats{};
    I.stats = &stats_;
    I.meshDraws = {};
    Frame f(world.scene(), width, height);
    f.cam = f.scene.findObjectOfType<Camera>();
    f.light = f.scene.findObjectOfType<DirectionalLight>();
    f.withDepth = f.cam && f.cam->rendersDepth();
    f.own = (f.withDepth || !targetHasDepth) && sh.sceneTargets(width, height, targetColor_, copyByDraw);
    f.depthTex = f.withDepth && f.own;
    // On the frame right after one this renderer drew with the same camera and targets, the other
    // pair's depth is the last frame's: complete, so the contact shadows read it without waiting
    // for this frame's opaque pass. Any other frame (the first, a screenshot) reads its own.
    f.frame = world.time().frameCount;
    f.fromLastFrame =
        f.depthTex && f.frame == lastFrame_ + 1 && f.cam == lastCamera_ && sh.targetsSerial == lastTargets_;
    f.pair = f.fromLastFrame ? 1 - sh.depthWritten : sh.depthWritten;
    f.sceneFbo = f.own ? sh.sceneFbo[f.pair] : 0;

    gatherMeshes(f);
    drawShadowMap(f);
    beginMainPass(f);
    // The frame's quads are gathered while the shadow map rasterizes (binding the main pass sent it
    // off, and the opaque pass waits for it at its first draw). The interface's opaque bands tell
    // the world's passes which rows of the screen they need not draw at all.
    if (f.cam) gatherWorldQuads(f);
    gatherInterface(f);
    if (f.cam && f.viewHi > f.viewLo) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, f.viewLo, width, f.viewHi - f.viewLo);
        drawOpaque(f);
        drawSky(f);
        // The opaque pass rasterizes while the rest of the frame is sent.
        glFlush();
        if (f.depthTex)
            I.drawContactShadows(sh.sceneDepth[f.fromLastFrame ? 1 - f.pair : f.pair], f.fromLastFrame,
                                 f.sceneFbo);
        drawBlended(f);
        glDisable(GL_SCISSOR_TEST);
    }
    copyByDrawing(f);
    drawInterface(f);
    endFrame(f);
}

// Sorts the scene's meshes into the frame's instance lists, with their contact shadows and the
// bounds of the shadow casters.
void Renderer::gatherMeshes(Frame& f) {
    Impl& I = *impl_;
    for (InstanceLists* lists : {&I.opaque, &I.matte, &I.casters, &I.blended})
        for (auto& level : *lists)
            for (auto& l : level)
                l.clear();
    I.contactQuads.clear();
    bool contacts = f.depthTex;
    // Pixels per unit of world at unit depth along the view, for the round shapes' detail.
    float focal = 0;
    Vec3 eye(0), forward(0, 0, 1);
    if (f.cam) {
        focal = 0.5f * float(f.height) /
                std::tan(glm::radians(std::clamp(f.cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        eye = f.cam->transform().position();
        forward = f.cam->transform().rotation() * kForward;
    }
    for (MeshRenderer* mr : f.scene.findObjectsOfType<MeshRenderer>()) {
        const Transform& t = mr->transform();
        Color c = mr->color;
        if (auto* mc = mr->gameObject().getComponent<MaterialColor>(); mc && mc->enabled()) {
            c = Color(c.r * mc->color.r, c.g * mc->color.g, c.b * mc->color.b, c.a * mc->color.a);
        }
        if (c.a <= 0.001f) continue;
        const Mat4 model = t.drawnToWorld();
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
        Instance in{model,
                    {Vec4(nm[0], mr->receiveShadows ? 1 : 0), Vec4(nm[1], mr->glossiness), Vec4(nm[2], 0)},
                    rgba(c)};
        size_t s = size_t(mr->mesh);
        // Flat shapes all go to the per-vertex lit program, highlight or not ("matte" lists).
        bool flat =
            mr->mesh == MeshShape::Cube || mr->mesh == MeshShape::Plane || mr->mesh == MeshShape::Quad;
        MeshDetail detail = MeshDetail::Fine;
        if (!flat && focal > 0) {
            // The widest radius of the shape against its distance along the view.
            Vec3 p(model[3]);
            float radius = 0.5f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
            float depth = glm::dot(p - eye, forward);
            if (depth > radius) detail = detailFor(radius * focal / depth);
        }
        (c.a < 0.999f                  ? I.blended
         : mr->glossiness > 0 && !flat ? I.opaque
                                       : I.matte)[size_t(detail)][s]
            .push_back(in);
        if (mr->castShadows && mr->mesh != MeshShape::Plane) {
            I.casters[size_t(MeshDetail::Coarse)][s].push_back(in);
            Vec3 p(model[3]);
            Vec3 r = t.lossyScale() * 1.2f;
            if (contacts && c.a >= 0.999f && mr->mesh != MeshShape::Quad) {
                // Capsules and cylinders stand two units tall; cubes and spheres one.
                bool tall = mr->mesh == MeshShape::Capsule || mr->mesh == MeshShape::Cylinder;
                I.contact(p, glm::abs(t.lossyScale()) * Vec3(1, tall ? 2.0f : 1.0f, 1));
            }
            f.lo = glm::min(f.lo, p - glm::abs(r));
            f.hi = glm::max(f.hi, p + glm::abs(r));
        }
        stats_.meshInstances++;
    }
    if (!I.contactQuads.empty()) I.dropBuriedContacts(eye);
    stats_.contactShadows = int(I.contactQuads.size() / 6);
}

// The shadow map, fitted around the casters.
void Renderer::drawShadowMap(Frame& f) {
    Shared& sh = shared();
    Impl& I = *impl_;
    const Vec3 lo = f.lo, hi = f.hi;
    if (!f.cam || !f.light || !f.light->shadows || lo.x > hi.x) return;
    Vec3 dir = f.light->direction();
    Vec3 centre = (lo + hi) * 0.5f;
    float radius = glm::length(hi - lo) * 0.5f + 1.0f;
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
    Vec3 vlo(std::numeric_limits<float>::max()), vhi(-std::numeric_limits<float>::max());
    for (int k = 0; k < 8; ++k) {
        Vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        Vec3 v = Vec3(view * Vec4(corner, 1));
        vlo = glm::min(vlo, v);
        vhi = glm::max(vhi, v);
    }
    Mat4 proj = glm::ortho(vlo.x, vhi.x, vlo.y, vhi.y, -vhi.z - 2.0f, -vlo.z + 50.0f);
    f.lightVP = proj * view;
    // The casters draw inside a one-texel rim that stays clear, so a lookup outside the map (clamped
    // to its edge) reads as lit; texture coordinates and depth come from one matrix.
    const float inner = float(kShadowSize - 2) / float(kShadowSize), rim = 1.0f / float(kShadowSize);
    Mat4 toTexture = glm::translate(Mat4(1), Vec3(0.5f * inner + rim, 0.5f * inner + rim, 0.5f)) *
                     glm::scale(Mat4(1), Vec3(0.5f * inner, 0.5f * inner, 0.5f));
    f.shadowMatrix = toTexture * f.lightVP;
    glBindFramebuffer(GL_FRAMEBUFFER, sh.shadowFbo);
    glViewport(1, 1, kShadowSize - 2, kShadowSize - 2);
    // Closed shapes only need their faces turned away from the light: half the triangles, and
    // no acne on the lit side. The light's view does not mirror Z, so outward faces wind CCW.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(sh.depthProgram);
    glUniformMatrix4fv(uni(sh.depthProgram, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(f.lightVP));
    constexpr unsigned quads = 1u << int(MeshShape::Quad);
    // Front faces are culled: the faces kept are those the light's direction leaves through.
    I.drawMeshes(sh.depthProgram, I.casters, ~quads, Vec4(dir, 0), true);
    glDisable(GL_CULL_FACE); // a quad casts from both sides
    I.drawMeshes(sh.depthProgram, I.casters, quads, Vec4(dir, 0), true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    f.shadowOn = true;
}

// Canvases, the joystick and the overlays, and the rows of the screen they leave to the world.
void Renderer::gatherInterface(Frame& f) {
    gatherCanvasQuads(f);
    for (auto& o : overlays)
        o(*this, f.width, f.height);
    impl_->openRows(f.width, f.height, f.viewLo, f.viewHi);
    impl_->cutHiddenOpaque();
}

// Sprites, world text and particles, seen by the camera.
void Renderer::gatherWorldQuads(Frame& f) {
    Impl& I = *impl_;
    Scene& scene = f.scene;
    Quat cr = f.cam->transform().rotation();
    I.camRight = cr * kRight;
    I.camUp = cr * kUp;
    for (SpriteRenderer* sr : scene.findObjectsOfType<SpriteRenderer>()) {
        if (sr->color.a <= 0.001f) continue;
        const Texture* tex = sr->sprite.empty() ? nullptr : &pictures().get(sr->sprite.path);
        const Mat4 m = sr->transform().drawnToWorld();
        Vec2 h = sr->size * 0.5f;
        Vec3 p4[4] = {Vec3(m * Vec4(-h.x, -h.y, 0, 1)), Vec3(m * Vec4(h.x, -h.y, 0, 1)),
                      Vec3(m * Vec4(h.x, h.y, 0, 1)), Vec3(m * Vec4(-h.x, h.y, 0, 1))};
        if (tex && *tex)
            Impl::quad(I.worldQuads, I.worldBatches, tex->id, Fill::Picture, p4, Vec2(0, 1), Vec2(1, 0),
                       rgba(sr->color));
        else
            Impl::quad(I.worldQuads, I.worldBatches, 0, Fill::Plain, p4, Vec2(0), Vec2(0), rgba(sr->color));
    }
    const Vec3 eye = f.cam->transform().position();
    for (TextMesh* tm : scene.findObjectsOfType<TextMesh>()) {
        if (tm->text.empty() || tm->color.a <= 0.001f) continue;
        if (onHiddenFace(tm->transform(), eye)) continue;
        float scale = tm->fontSize / atlas().lineHeight();
        I.text(I.worldQuads, I.worldBatches, tm->text, tm->transform().drawnToWorld(), scale, rgba(tm->color),
               hAlign(tm->anchor), vAlign(tm->anchor), 0, tm->richText);
    }
    for (ParticleSystem* ps : scene.findObjectsOfType<ParticleSystem>()) {
        const Mat4 m = ps->transform().drawnToWorld();
        int k = 0;
        for (auto& pt : ps->particles()) {
            Vec3 c = ps->worldSpace ? pt.position : Vec3(m * Vec4(pt.position, 1));
            // Confetti-like spin: each particle turns at its own rate.
            float ang = float(k++) * 1.7f + pt.age * 6.0f;
            Vec3 r = (I.camRight * std::cos(ang) + I.camUp * std::sin(ang)) * ps->size * 0.5f;
            Vec3 u = (-I.camRight * std::sin(ang) + I.camUp * std::cos(ang)) * ps->size * 0.5f;
            Vec3 p4[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
            Impl::quad(I.worldQuads, I.worldBatches, 0, Fill::Plain, p4, Vec2(0), Vec2(0), rgba(pt.color));
        }
    }
}

namespace {

// The anchor of a text box in a rectangle: its left, centre or right and top, middle or bottom.
Vec2 textAnchor(const Rect& r, HAlign h, VAlign v) {
    float x = h == HAlign::Left ? r.min.x : h == HAlign::Center ? r.center().x : r.max().x;
    float y = v == VAlign::Top ? r.max().y : v == VAlign::Middle ? r.center().y : r.min.y;
    return Vec2(x, y);
}

// An image's rectangle: the whole of it, or its picture's shape fitted inside it.
std::pair<Vec2, Vec2> imageCorners(const Image& im, const Texture* tex, const Rect& r) {
    if (!(tex && im.preserveAspect && tex->height > 0 && r.size.y > 0)) return {r.min, r.max()};
    float ta = float(tex->width) / float(tex->height), ra = r.size.x / r.size.y;
    Vec2 s = ta > ra ? Vec2(r.size.x, r.size.x / ta) : Vec2(r.size.y * ta, r.size.y);
    return {r.center() - s * 0.5f, r.center() + s * 0.5f};
}

template <class T> const T* enabledComponent(const GameObject& g) {
    const T* c = g.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// The quads of the interface: each canvas's controls and text, and the joystick.
class InterfaceQuads {
  public:
    InterfaceQuads(Renderer& r, Renderer::Impl& impl, int& quadCount)
        : r_(r), I_(impl), sh_(shared()), quadCount_(quadCount) {}

    // A canvas's objects in hierarchy order; nested canvases draw themselves.
    void canvas(Canvas& cv) {
        float sf = cv.scaleFactor();
        cv.gameObject().visit(false, [&](const GameObject& g) {
            if (&g != &cv.gameObject() && g.getComponent<Canvas>()) return false;
            if (auto* rt = g.getComponent<RectTransform>()) object(g, *rt, sf);
            return true;
        });
    }

    // The floating joystick while a finger holds it: its base where the finger went down, its
    // knob under the finger; see-through so the runner shows under it.
    void joystick(const Joystick& js) {
        float r = js.radiusPixels(), k = r * 0.45f;
        Vec2 b = js.basePosition(), h = js.handlePosition();
        shape(b - Vec2(r * 1.05f), b + Vec2(r * 1.05f), Color(0, 0, 0, 0.2f), sh_.ringTex);
        shape(b - Vec2(r), b + Vec2(r), Color(1, 1, 1, 0.55f), sh_.ringTex);
        shape(h - Vec2(k * 1.08f), h + Vec2(k * 1.08f), Color(0, 0, 0, 0.2f), sh_.discTex);
        shape(h - Vec2(k), h + Vec2(k), Color(1, 1, 1, 0.7f), sh_.discTex);
    }

  private:
    // One object of a canvas: a slider or an image, then its text on top.
    void object(const GameObject& g, const RectTransform& rt, float sf) {
        Rect r = rt.screenRect();
        const auto* im = enabledComponent<Image>(g);
        if (const auto* slider = enabledComponent<Slider>(g))
            sliderQuads(*slider, im);
        else if (im)
            imageQuad(*im, enabledComponent<Button>(g), r);
        if (const auto* tx = enabledComponent<Text>(g); tx && !tx->text.empty() && tx->color.a > 0.001f)
            text(*tx, r, sf, rt.inheritedScale().y);
    }

    // Track in the image's colour, filled up to the knob, and the knob on top.
    void sliderQuads(const Slider& slider, const Image* im) {
        Color tc = im ? im->color : Color(0.35f, 0.38f, 0.44f, 1);
        Rect tr = slider.trackRect();
        Vec2 kc = slider.knobCenter();
        float kr = slider.knobRadius();
        r_.screenQuad(tr.min, tr.max(), tc);
        if (kc.x > tr.min.x) r_.screenQuad(tr.min, Vec2(kc.x, tr.max().y), slider.fillColor);
        shape(kc - Vec2(kr), kc + Vec2(kr), slider.knobColor, sh_.discTex);
    }

    // The image in its colour, tinted by its button's state.
    void imageQuad(const Image& im, const Button* button, const Rect& r) {
        Color c = im.color;
        if (button) {
            Color t = button->tint();
            c = Color(c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a);
        }
        if (!(c.a > 0.001f)) return;
        const Texture* tex = im.picture.empty() ? nullptr : &Renderer::pictures().get(im.picture.path);
        if (tex && !*tex) tex = nullptr;
        auto [mn, mx] = imageCorners(im, tex, r);
        r_.screenQuad(mn, mx, c, tex);
    }

    // Text shrinks with its rectangle's scale, so a pressed button's label never wraps.
    void text(const Text& tx, const Rect& r, float sf, float rectScale) {
        HAlign h = hAlign(tx.alignment);
        VAlign v = vAlign(tx.alignment);
        float scale = tx.fontSize * sf * rectScale / Renderer::atlas().basePixels();
        Mat4 m = glm::translate(Mat4(1), Vec3(textAnchor(r, h, v), 0));
        I_.text(I_.uiQuads, I_.uiBatches, tx.text, m, scale, rgba(tx.color), h, v, r.size.x, tx.richText);
    }

    // A disc or ring of the screen, its coverage tinted.
    void shape(Vec2 min, Vec2 max, Color color, const Texture& tex) {
        Vec3 p[4] = {Vec3(min, 0), Vec3(max.x, min.y, 0), Vec3(max, 0), Vec3(min.x, max.y, 0)};
        Renderer::Impl::quad(I_.uiQuads, I_.uiBatches, tex.id, Fill::Coverage, p, Vec2(0, 1), Vec2(1, 0),
                             rgba(color));
        quadCount_++;
    }

    Renderer& r_;
    Renderer::Impl& I_;
    Shared& sh_;
    int& quadCount_;
};

} // namespace

// Canvases, lowest sort order first, then the floating joystick.
void Renderer::gatherCanvasQuads(Frame& f) {
    InterfaceQuads ui(*this, *impl_, stats_.uiQuads);
    auto canvases = f.scene.findObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* cv : canvases)
        ui.canvas(*cv);
    for (Joystick* js : f.scene.findObjectsOfType<Joystick>())
        if (js->held()) ui.joystick(*js);
}

// Binds and clears the frame's target. With depth on, the camera gets fog and a sky from each
// fragment's own depth, and the opaque depth lands in a texture that the contact shadows sample;
// one colour blit ends the frame.
void Renderer::beginMainPass(Frame& f) {
    Impl& I = *impl_;
    Camera* cam = f.cam;
    glBindFramebuffer(GL_FRAMEBUFFER, f.own ? f.sceneFbo : target_);
    glViewport(0, 0, f.width, f.height);
    f.clear = cam ? cam->clearColor : Color(0.12f, 0.13f, 0.16f, 1);
    if (f.withDepth) {
        I.clip = Vec2(std::max(cam->nearClip, 0.001f), std::max(cam->farClip, cam->nearClip + 0.01f));
        I.fog = Vec4(cam->fogStart, std::max(cam->fogEnd, cam->fogStart + 0.01f), 1, 0);
        I.fogColor = rgb(f.clear);
    }
    glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Lit opaque meshes, nearest first.
void Renderer::drawOpaque(Frame& f) {
    Shared& sh = shared();
    Impl& I = *impl_;
    Camera* cam = f.cam;
    DirectionalLight* light = f.light;
    Mat4 view = cam->viewMatrix();
    float n = std::max(cam->nearClip, 0.001f);
    f.farClip = std::max(cam->farClip, n + 0.01f);
    Mat4 proj =
        glm::perspective(glm::radians(cam->fieldOfView), float(f.width) / float(f.height), n, f.farClip);
    I.viewProj = proj * view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Our view mirrors Z, so outward faces wind clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    Vec3 ld = light ? light->direction() : normalized(Vec3(0.3f, -1, 0.5f));
    Color lc = light ? light->color : Color(1, 1, 1);
    float li = light ? light->intensity : 1.0f;
    Color amb = light ? light->ambient : Color(0.5f, 0.5f, 0.55f);
    Vec3 lcol = rgb(lc) * li, ambv = rgb(amb);
    f.eye = cam->transform().position();
    I.viewDepth = -glm::row(view, 2);
    for (GLuint prog : {sh.meshProgram, sh.matteProgram, sh.flatProgram, sh.shapeFogProgram}) {
        glUseProgram(prog);
        glUniformMatrix4fv(uni(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(I.viewProj));
        glUniformMatrix4fv(uni(prog, "uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
        glUniform3fv(uni(prog, "uLightDir"), 1, glm::value_ptr(ld));
        glUniform3fv(uni(prog, "uLightColor"), 1, glm::value_ptr(lcol));
        glUniform3fv(uni(prog, "uAmbient"), 1, glm::value_ptr(ambv));
        glUniform3fv(uni(prog, "uEye"), 1, glm::value_ptr(f.eye));
        glUniform1f(uni(prog, "uShadowStrength"), light ? light->shadowStrength : 0.0f);
        glUniform1f(uni(prog, "uShadowOn"), f.shadowOn ? 1.0f : 0.0f);
        glUniform1i(uni(prog, "uShadow"), 1);
        I.setFog(prog, f.withDepth);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sh.shadowTex);
    glActiveTexture(GL_TEXTURE0);
    // Nearest first, so the depth test rejects what lies behind before it is shaded; large ones
    // (the ground's slab, mostly) after all the others, which stand on them and hide parts of them.
    const Vec3 eye = f.eye;
    // Each instance's key is worked out once: the sort then moves small keys, and the instances
    // move once, into the order it found.
    for (auto* lists : {&I.opaque, &I.matte})
        for (auto& level : *lists)
            for (auto& list : level) {
                if (list.size() < 2) continue;
                auto& keys = I.sortKeys;
                keys.clear();
                for (const Instance& in : list) {
                    Vec3 d = Vec3(in.model[3]) - eye;
                    keys.push_back({glm::dot(Vec3(in.model[0]), Vec3(in.model[0])) > 16.0f ||
                                        glm::dot(Vec3(in.model[2]), Vec3(in.model[2])) > 16.0f,
                                    glm::dot(d, d), uint32_t(keys.size())});
                }
                std::sort(keys.begin(), keys.end(), [](const Impl::SortKey& a, const Impl::SortKey& b) {
                    if (a.big != b.big) return b.big;
                    return a.distance2 < b.distance2;
                });
                I.sorted.clear();
                for (const Impl::SortKey& k : keys)
                    I.sorted.push_back(list[k.index]);
                list.swap(I.sorted);
            }
    // Round shapes (the runners, near the camera) first; cubes, planes and quads have flat faces
    // and take the program that lights them per vertex, highlight or none.
    constexpr unsigned flat =
        1u << int(MeshShape::Cube) | 1u << int(MeshShape::Plane) | 1u << int(MeshShape::Quad);
    constexpr unsigned all = (1u << kShapeCount) - 1;
    const Vec4 viewer(f.eye, 1);
    I.drawMeshes(sh.meshProgram, I.opaque, all, viewer);
    I.drawMeshes(sh.matteProgram, I.matte, all & ~flat, viewer);
    // Flat shapes no wider than a fiftieth of the fog's depth take the fog of their centre; the
    // wider ones (the ground, mostly) are fogged at each pixel.
    I.cutBuriedPlanes(f.eye);
    I.fogSpan = f.withDepth ? 0.02f * (I.fog.y - I.fog.x) : -1.0f;
    I.drawMeshes(sh.shapeFogProgram, I.matte, flat, viewer, false, Span::Small);
    I.drawMeshes(sh.flatProgram, I.matte, flat, viewer, false, Span::Wide);
    glUseProgram(sh.meshProgram);
}

// The sky shows only above the horizon; below it, what nothing covers keeps the fog colour of the
// clear. A full-screen pass would cost a depth test at every pixel.
void Renderer::drawSky(Frame& f) {
    Shared& sh = shared();
    int skyFrom =
        f.withDepth ? skyBottomRow(impl_->viewProj, f.cam->transform(), f.farClip, f.height) : f.height;
    skyFrom = std::max(skyFrom, f.viewLo);
    if (skyFrom >= f.viewHi) return;
    glScissor(0, skyFrom, f.width, f.viewHi - skyFrom);
    GLuint sp = sh.skyProgram;
    glUseProgram(sp);
    Vec3 low = rgb(f.clear), high = glm::mix(rgb(f.clear), Vec3(1), 0.35f) * Vec3(0.85f, 0.92f, 1.0f);
    glUniform3fv(uni(sp, "uSkyLow"), 1, glm::value_ptr(low));
    glUniform3fv(uni(sp, "uSkyHigh"), 1, glm::value_ptr(high));
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(sh.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats_.drawCalls++;
    glEnable(GL_CULL_FACE);
    glScissor(0, f.viewLo, f.width, f.viewHi - f.viewLo);
}

// See-through meshes, ground markers, world text, sprites and particles: blended, tested against
// depth but not writing it.
void Renderer::drawBlended(Frame& f) {
    Shared& sh = shared();
    Impl& I = *impl_;
    GLuint p = sh.meshProgram;
    glUseProgram(p);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    I.drawMeshes(p, I.blended, (1u << kShapeCount) - 1, Vec4(f.eye, 1));
    glDisable(GL_CULL_FACE); // labels and sprites show from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    // Markers over what lies under them, then dimmed through what stands in front of them.
    if (auto marks = f.scene.findObjectsOfType<GroundMarker>(); !marks.empty()) {
        I.markers(marks, false, sh.ringTex.id);
        I.flushQuads(true, I.markerQuads, I.markerBatches, I.viewProj);
        glDepthFunc(GL_GREATER);
        I.markers(marks, true, sh.ringTex.id);
        I.flushQuads(true, I.markerQuads, I.markerBatches, I.viewProj);
        glDepthFunc(GL_LEQUAL);
    }
    I.flushQuads(true, I.worldQuads, I.worldBatches, I.viewProj);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

// Canvases and overlays on top of everything. The band at the top of the screen that the
// interface keeps to itself (see openRows) shows nothing of the world: while every quad over it is
// the same as when it was last drawn, its pixels are copied from then (a plain copy, no shading)
// and only the rest of the interface is drawn.
void Renderer::drawInterface(Frame& f) {
    Shared& sh = shared();
    Impl& I = *impl_;
    const GLuint frameFbo = f.own && !f.copied ? f.sceneFbo : target_;
    const int bandH = f.height - f.viewHi;
    uint64_t key = 0;
    bool banded = bandH > 0 && f.viewHi > 0 && !isGles();
    if (banded) {
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
        uint64_t seed = uint64_t(f.width) << 48 ^ uint64_t(f.height) << 32 ^ uint64_t(f.viewHi) << 16 ^
                        uint64_t(atlas().revision()) ^ uint64_t(f.own ? targetColor_ : target_) << 24 ^
                        sh.targetsSerial << 56;
        uint32_t clear[3];
        std::memcpy(clear, &f.clear, sizeof(clear));
        seed ^= uint64_t(clear[0]) * 31 + uint64_t(clear[1]) * 131 + uint64_t(clear[2]) * 1031;
        banded = samples == 0;
        key = I.bandKey(float(f.viewHi), seed);
    }
    const bool reuse =
        banded && sh.bandValid && sh.bandKey == key && sh.bandW == f.width && sh.bandH == bandH;
    if (reuse) I.dropQuadsAbove(float(f.viewHi));
    Mat4 ortho = glm::ortho(0.0f, float(f.width), 0.0f, float(f.height), -1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    I.mergeInterfaceBatches();
    I.flushQuads(false, I.uiQuads, I.uiBatches, ortho);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    stats_.bandReused = reuse;
    if (reuse) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sh.bandFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFbo);
        glBlitFramebuffer(0, 0, f.width, bandH, 0, f.viewHi, f.width, f.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        return;
    }
    sh.bandValid = false;
    if (!banded) return;
    if (sh.bandW != f.width || sh.bandH != bandH) {
        sh.releaseBand();
        glGenRenderbuffers(1, &sh.bandColor);
        glBindRenderbuffer(GL_RENDERBUFFER, sh.bandColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, f.width, bandH);
        glGenFramebuffers(1, &sh.bandFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sh.bandFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sh.bandColor);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        if (!ok) {
            sh.releaseBand();
            return;
        }
        sh.bandW = f.width;
        sh.bandH = bandH;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sh.bandFbo);
    glBlitFramebuffer(0, f.viewHi, f.width, f.height, 0, 0, f.width, bandH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    sh.bandKey = key;
    sh.bandValid = true;
}

// Copies the world drawn aside to the target by a draw, before the interface, which then goes
// straight onto the target: the copy takes only the rows the world shows, and the rest of the
// target gets the clear colour the frame's own framebuffer holds there.
void Renderer::copyByDrawing(Frame& f) {
    Shared& sh = shared();
    GLuint copy = f.own && !targetColor_ && sh.sceneColorTex ? sh.copy() : 0;
    if (!copy) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (f.cam && f.viewHi > f.viewLo) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, f.viewLo, f.width, f.viewHi - f.viewLo);
        glUseProgram(copy);
        glBindTexture(GL_TEXTURE_2D, sh.sceneColorTex);
        // The interface that follows counts on the culling the world's passes left.
        const bool culling = glIsEnabled(GL_CULL_FACE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glBindVertexArray(sh.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats_.drawCalls++;
        glBindVertexArray(0);
        if (culling) glEnable(GL_CULL_FACE);
        // Unbound before the next frame draws into it.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_SCISSOR_TEST);
    }
    f.copied = true;
}

// Copies the frame to the window where it was drawn aside, and notes what the next draw may reuse.
void Renderer::endFrame(Frame& f) {
    Shared& sh = shared();
    if (f.own && !targetColor_ && !f.copied) {
        // The window's framebuffer cannot share our depth texture: one colour copy to it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, f.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    if (f.own) sh.depthWritten = f.pair;
    lastFrame_ = f.depthTex ? f.frame : -2;
    lastCamera_ = f.cam;
    lastTargets_ = sh.targetsSerial;
    impl_->stats = nullptr;
}

} // namespace lx::render
