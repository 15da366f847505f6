#include "app/PreferencesView.h"

#include "app/AppController.h"
#include "platform/GlobalShortcutRecorder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

PreferencesView::PreferencesView(AppController& appController, GlobalShortcuts* globalShortcuts,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("Settings"));
    resize(360, 220);
    auto* group = new QGroupBox(QStringLiteral("Settings"));
    auto* form = new QFormLayout(group);
    auto* showIcon = new QCheckBox(QStringLiteral("Show menu bar icon"));
    showIcon->setChecked(appController.showMenuBarIcon());
    connect(showIcon, &QCheckBox::toggled, this,
            [&appController](bool show) { appController.setShowMenuBarIcon(show); });
    form->addRow(showIcon);
    if (globalShortcuts) {
        form->addRow(QStringLiteral("Show or hide Vesk"),
                     new GlobalShortcutRecorder(*globalShortcuts, AppController::togglePanelShortcutName));
        form->addRow(
            QStringLiteral("Capture screen text"),
            new GlobalShortcutRecorder(*globalShortcuts, AppController::captureScreenTaskShortcutName));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
}
