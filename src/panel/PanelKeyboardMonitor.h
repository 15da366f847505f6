#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

// Sees every key press of one document page before the page's editors and the menus do, and only while the
// page is shown: the keys of any widget of its top-level window, the window itself included (it gets the keys
// while no widget has the focus). `onKeyDown` answers whether it consumed the key; a key it will consume also
// keeps shortcuts from taking it first.
class PanelKeyboardMonitor final : public QObject {
    Q_OBJECT

public:
    // `wouldConsume` must answer without acting; `onKeyDown` acts and answers the same. It is told which
    // widget the key is on its way to.
    using KeyHandler = std::function<bool(QWidget* receiver, QKeyEvent* key)>;
    PanelKeyboardMonitor(QWidget* page, std::function<bool(QKeyEvent*)> wouldConsume, KeyHandler onKeyDown);
    ~PanelKeyboardMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* receiverOnPage(QObject* watched) const;

    QWidget* m_page;
    std::function<bool(QKeyEvent*)> m_wouldConsume;
    KeyHandler m_onKeyDown;
};
