/*
 * Generates the vertices, normals and 16-bit triangle indices of the built-in shapes. buildMesh
 * picks the ring and segment counts and calls a builder: flat faces come from quad, round ones
 * from lathe, which sweeps a profile about Y, and disc adds the cylinder's caps. Triangles wind
 * counter-clockwise about their outward normal throughout. Indices must fit in 16 bits; the finest
 * capsule has 14 rings of 17 vertices, 238 in all.
 */
#include "platform/render/Meshes.h"

#include <cmath>

namespace lx::render {

namespace {
constexpr float kPi = 3.14159265358979f;

// Corners must run round the edge, counter-clockwise about n. Vertices are not shared with other
// quads, so edges stay sharp; with 4 vertices already present the indices are 4, 5, 6, 4, 6, 7.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    auto base = uint16_t(m.vertices.size());
    for (Vec3 p : {a, b, c, d})
        m.vertices.push_back({p, n});
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        m.indices.push_back(uint16_t(base + i));
}

MeshData cube() {
    MeshData m;
    const float h = 0.5f;
    // Counter-clockwise seen from outside, in GL's mirrored view.
    for (int axis = 0; axis < 3; ++axis)
        for (int s = -1; s <= 1; s += 2) {
            Vec3 n(0);
            n[axis] = float(s);
            Vec3 u(0), v(0);
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            // Keeps u × v equal to n: axis 0 gives y × z = +x, and swapping gives z × y = -x for
            // the opposite face.
            if (s < 0) std::swap(u, v);
            Vec3 c = n * h;
            quad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    return m;
}

// A surface of revolution about Y from a profile of (radius, y) points, smooth normals.
MeshData lathe(const std::vector<Vec2>& profile, int segments) {
    MeshData m;
    int rings = int(profile.size());
    for (int i = 0; i < rings; ++i) {
        // The slope comes from both neighbours, or from one at either end of the profile.
        Vec2 prev = profile[size_t(std::max(i - 1, 0))], next = profile[size_t(std::min(i + 1, rings - 1))];
        Vec2 t = next - prev;
        // Points outward only if the profile runs upwards: a step of (0, 2) gives (1, 0).
        Vec2 n2 = normalized(Vec2(t.y, -t.x));
        // One vertex more than there are segments, so the last repeats the first and closes the
        // ring without wrapping indices.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 p(profile[size_t(i)].x * ca, profile[size_t(i)].y, profile[size_t(i)].x * sa);
            Vec3 n = normalized(Vec3(n2.x * ca, n2.y, n2.x * sa));
            m.vertices.push_back({p, n});
        }
    }
    int row = segments + 1;
    for (int i = 0; i + 1 < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            auto a = uint16_t(i * row + s), b = uint16_t(i * row + s + 1), c = uint16_t((i + 1) * row + s),
                 d = uint16_t((i + 1) * row + s + 1);
            for (uint16_t k : {a, c, b, b, c, d})
                m.indices.push_back(k);
        }
    return m;
}

void disc(MeshData& m, float y, float r, int segments, float ny) {
    auto centre = uint16_t(m.vertices.size());
    m.vertices.push_back({Vec3(0, y, 0), Vec3(0, ny, 0)});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * float(s) / float(segments);
        m.vertices.push_back({Vec3(r * std::cos(a), y, r * std::sin(a)), Vec3(0, ny, 0)});
    }
    for (int s = 0; s < segments; ++s) {
        auto a = uint16_t(centre + 1 + s), b = uint16_t(centre + 2 + s);
        // Angles run from x towards z, which is clockwise seen from above, so an upward cap takes
        // its rim vertices in reverse.
        if (ny > 0)
            for (uint16_t k : {centre, b, a})
                m.indices.push_back(k);
        else
            for (uint16_t k : {centre, a, b})
                m.indices.push_back(k);
    }
}

MeshData sphere(int rings, int segments, float halfHeight) {
    std::vector<Vec2> prof;
    // Bottom cap, then the top cap, split by a straight middle of 2 * halfHeight.
    for (int i = 0; i <= rings / 2; ++i) {
        float a = -kPi / 2 + kPi * float(i) / float(rings);
        prof.push_back({0.5f * std::cos(a), 0.5f * std::sin(a) - halfHeight});
    }
    // Repeats the equator ring, shifted up, so rings must be even. With 8 rings, both loops
    // include i = 4 at angle 0, making 10 profile points; a halfHeight of 0.5 yields a capsule
    // from y = -1 to 1.
    for (int i = rings / 2; i <= rings; ++i) {
        float a = -kPi / 2 + kPi * float(i) / float(rings);
        prof.push_back({0.5f * std::cos(a), 0.5f * std::sin(a) + halfHeight});
    }
    return lathe(prof, segments);
}
} // namespace

MeshData buildMesh(MeshShape shape, MeshDetail detail) {
    const int rings = detail == MeshDetail::Coarse ? 6 : detail == MeshDetail::Medium ? 8 : 12;
    const int segments = detail == MeshDetail::Coarse ? 8 : detail == MeshDetail::Medium ? 12 : 16;
    switch (shape) {
    case MeshShape::Cube:
        return cube();
    case MeshShape::Sphere:
        return sphere(rings, segments, 0);
    case MeshShape::Capsule:
        return sphere(rings, segments, 0.5f);
    case MeshShape::Cylinder: {
        MeshData m = lathe({{0.5f, -1}, {0.5f, 1}}, segments);
        // The caps have their own rim vertices, because their vertical normals differ from the
        // side's horizontal ones.
        disc(m, 1, 0.5f, segments, 1);
        disc(m, -1, 0.5f, segments, -1);
        return m;
    }
    case MeshShape::Plane: {
        MeshData m;
        quad(m, Vec3(-5, 0, -5), Vec3(-5, 0, 5), Vec3(5, 0, 5), Vec3(5, 0, -5), Vec3(0, 1, 0));
        return m;
    }
    case MeshShape::Quad: {
        MeshData m;
        quad(m, Vec3(-0.5f, -0.5f, 0), Vec3(-0.5f, 0.5f, 0), Vec3(0.5f, 0.5f, 0), Vec3(0.5f, -0.5f, 0),
             Vec3(0, 0, -1));
        return m;
    }
    }
    // Reached only by a value outside the listed shapes, which is drawn as a cube.
    return cube();
}

} // namespace lx::render
