#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

// The main queue of the program: work posted for a later turn of the event loop, delays, and the
// monotonic clock that times them. Production code runs on the Qt event loop; tests drive a manual
// scheduler with virtual time, so nothing timed ever sleeps in a test.
//
// Work given a context object belongs to it, as with QTimer::singleShot: once the context is destroyed
// the work is dropped instead of run, so callers need no guard of their own.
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
    void post(std::function<void()> work) { schedulePost(nullptr, std::move(work)); }
    // As above, unless `context` is destroyed first.
    void post(const QObject* context, std::function<void()> work) {
        Q_ASSERT(context);
        schedulePost(context, std::move(work));
    }
    // Runs `work` on the main queue once `delay` has passed, unless the handle is cancelled first.
    Handle after(std::chrono::milliseconds delay, std::function<void()> work) {
        return scheduleAfter(delay, nullptr, std::move(work));
    }
    // As above, unless `context` is destroyed first.
    Handle after(std::chrono::milliseconds delay, const QObject* context, std::function<void()> work) {
        Q_ASSERT(context);
        return scheduleAfter(delay, context, std::move(work));
    }
    // Monotonic time since an arbitrary origin.
    virtual Duration now() const = 0;

protected:
    // A null `context` means the work has no owner and always runs.
    virtual void schedulePost(const QObject* context, std::function<void()> work) = 0;
    virtual Handle scheduleAfter(std::chrono::milliseconds delay, const QObject* context,
                                 std::function<void()> work) = 0;

    // Wraps `work` so that it does nothing once a non-null `context` is gone.
    static std::function<void()> owned(const QObject* context, std::function<void()> work) {
        if (!context)
            return work;
        return [context = QPointer<const QObject>(context), work = std::move(work)] {
            if (context)
                work();
        };
    }
    // Wraps `work` so that it does nothing once `cancelled` is set.
    static std::function<void()> guarded(const std::shared_ptr<bool>& cancelled, std::function<void()> work) {
        return [cancelled, work = std::move(work)] {
            if (!*cancelled)
                work();
        };
    }
};
