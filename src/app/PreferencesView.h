#pragma once

#include <QDialog>

class AppController;
class GlobalShortcuts;

// The Settings window: the tray icon switch and the recorders of the two system-wide shortcuts.
class PreferencesView final : public QDialog {
    Q_OBJECT

public:
    PreferencesView(AppController& appController, GlobalShortcuts* globalShortcuts,
                    QWidget* parent = nullptr);
};
