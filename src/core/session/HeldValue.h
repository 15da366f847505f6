#pragma once

#include <optional>
#include <utility>

// A published value that remembers what it was before the first change of a hold, so that a change undone
// within one operation is no news.
template <typename T> class HeldValue {
public:
    HeldValue() = default;
    explicit HeldValue(T value) : m_value(std::move(value)) {}

    const T& value() const { return m_value; }
    // Answers whether the value changed.
    bool set(T value, bool held) {
        if (value == m_value)
            return false;
        if (held && !m_beforeHold)
            m_beforeHold = m_value;
        m_value = std::move(value);
        return true;
    }
    // Whether the value differs from the one before the hold, which is then forgotten.
    bool takeChange() {
        if (!m_beforeHold)
            return true;
        return std::exchange(m_beforeHold, std::nullopt) != m_value;
    }

private:
    T m_value{};
    std::optional<T> m_beforeHold;
};
