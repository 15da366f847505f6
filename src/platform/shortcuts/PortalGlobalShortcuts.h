#pragma once

#include "core/Scheduler.h"
#include "platform/PortalRequest.h"
#include "platform/shortcuts/GlobalShortcutStore.h"
#include "platform/shortcuts/GlobalShortcuts.h"
#include "platform/shortcuts/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <chrono>
#include <map>

class DesktopPortal;

// The shortcuts of a session whose desktop offers the global-shortcut portal (Wayland), where no client may
// grab keys. The program binds its shortcuts in a portal session, proposing the stored combinations; the
// desktop decides the keys and may keep another one, which problem() then tells. A session takes one bind:
// new combinations, or another try after a refusal, get a new session, and so does a portal that restarted.
// A name is triggered when the desktop reports its shortcut released, or a while after it reports it
// pressed when no release follows.
class PortalGlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT

public:
    static const QString interface;
    // How long the desktop has to set the shortcuts up; it may be waiting for the user in a dialog.
    static constexpr std::chrono::seconds setUpTimeout{60};
    // How long after a press without a release it is triggered: some desktops report no release.
    static constexpr std::chrono::milliseconds releaseTimeout{500};

    // `descriptions` are what the desktop shows for each name in its settings; `portal` has answered.
    PortalGlobalShortcuts(QSettings& settings, const QDBusConnection& bus, const DesktopPortal& portal,
                          Scheduler& scheduler, QHash<QString, QString> descriptions,
                          QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    void define(const QString& name, const GlobalShortcut& initial) override;
    std::optional<GlobalShortcut> shortcut(const QString& name) const override;
    // Binds again in a new session, proposing the new combination.
    void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) override;
    void enable(const QString& name) override;
    std::optional<QString> problem(const QString& name) const override;
    bool isActive(const QString& name) const override;
    QString displayText(const QString& name) const override;
    std::optional<QString> nameUsing(const GlobalShortcut& shortcut,
                                     const QString& except = {}) const override;
    // The desktop holds the keys, not the program: there is nothing to let go.
    void setGrabsSuspended(bool) override {}
    // Binds again, in a new session, when the desktop refused or never answered.
    void retryRefusedGrabs() override;

    // The trigger the portal understands for a combination, "CTRL+ALT+space"; none for a key outside the
    // table.
    static std::optional<QString> trigger(const GlobalShortcut& shortcut);

private:
    enum class Press { none, held, ranWhileHeld };

    struct Entry {
        bool enabled = false;
        std::optional<QString> problem;
        // The last answer bound it on keys of the desktop's.
        bool bound = false;
        Press press = Press::none;
        Scheduler::Handle releaseTimeout;
    };

    void queueSetUp(bool retry);
    void setUpIfNeeded();
    void startSetUp(const QList<PortalShortcut>& shortcuts);
    void takeSession(const QString& session);
    void bind(const QList<PortalShortcut>& shortcuts, int generation);
    void finishSetUp(const PortalRequest::Answer& answer);
    void abandonSetUp();
    void closeSession();
    void forgetSession();
    QList<PortalShortcut> shortcutsToBind() const;
    void takeBindAnswer(const PortalRequest::Answer& answer);
    void takeTriggers(const QList<PortalShortcut>& bound);
    std::optional<QString> problemFor(const QString& name, const QString& triggerDescription) const;
    void setProblem(const QString& name, const std::optional<QString>& problem);
    Entry* boundEntry(const QDBusMessage& signal);
    static QString shortcutName(const QDBusMessage& signal);

    Q_SLOT void activated(const QDBusMessage& signal);
    Q_SLOT void deactivated(const QDBusMessage& signal);
    Q_SLOT void shortcutsChanged(const QDBusMessage& signal);
    Q_SLOT void sessionClosed(const QDBusMessage& signal);
    void portalVanished();

    GlobalShortcutStore m_store;
    QDBusConnection m_bus;
    Scheduler& m_scheduler;
    QHash<QString, QString> m_descriptions;
    std::map<QString, Entry> m_entries;
    QString m_session;
    // What the open session was asked to bind; a session takes one bind.
    std::optional<QList<PortalShortcut>> m_sessionShortcuts;
    // Counts set-ups, so the answers of one given up on are ignored.
    int m_generation = 0;
    bool m_settingUp = false;
    bool m_setUpAgain = false;
    bool m_refused = false;
    bool m_setUpQueued = false;
    bool m_retryQueued = false;
    Scheduler::Handle m_setUpTimeout;
};
