#pragma once

#include <QDialog>

class AppController;
class GlobalShortcuts;

// The Settings window: the tray icon switch and the recorders of the two system-wide shortcuts. It grows
// with what the recorders say under their fields, at whatever width it has, and shrinks back by as much
// when they say less.
class PreferencesView final : public QDialog {
    Q_OBJECT

public:
    PreferencesView(AppController& appController, GlobalShortcuts* globalShortcuts,
                    QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeightToContent();

    // The height the content last asked for; none before the first asking.
    int m_contentHeight = 0;
};
