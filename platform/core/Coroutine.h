#pragma once
// Sequences across frames as C++20 coroutines hosted by a component.
//   lx::Co run() { co_await lx::waitSeconds(0.1f); co_await lx::nextFrame(); co_await child(); }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace lx {

using CoroutineId = uint64_t;

/// A sequence; returned by coroutine functions and passed to Component::startCoroutine.
class Co {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Co() {
        if (h_) h_.destroy();
    }
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a sequence runs it inside the current one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

  private:
    Handle h_;
};

namespace detail {
/// Records the innermost suspended handle and what it waits for.
void suspendFor(std::coroutine_handle<> h, double seconds, bool oneFrame);
} // namespace detail

/// Awaitable: resumes after the given seconds of scaled game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::suspendFor(h, seconds, false); }
    void await_resume() const noexcept {}
};
/// Awaitable: resumes in the next frame's sequence step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::suspendFor(h, 0, true); }
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(double s) {
    return {s};
}
inline NextFrame nextFrame() {
    return {};
}

} // namespace lx
