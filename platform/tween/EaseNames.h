#pragma once
// Eases authored by name in content ("OutBack", "Linear", ...).
#include "platform/content/Fields.h"
#include "platform/tween/Ease.h"

namespace lx {
template <> struct EnumNames<Ease> { static const std::vector<std::pair<const char*, Ease>>& names(); };
} // namespace lx
