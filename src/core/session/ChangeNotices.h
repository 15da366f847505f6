#pragma once

#include "core/session/HeldValue.h"

#include <functional>
#include <vector>

// The change notices of one session's parts. While an operation that may commit holds them they wait, so
// that the change is saved before any observer runs and the observers hear of it once, afterwards. A notice
// that says a state changed is queued once per hold and tells nothing when the state came back meanwhile.
class ChangeNotices {
public:
    using Notice = std::function<void()>;

    // Called when a committed change is to be saved: at once, or when the hold ends, before any notice.
    std::function<void()> onCommittedChange;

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
    // Tells `notice` now, or when the hold ends.
    void post(Notice notice);
    // Tells a change of state, or a request, now or when the hold ends, by `tell(object, key)`. A change
    // already waiting with the same `key` stands for it. Plain pointers, so that the common case of a step
    // through the list costs no more than a few words.
    using Teller = void (*)(void* object, const void* key);
    void postChange(void* object, const void* key, Teller tell);
    // Sets `field` of `object` and tells `signal` when the value changed.
    template <auto signal, typename Object, typename T>
    void set(Object* object, HeldValue<T>& field, T value) {
        if (field.set(std::move(value), isHeld()))
            postChange(object, &field, &tellChange<signal, Object, T>);
    }
    void commit();

private:
    template <auto signal, typename Object, typename T>
    static void tellChange(void* object, const void* key) {
        if (static_cast<HeldValue<T>*>(const_cast<void*>(key))->takeChange())
            (static_cast<Object*>(object)->*signal)();
    }
    struct Waiting {
        const void* key;
        void* object;
        Teller tell;
        Notice notice;
        void operator()() const { tell ? tell(object, key) : notice(); }
    };
    void release();

    int m_holdDepth = 0;
    bool m_hasCommittedChange = false;
    std::vector<Waiting> m_waiting;
};
