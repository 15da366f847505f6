#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

// Sees every key press of one document window before the window's editors and the menus do, and only that
// window's. `onKeyDown` answers whether it consumed the key; a key it will consume also keeps shortcuts
// from taking it first.
class PanelKeyboardMonitor final : public QObject {
    Q_OBJECT

public:
    // `wouldConsume` must answer without acting; `onKeyDown` acts and answers the same.
    PanelKeyboardMonitor(QWidget* window, std::function<bool(QKeyEvent*)> wouldConsume,
                         std::function<bool(QKeyEvent*)> onKeyDown);
    ~PanelKeyboardMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* watched) const;

    QWidget* m_window;
    std::function<bool(QKeyEvent*)> m_wouldConsume;
    std::function<bool(QKeyEvent*)> m_onKeyDown;
};
