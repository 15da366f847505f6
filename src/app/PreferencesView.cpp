#include "app/PreferencesView.h"

#include "app/AppController.h"
#include "platform/shortcuts/GlobalShortcutRecorder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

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

bool PreferencesView::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // The layout has just taken in a changed message.
    if (event->type() == QEvent::LayoutRequest)
        fitHeightToContent();
    return handled;
}

void PreferencesView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitHeightToContent();
}

// A window's layout asks only for the height of one line of each wrapped message, which cuts a longer one
// at its top and bottom: ask for the height the messages need at the window's width.
void PreferencesView::fitHeightToContent() {
    QLayout* content = layout();
    const int height = content->hasHeightForWidth() ? content->totalHeightForWidth(width())
                                                    : content->totalMinimumSize().height();
    // A message that went away gives back the height it took, and no more: a window a person made taller
    // keeps the rest.
    const int givenBack = m_contentHeight - height;
    m_contentHeight = height;
    setMinimumHeight(height);
    if (givenBack > 0)
        resize(width(), std::max(height, this->height() - givenBack));
}
