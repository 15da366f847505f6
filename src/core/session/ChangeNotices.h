#pragma once

#include "core/session/HeldValue.h"

#include <functional>
#include <vector>

// The change notices of one session's parts. While an operation that may commit holds them they wait, so
// that the change is saved before any observer runs and the observers hear of it once, afterwards. A notice
// that says a state changed is queued once per hold and tells nothing when the state came back meanwhile.
class ChangeNotices {
public:
    // A notice tells its observers and answers whether it told them anything.
    using Notice = std::function<bool()>;

    // Called when a committed change is to be saved: at once, or when the hold ends, before any notice.
    std::function<void()> onCommittedChange;
    // Called once after the notices of a hold, or after a notice outside one, when any of them told anything.
    std::function<void()> onAnnounced;

    class Hold {
    public:
        explicit Hold(ChangeNotices& notices) : m_notices(notices) { ++notices.m_holdDepth; }
        ~Hold() {
            if (--m_notices.m_holdDepth == 0)
                m_notices.release();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ChangeNotices& m_notices;
    };

    bool isHeld() const { return m_holdDepth > 0; }
    // Tells `notice` now, or when the hold ends. A notice already waiting with the same `key` stands for it.
    template <typename Callable> void post(const void* key, Callable&& notice) {
        if (isHeld())
            queue(key, std::forward<Callable>(notice));
        else if (notice() && onAnnounced)
            onAnnounced();
    }
    // Sets `field` of `object` and tells `signal` when the value changed. The notice holds no more than fits
    // in a std::function's own storage, so that a held change allocates nothing.
    template <auto signal, typename Object, typename T>
    void set(Object* object, HeldValue<T>& field, T value) {
        if (!field.set(std::move(value), isHeld()))
            return;
        post(&field, [object, &field] {
            if (!field.takeChange())
                return false;
            (object->*signal)();
            return true;
        });
    }
    void commit();

private:
    struct Waiting {
        const void* key;
        Notice notice;
    };
    void queue(const void* key, Notice notice);
    void release();

    int m_holdDepth = 0;
    bool m_hasCommittedChange = false;
    std::vector<Waiting> m_waiting;
};
