/*
 * Demangles a type's name, falling back to the raw name on failure.
 */
#include "utils/Singleton.h"

#include <memory>

namespace Orvix::Utils::detail {

std::string TypeFullName(const std::type_info& t) {
    int status = 0;
    // The demangler returns a malloc'd buffer, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}

} // namespace Orvix::Utils::detail
