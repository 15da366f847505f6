#include "app/StatusItemController.h"

#include "app/AppIcons.h"

#include <QSystemTrayIcon>

StatusItemController::StatusItemController(std::function<void()> onToggle)
    : m_statusItem(std::make_unique<QSystemTrayIcon>()), m_onToggle(std::move(onToggle)) {
    configureButton();
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::configureButton() {
    m_statusItem->setIcon(AppIcons::trayIcon(QString()));
    m_statusItem->setToolTip(QStringLiteral("Vesk"));
    m_accessibilityLabel = QStringLiteral("Vesk");
    QObject::connect(m_statusItem.get(), &QSystemTrayIcon::activated, m_statusItem.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && m_onToggle)
                             m_onToggle();
                     });
}

void StatusItemController::updateCount(qsizetype count, const QString& description) {
    m_title = QStringLiteral("\u2009") + QString::number(count);
    m_accessibilityLabel = QStringLiteral("Vesk, ") + description;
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
