#pragma once
// What the web build's older C++ library lacks, filled in where the game uses it; on other
// toolchains this is just the standard headers.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The coroutine machinery is there under its draft name: the game's code and the compiler
// see them under the standard names.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace lx {

#if defined(__cpp_lib_atomic_shared_ptr)
/// A shared pointer read and replaced atomically.
template <class T> using AtomicShared = std::atomic<std::shared_ptr<T>>;
#else
/// A shared pointer read and replaced atomically (the library's free functions do the work).
template <class T> class AtomicShared {
  public:
    AtomicShared() = default;
    AtomicShared(std::shared_ptr<T> p) : p_(std::move(p)) {}
    std::shared_ptr<T> load() const { return std::atomic_load(&p_); }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&p_, &expected, std::move(desired));
    }

  private:
    std::shared_ptr<T> p_;
};
#endif

/// The shortest text that reads back as `value` ("0.25", "12"), written to [first, last).
inline std::to_chars_result floatToChars(char* first, char* last, float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // No floating-point to_chars here: the fewest significant digits that read back the same.
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(first, size_t(last - first), "%.*g", digits, double(value));
        if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
        if (std::strtof(first, nullptr) == value) break;
    }
    return {first + n, std::errc()};
#else
    return std::to_chars(first, last, value);
#endif
}

} // namespace lx
