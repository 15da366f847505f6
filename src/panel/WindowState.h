#pragma once

#include <QObject>

// Whether a document window is the key window: the current tab of the active top-level window.
class WindowState final : public QObject {
    Q_OBJECT

public:
    bool isActive() const { return m_isActive; }
    void setActive(bool active) {
        if (active == m_isActive)
            return;
        m_isActive = active;
        emit changed();
    }

signals:
    void changed();

private:
    bool m_isActive = false;
};
