#include "app/PreferencesView.h"

#include "app/AppController.h"
#include "platform/shortcuts/GlobalShortcutRecorder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

PreferencesView::PreferencesView(AppController& appController, GlobalShortcuts* globalShortcuts,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("Settings"));
    setMinimumWidth(360);
    auto* showIcon = new QCheckBox(QStringLiteral("Show icon in the system tray"));
    showIcon->setChecked(appController.showMenuBarIcon());
    connect(showIcon, &QCheckBox::toggled, this,
            [&appController](bool show) { appController.setShowMenuBarIcon(show); });
    // The switch sits in the field column, lined up with the recorders under it.
    auto* form = new QFormLayout;
    form->addRow(nullptr, showIcon);
    if (globalShortcuts) {
        form->addRow(QStringLiteral("Show or hide Vesk"),
                     new GlobalShortcutRecorder(*globalShortcuts, AppController::togglePanelShortcutName));
        form->addRow(
            QStringLiteral("Capture screen text"),
            new GlobalShortcutRecorder(*globalShortcuts, AppController::captureScreenTaskShortcutName));
    }
    // Every change applies at once, so Close is the only button.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
}
