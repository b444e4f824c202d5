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

/// Flat-shaded low-poly geometry of a shape (see MeshShape for sizes). Coarse: fewer segments on
/// round shapes, for the shadow map, whose texels do not show the difference.
MeshData buildMesh(MeshShape shape, bool coarse = false);

} // namespace lx::render
