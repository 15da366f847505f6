/*
 * Wraps a system tray icon, turning a left click into toggleRequested and showing the count as a
 * badge with a describing tooltip. The title and accessibility label are kept as strings beside
 * the icon, read through their getters.
 */
#include "app/StatusItemController.h"

#include "app/AppIcons.h"

#include <QSystemTrayIcon>

StatusItemController::StatusItemController(QObject* parent)
    : QObject(parent), m_statusItem(new QSystemTrayIcon(this)) {
    configureButton();
}

void StatusItemController::configureButton() {
    // Until the first count the icon is drawn with an empty badge label.
    m_statusItem->setIcon(AppIcons::trayIcon(QString()));
    m_statusItem->setToolTip(QStringLiteral("Vesk"));
    m_accessibilityLabel = QStringLiteral("Vesk");
    connect(m_statusItem, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain trigger toggles; double, middle and context clicks do nothing here.
                if (reason == QSystemTrayIcon::Trigger)
                    emit toggleRequested();
            });
}

void StatusItemController::updateCount(qsizetype count, const QString& description) {
    m_title = QStringLiteral("\u2009") + QString::number(count);
    m_accessibilityLabel = QStringLiteral("Vesk, ") + description;
    // The badge text is made from the count alone, while the tooltip and label carry the caller's
    // description.
    m_statusItem->setIcon(AppIcons::trayIcon(AppIcons::trayBadgeLabel(count)));
    m_statusItem->setToolTip(QStringLiteral("Vesk — ") + description);
}

void StatusItemController::setVisible(bool visible) {
    m_statusItem->setVisible(visible);
}

QString StatusItemController::toolTip() const {
    return m_statusItem->toolTip();
}

bool StatusItemController::isVisible() const {
    return m_statusItem->isVisible();
}
