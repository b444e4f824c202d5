#pragma once
// Logging shortcuts callable on any value.
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <string_view>

namespace Orvix::Utils::ObjectExtensions {

/// Writes `message` as an information line; `obj` only picks the call site.
template <class T> void Log(const T& /*obj*/, std::string_view message) {
    lx::log::info(message);
}
/// The same, with `target` as the line's context object.
template <class T> void Log(const T& /*obj*/, std::string_view message, const lx::GameObject* target) {
    lx::log::info(message, target);
}

} // namespace Orvix::Utils::ObjectExtensions
