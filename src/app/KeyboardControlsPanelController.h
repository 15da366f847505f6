#pragma once

#include "app/SmallWindow.h"

#include <QPointer>
#include <functional>
#include <optional>

// The floating reference of the program's keys. It shows the current global shortcuts each time it opens,
// stays above other windows, and Shift+? or Escape inside it hides it again.
class KeyboardControlsPanelController {
public:
    // The display texts of the two global shortcuts, and why they cannot work in this session at all, read
    // each time the panel opens.
    KeyboardControlsPanelController(std::function<QString()> globalHotKeyDisplayName,
                                    std::function<QString()> screenCaptureHotKeyDisplayName,
                                    std::function<std::optional<QString>()> globalShortcutsUnavailableReason);
    ~KeyboardControlsPanelController();

    void togglePanel();
    void showPanel();
    bool isVisible() const { return m_panel && m_panel->isVisible(); }
    QWidget* panel() const { return m_panel; }

    struct ShortcutRow {
        QString shortcut;
        QString description;
    };
    struct ShortcutSection {
        QString title;
        QList<ShortcutRow> rows;
    };
    // The two global shortcuts, then the windows' keys as their key map lists them.
    static QList<ShortcutSection> sections(const QString& globalHotKeyDisplayName,
                                           const QString& screenCaptureHotKeyDisplayName);

private:
    void makePanel();
    void refreshContent();

    std::function<QString()> m_globalHotKeyDisplayName;
    std::function<QString()> m_screenCaptureHotKeyDisplayName;
    std::function<std::optional<QString>()> m_globalShortcutsUnavailableReason;
    QPointer<SmallWindow> m_panel;
};
