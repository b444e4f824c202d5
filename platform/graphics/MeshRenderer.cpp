/*
 * Registers the mesh component under its name, "MeshRenderer".
 */
#include "platform/graphics/MeshRenderer.h"

LX_REGISTER_COMPONENT(lx::MeshRenderer, "MeshRenderer")
