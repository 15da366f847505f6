#pragma once

#include "platform/PortalRequest.h"
#include "platform/shortcuts/GlobalShortcutStore.h"
#include "platform/shortcuts/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <map>

struct PortalShortcut;

// The shortcuts of a session whose desktop offers the global-shortcut portal (Wayland), where no client may
// grab keys. The program binds its shortcuts in one portal session, proposing the stored combinations; the
// desktop decides the keys and may keep another one, which problem() then tells. The action of a name runs
// when the desktop reports its shortcut released.
class PortalGlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT

public:
    static const QString interface;

    // `descriptions` are what the desktop shows for each name in its settings.
    PortalGlobalShortcuts(QSettings& settings, const QDBusConnection& bus,
                          QHash<QString, QString> descriptions, QObject* parent = nullptr);

    void define(const QString& name, const GlobalShortcut& initial) override;
    std::optional<GlobalShortcut> shortcut(const QString& name) const override;
    // Binds again, proposing the new combination.
    void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) override;
    void onKeyUp(const QString& name, std::function<void()> action) override;
    std::optional<QString> problem(const QString& name) const override;
    // Chosen only when the desktop's portal answers.
    std::optional<QString> unavailableReason() const override { return std::nullopt; }
    QString displayText(const QString& name) const override;
    std::optional<QString> nameUsing(const GlobalShortcut& shortcut,
                                     const QString& except = {}) const override;
    // The desktop holds the keys, not the program: there is nothing to let go.
    void setGrabsSuspended(bool) override {}
    // Binds again when the desktop refused.
    void retryRefusedGrabs() override;

    // The trigger the portal understands for a combination, "CTRL+ALT+space"; none for a key outside the
    // table.
    static std::optional<QString> trigger(const GlobalShortcut& shortcut);

private:
    struct Entry {
        std::function<void()> action;
        std::optional<QString> problem;
    };

    void queueBind();
    void createSessionThenBind();
    void bind();
    QList<PortalShortcut> shortcutsToBind() const;
    void takeBindAnswer(const PortalRequest::Answer& answer);
    void takeTriggers(const QList<PortalShortcut>& bound);
    std::optional<QString> problemFor(const QString& name, const QString& triggerDescription) const;
    void setProblem(const QString& name, const std::optional<QString>& problem);

    Q_SLOT void deactivated(const QDBusMessage& signal);
    Q_SLOT void shortcutsChanged(const QDBusMessage& signal);

    GlobalShortcutStore m_store;
    QDBusConnection m_bus;
    QHash<QString, QString> m_descriptions;
    std::map<QString, Entry> m_entries;
    QString m_session;
    bool m_creatingSession = false;
    bool m_bindQueued = false;
};
