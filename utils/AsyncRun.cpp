/*
 * Runs work on the main thread without blocking it, by way of shared task states, a locked inbox
 * and a list of timers. A started function is posted to the inbox, called at the next frame start,
 * and the task it returns is watched only to log its error. Finishing a task hands its
 * continuations to the inbox of the world that was current when they were attached, so they resume
 * there even if a worker finished it. Each frame start completes the due timers first and then
 * drains the inbox.
 */
#include "utils/AsyncRun.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvix::Utils {

// ---------------------------------------------------------------- Task

Task Task::pending() {
    Task t;
    t.state_ = std::make_shared<State>();
    return t;
}
Task Task::completed() {
    // The state is changed without its lock because no other thread can hold this handle yet.
    Task t = pending();
    t.state_->done = true;
    return t;
}
Task Task::failed(std::exception_ptr error) {
    Task t = pending();
    t.state_->done = true;
    t.state_->error = error;
    return t;
}

namespace {
void postTo(Inbox& box, std::function<void()> work) {
    std::lock_guard<std::mutex> g(box.lock);
    box.work.push_back(std::move(work));
}
} // namespace

// The first result wins: a later complete() or fail() finds done set and changes nothing.
// Continuations are swapped out under the lock but run after it is released, since one that called
// back into this task would otherwise lock the same mutex twice.
void Task::finish(std::exception_ptr error) const {
    if (!state_) return;
    std::vector<Continuation> conts;
    {
        std::lock_guard<std::mutex> g(state_->lock);
        if (state_->done) return;
        state_->done = true;
        state_->error = error;
        conts.swap(state_->continuations);
    }
    // Never inline: the completing thread may be a worker, and even on the main thread the
    // awaiting run goes on at the next frame, as every other resumption does.
    for (auto& c : conts) {
        if (!c.queued)
            c.fn(error);
        else if (auto box = c.inbox.lock())
            postTo(*box, [fn = std::move(c.fn), error] { fn(error); });
        // else: the world that awaited it is gone, and so is everything the continuation would touch.
    }
}
bool Task::done() const {
    if (!state_) return false;
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->done;
}
std::exception_ptr Task::error() const {
    if (!state_) return nullptr;
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->error;
}

void Task::complete() const {
    finish(nullptr);
}
void Task::fail(std::exception_ptr error) const {
    finish(error);
}

// Checking done and adding the continuation happen under one lock, so a finish() on another thread
// either sees the continuation or is seen here; it cannot slip between the two. An empty handle
// counts as success and runs `fn` at once, although done() reports false for it.
void Task::then(std::function<void(std::exception_ptr)> fn) const {
    if (!state_) {
        fn(nullptr);
        return;
    }
    std::unique_lock<std::mutex> g(state_->lock);
    if (state_->done) {
        std::exception_ptr error = state_->error;
        // Released before the call, so that `fn` may use this same task.
        g.unlock();
        fn(error);
        return;
    }
    Continuation c{std::move(fn), {}, false};
    if (lx::World::hasCurrent()) {
        // The inbox is chosen by the thread that attaches, not the one that finishes. Holding it
        // weakly lets it die with its world.
        c.inbox = lx::World::current().system<MainThreadQueue>().inbox();
        c.queued = true;
    }
    state_->continuations.push_back(std::move(c));
}

// ---------------------------------------------------------------- main-thread queue

void MainThreadQueue::post(std::function<void()> work) {
    postTo(*inbox_, std::move(work));
}

size_t MainThreadQueue::pendingWork() const {
    std::lock_guard<std::mutex> g(inbox_->lock);
    return inbox_->work.size();
}

Task MainThreadQueue::timer(int32_t ms) {
    // Already complete, so a continuation attached to it runs inline and does not wait for a
    // frame.
    if (ms <= 0) return Task::completed();
    Task t = Task::pending();
    // 250 ms asked for at 12.0 s falls due at 12.25 s. Unlike the inbox, this list has no lock and
    // belongs to the main thread.
    timers_.push_back({lx::time().unscaledTime + ms / 1000.0, t});
    return t;
}

void MainThreadQueue::onFrameBegin(lx::World& w) {
    // Timers first, so a continuation posted by one runs in the same pass.
    double now = w.time().unscaledTime;
    if (!timers_.empty()) {
        // Due tasks leave the list before any is completed, so code run by a completion cannot
        // disturb this loop by adding timers.
        std::vector<Task> due;
        for (auto it = timers_.begin(); it != timers_.end();) {
            // The small tolerance keeps rounding in the sum of seconds from pushing a timer to the
            // next frame.
            if (it->due <= now + 1e-9) {
                due.push_back(it->task);
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& t : due)
            t.complete();
    }
    // Work posted while this pass runs waits for the next frame.
    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap; a job that posts more work would otherwise deadlock on
        // it.
        std::lock_guard<std::mutex> g(inbox_->lock);
        batch.swap(inbox_->work);
    }
    for (auto& job : batch)
        job();
}

namespace {

MainThreadQueue& mainQueue() {
    // Only the main thread has a running world (the world pointer is per thread).
    if (!lx::World::hasCurrent()) throw std::logic_error("AsyncRun: no main-thread queue on this thread");
    return lx::World::current().system<MainThreadQueue>();
}

// Rethrows the error to learn its type. TaskError must be caught before its base std::exception,
// or its details would be lost. The id stays empty when "ErrorId" is absent or is not a string.
void logFailure(std::exception_ptr error) {
    std::string message, id;
    try {
        std::rethrow_exception(error);
    } catch (const TaskError& e) {
        message = e.what();
        auto it = e.details.find("ErrorId");
        if (it != e.details.end())
            if (auto* s = std::get_if<std::string>(&it->second)) id = *s;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown error";
    }
    lx::log::info("Task Exception: " + message + ", ErrorId: " + id);
}

} // namespace

// The queue is looked up first, so a call on a thread without a world throws before anything is
// posted. The returned handle ends successfully even when the function throws; failures only reach
// the log.
Task AsyncRun::StartFunction(std::function<Task()> function) {
    MainThreadQueue& q = mainQueue();
    Task handle = Task::pending();
    q.post([function = std::move(function), handle] {
        Task op;
        try {
            if (!function) throw std::invalid_argument("AsyncRun: function is missing");
            op = function();
            if (!op.valid()) throw std::invalid_argument("AsyncRun: function returned no operation");
        } catch (...) {
            logFailure(std::current_exception());
            handle.complete();
            return;
        }
        // Not awaited: the handle completes right below, while the operation may still be running.
        op.then([](std::exception_ptr error) {
            if (error) logFailure(error);
        });
        handle.complete();
    });
    return handle;
}

// A delay of 0.25 becomes 250 ms, 0.0019 becomes 1 ms, and NaN or infinity becomes 0. The timer is
// created when the posted function runs, so the delay counts from the next frame start and not
// from this call.
void AsyncRun::Delayed(std::function<void()> action, float delay) {
    // Truncated toward zero; values beyond the 32-bit range are clamped rather than wrapped.
    double ms = std::trunc(static_cast<double>(delay) * 1000.0);
    if (!std::isfinite(ms)) ms = 0;
    ms = std::clamp(ms, static_cast<double>(std::numeric_limits<int32_t>::min()),
                    static_cast<double>(std::numeric_limits<int32_t>::max()));
    int32_t calculatedDelay = static_cast<int32_t>(ms);
    StartFunction([action = std::move(action), calculatedDelay] {
        return detail::DelayedFunc(action, calculatedDelay);
    });
}

// With a delay of 0 or less the timer is already complete, so the action runs inside then() and
// the result is finished on return. Whatever the action throws is stored in the result, which
// StartFunction then logs.
Task detail::DelayedFunc(std::function<void()> action, int32_t delay) {
    Task result = Task::pending();
    Task timer;
    try {
        timer = mainQueue().timer(delay); // negative delays behave like 0
    } catch (...) {
        return Task::failed(std::current_exception());
    }
    timer.then([action = std::move(action), result](std::exception_ptr error) {
        if (error) {
            result.fail(error);
            return;
        }
        try {
            if (!action) throw std::invalid_argument("AsyncRun: action is missing");
            action();
            result.complete();
        } catch (...) {
            result.fail(std::current_exception());
        }
    });
    return result;
}

} // namespace Orvix::Utils
