#pragma once
// Vertex data of the primitive shapes, made in code.
#include "platform/core/Math.h"
#include "platform/graphics/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace lx::render {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

/// How finely round shapes are divided. A shape a few pixels across shows no difference between
/// the levels but pays for every triangle in the driver's set-up; the shadow map takes Coarse.
enum class MeshDetail { Fine, Medium, Coarse };
inline constexpr int kMeshDetailCount = 3;

/// Flat-shaded low-poly geometry of a shape (see MeshShape for sizes); `detail` sets the segments
/// of round shapes (boxes, planes and quads are the same at every level).
MeshData buildMesh(MeshShape shape, MeshDetail detail = MeshDetail::Fine);

} // namespace lx::render
