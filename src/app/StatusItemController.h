#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSystemTrayIcon;

// The tray icon: the number of Next tasks across the open files, and a click that shows or hides the
// document windows.
class StatusItemController {
public:
    explicit StatusItemController(std::function<void()> onToggle);
    ~StatusItemController();

    void updateCount(qsizetype count, const QString& description);
    void setVisible(bool visible);

    QString title() const { return m_title; }
    QString accessibilityLabel() const { return m_accessibilityLabel; }
    QString toolTip() const;
    bool isVisible() const;

private:
    void configureButton();

    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::function<void()> m_onToggle;
    QString m_title;
    QString m_accessibilityLabel;
};
