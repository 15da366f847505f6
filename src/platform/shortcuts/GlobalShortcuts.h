#pragma once

#include "platform/shortcuts/GlobalShortcut.h"

#include <QObject>
#include <QString>
#include <optional>

// How a name's shortcut stands, as the windows that show it tell it.
struct GlobalShortcutStatus {
    // The display text of its combination; "Not set" when it has none.
    QString keys;
    // It works system-wide, perhaps on keys the desktop chose.
    bool active = false;
    // In the words of GlobalShortcuts::problem().
    std::optional<QString> problem = std::nullopt;
};

// The system-wide keyboard shortcuts of the program, by name. The combinations are kept in the settings; how
// they reach the program depends on the session (X11 key grabs, or the desktop's portal). `triggered` is
// emitted on the main thread, from the event loop, when a name's combination is released.
class GlobalShortcuts : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Stores the initial combination of a name when nothing is stored for it yet (and says so with
    // shortcutChanged).
    virtual void define(const QString& name, const GlobalShortcut& initial) = 0;
    virtual std::optional<GlobalShortcut> shortcut(const QString& name) const = 0;
    // Stores the combination (none clears it) and sets it up in place of the old one.
    virtual void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) = 0;
    // Sets the name's combination up; until then it does nothing.
    virtual void enable(const QString& name) = 0;

    // What the user should know about the name's combination, as a sentence: why it does not work
    // system-wide, or that the desktop chose another; none when it works as stored or has no combination.
    virtual std::optional<QString> problem(const QString& name) const = 0;
    // Whether the name's combination works system-wide now (set aside while a recorder records), perhaps
    // on other keys the desktop chose.
    virtual bool isActive(const QString& name) const = 0;
    // The display text of the name's combination; "Not set" when it has none.
    virtual QString displayText(const QString& name) const = 0;
    GlobalShortcutStatus status(const QString& name) const {
        return {displayText(name), isActive(name), problem(name)};
    }
    // The name other than `except` whose stored combination is `shortcut`, if any.
    virtual std::optional<QString> nameUsing(const GlobalShortcut& shortcut,
                                             const QString& except = {}) const = 0;

    // While suspended nothing is grabbed, so a recorder sees the keys of a combination that is in use.
    virtual void setGrabsSuspended(bool suspended) = 0;
    // Asks again for combinations another program held: it may have let them go since.
    virtual void retryRefusedGrabs() = 0;

signals:
    void shortcutChanged(const QString& name);
    void problemChanged(const QString& name);
    // The combination of an enabled name was released.
    void triggered(const QString& name);
};
