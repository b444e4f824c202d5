#pragma once
// Asynchronous runs started on the main thread: they resume on the main thread after every wait,
// and their errors go to the log instead of the caller.
//   Orvix::Utils::AsyncRun::Delayed([] { ... }, 0.25f);
#include "platform/core/World.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Orvix::Utils {

/// An error that carries named details (for instance "ErrorId").
struct TaskError : std::runtime_error {
    using Detail = std::variant<std::string, long long, double, bool>;
    explicit TaskError(const std::string& message, std::map<std::string, Detail> d = {})
        : std::runtime_error(message), details(std::move(d)) {}
    std::map<std::string, Detail> details;
};

struct Inbox;

/// An asynchronous operation: completes later with success or an error.
class Task {
  public:
    /// An empty handle (no operation).
    Task() = default;
    /// A new, pending operation.
    static Task pending();
    /// An operation that has already succeeded.
    static Task completed();
    /// An operation that has already failed.
    static Task failed(std::exception_ptr error);

    bool valid() const { return state_ != nullptr; }
    bool done() const;
    /// The error it failed with, or null.
    std::exception_ptr error() const;
    /// Succeeds, from any thread; continuations are queued for the main thread's next frame.
    void complete() const;
    /// Fails, from any thread; continuations are queued for the main thread's next frame.
    void fail(std::exception_ptr error) const;
    /// Runs `fn` with the error (null on success) when done: at once when already done, else on the
    /// thread that called then(), at its next frame (inline only where that thread has no queue).
    void then(std::function<void(std::exception_ptr)> fn) const;

  private:
    struct Continuation {
        std::function<void(std::exception_ptr)> fn;
        std::weak_ptr<Inbox> inbox;
        bool queued = false; ///< false: then() ran where no main loop was; it runs inline
    };
    struct State {
        std::mutex lock;
        bool done = false;
        std::exception_ptr error;
        std::vector<Continuation> continuations;
    };
    void finish(std::exception_ptr error) const;
    std::shared_ptr<State> state_;
};

/// Work posted to the main thread from any thread; the queue drains it at each frame start.
struct Inbox {
    std::mutex lock;
    std::vector<std::function<void()>> work;
};

/// The main thread's queue of posted work and its real-time timers, worked off at every frame start.
/// Real time is the world's unscaled clock: it neither stretches nor stops with the time scale.
class MainThreadQueue : public lx::Subsystem {
  public:
    int order() const override { return -1000; }
    void onFrameBegin(lx::World& w) override;
    /// Runs `work` later on the main thread, in posting order.
    void post(std::function<void()> work);
    /// An operation that completes once `ms` milliseconds of real time have passed.
    Task timer(int32_t ms);
    size_t pendingWork() const;
    /// Where other threads post; it outlives the queue only as an empty, unread box.
    const std::shared_ptr<Inbox>& inbox() const { return inbox_; }

  private:
    struct Timer {
        double due;
        Task task;
    };
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    std::vector<Timer> timers_;
};

namespace AsyncRun {
/// Queues a run that calls `function` and awaits the operation it returns; errors are logged as
/// "Task Exception: <message>, ErrorId: <id>". The handle completes once `function` has returned.
/// Throws std::logic_error off the main thread (nothing is queued).
Task StartFunction(std::function<Task()> function);
/// Calls `action` on the main thread after `delay` seconds of real time (truncated to milliseconds).
void Delayed(std::function<void()> action, float delay);
} // namespace AsyncRun

namespace detail {
/// Awaits a real-time timer of `delay` ms, then calls `action`; fails with the timer's or action's error.
Task DelayedFunc(std::function<void()> action, int32_t delay);
} // namespace detail

} // namespace Orvix::Utils
