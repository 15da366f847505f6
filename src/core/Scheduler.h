#pragma once

#include <chrono>
#include <functional>
#include <memory>

// The main queue of the program: work posted for a later turn of the event loop, delays, and the
// monotonic clock that times them. Production code runs on the Qt event loop; tests drive a manual
// scheduler with virtual time, so nothing timed ever sleeps in a test.
class Scheduler {
public:
    using Duration = std::chrono::nanoseconds;

    // A delayed call that can still be called off. Cancelling after it ran, or twice, is harmless.
    class Handle {
    public:
        Handle() = default;
        explicit Handle(std::shared_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) {}
        void cancel() {
            if (m_cancelled)
                *m_cancelled = true;
        }

    private:
        std::shared_ptr<bool> m_cancelled;
    };

    virtual ~Scheduler() = default;

    // Runs `work` on a later turn of the main queue, after the caller has returned.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the main queue once `delay` has passed, unless the handle is cancelled first.
    virtual Handle after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Monotonic time since an arbitrary origin.
    virtual Duration now() const = 0;

protected:
    // Wraps `work` so that it does nothing once `cancelled` is set.
    static std::function<void()> guarded(const std::shared_ptr<bool>& cancelled, std::function<void()> work) {
        return [cancelled, work = std::move(work)] {
            if (!*cancelled)
                work();
        };
    }
};
