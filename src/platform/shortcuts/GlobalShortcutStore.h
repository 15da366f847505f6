#pragma once

#include "platform/shortcuts/GlobalShortcut.h"

#include <QSettings>
#include <QString>
#include <optional>

// The settings entries of the named shortcuts. Each lives under keyPrefix followed by the name, as a string
// holding {"carbonKeyCode": …, "carbonModifiers": …}, or false once the user cleared it.
class GlobalShortcutStore {
public:
    static constexpr const char* keyPrefix = "KeyboardShortcuts_";

    explicit GlobalShortcutStore(QSettings& settings);

    static QString key(const QString& name);

    // Stores the initial combination when nothing is stored under the name yet, and says whether it did; a
    // cleared shortcut stays cleared.
    bool define(const QString& name, const GlobalShortcut& initial);
    // None when cleared, absent, or when the stored value does not decode.
    std::optional<GlobalShortcut> shortcut(const QString& name) const;
    // None stores false.
    void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut);

private:
    QSettings& m_settings;
};
