#pragma once

#include "platform/GlobalShortcut.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The system-wide keyboard shortcuts of the program, by name. Each combination is grabbed on the X11 root
// windows through Qt's own X connection, so it reaches the program whichever application is in front; the
// action of a name runs on the main thread, from the event loop, when its combination is released.
// Without an X11 session nothing is grabbed and every name reports that as its problem. Make it after the
// QGuiApplication, whose X connection it uses.
class GlobalShortcuts final : public QObject {
    Q_OBJECT

public:
    explicit GlobalShortcuts(QSettings& settings, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // Stores the initial combination of a name when nothing is stored for it yet (and says so with
    // shortcutChanged).
    void define(const QString& name, const GlobalShortcut& initial);
    std::optional<GlobalShortcut> shortcut(const QString& name) const;
    // Stores the combination (none clears it) and grabs it in place of the old one.
    void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut);
    // The action of a name, one per name; a name is grabbed only once it has an action.
    void onKeyUp(const QString& name, std::function<void()> action);

    // Why the name's combination does not work system-wide, as a sentence for the user; none when it works
    // or when the name has no combination.
    std::optional<QString> problem(const QString& name) const;
    // Why no shortcut can work system-wide in this session, as a sentence for the user; none on X11.
    std::optional<QString> unavailableReason() const;
    // The display text of the name's combination; "Not set" when it has none.
    QString displayText(const QString& name) const;
    // The name other than `except` whose stored combination is `shortcut`, if any.
    std::optional<QString> nameUsing(const GlobalShortcut& shortcut, const QString& except = {}) const;

    // While suspended nothing is grabbed, so a recorder sees the keys of a combination that is in use.
    void setGrabsSuspended(bool suspended);
    // Asks again for combinations another program held: it may have let them go since.
    void retryRefusedGrabs();

signals:
    void shortcutChanged(const QString& name);
    void problemChanged(const QString& name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
