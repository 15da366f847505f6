#pragma once

#include "app/SmallWindow.h"
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QPointer>
#include <functional>
#include <optional>

// The floating reference of the program's keys. It shows the current global shortcuts each time it opens,
// marking one that does not work and saying why, stays above other windows, and Shift+? or Escape inside it
// hides it again.
class KeyboardControlsPanelController {
public:
    // How the two global shortcuts stand, read each time the panel opens.
    KeyboardControlsPanelController(std::function<GlobalShortcutStatus()> globalHotKeyStatus,
                                    std::function<GlobalShortcutStatus()> screenCaptureHotKeyStatus);
    ~KeyboardControlsPanelController();

    void togglePanel();
    void showPanel();
    bool isVisible() const { return m_panel && m_panel->isVisible(); }
    QWidget* panel() const { return m_panel; }

    struct ShortcutRow {
        QString shortcut;
        QString description;
        // A global shortcut's problem, and whether it leaves the shortcut not working at all.
        std::optional<QString> problem = std::nullopt;
        bool inactive = false;
    };
    struct ShortcutSection {
        QString title;
        QList<ShortcutRow> rows;
    };
    // The two global shortcuts, then the windows' keys as their key map lists them.
    static QList<ShortcutSection> sections(const GlobalShortcutStatus& globalHotKey,
                                           const GlobalShortcutStatus& screenCaptureHotKey);

private:
    void makePanel();
    void refreshContent();

    std::function<GlobalShortcutStatus()> m_globalHotKeyStatus;
    std::function<GlobalShortcutStatus()> m_screenCaptureHotKeyStatus;
    QPointer<SmallWindow> m_panel;
};
