#pragma once
// What the web build's older C++ library lacks, filled in where the game uses it; on other
// toolchains this is just the standard headers.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The coroutine machinery is there under its draft name: the compiler finds the traits there
// itself, and the game's code sees the standard names.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
