#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The tray icon: the number of Next tasks across the open files, and a click that shows or hides the
// document windows.
class StatusItemController final : public QObject {
    Q_OBJECT

public:
    explicit StatusItemController(QObject* parent = nullptr);

    void updateCount(qsizetype count, const QString& description);
    void setVisible(bool visible);

    QString title() const { return m_title; }
    QString accessibilityLabel() const { return m_accessibilityLabel; }
    QString toolTip() const;
    bool isVisible() const;

signals:
    void toggleRequested();

private:
    void configureButton();

    QSystemTrayIcon* m_statusItem;
    QString m_title;
    QString m_accessibilityLabel;
};
