#pragma once

#include "platform/shortcuts/GlobalShortcutStore.h"
#include "platform/shortcuts/GlobalShortcuts.h"

#include <functional>
#include <map>
#include <memory>

class DesktopPortal;

// The shortcuts of a Wayland session while the desktop's portal is still asked what it offers: the
// combinations are kept in the settings meanwhile, and the backend made once the portal has answered (its
// global-shortcut portal, or none that works) gets the definitions and actions given so far and serves from
// then on. A portal slow to answer is said to be so under each shortcut, and asked again when the settings
// show them.
class SessionGlobalShortcuts final : public GlobalShortcuts {
    Q_OBJECT

public:
    using MakeBackend = std::function<std::unique_ptr<GlobalShortcuts>()>;

    SessionGlobalShortcuts(QSettings& settings, DesktopPortal& portal, MakeBackend makeBackend,
                           QObject* parent = nullptr);
    ~SessionGlobalShortcuts() override;

    void define(const QString& name, const GlobalShortcut& initial) override;
    std::optional<GlobalShortcut> shortcut(const QString& name) const override;
    void setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) override;
    void enable(const QString& name) override;
    std::optional<QString> problem(const QString& name) const override;
    bool isActive(const QString& name) const override;
    QString displayText(const QString& name) const override;
    std::optional<QString> nameUsing(const GlobalShortcut& shortcut,
                                     const QString& except = {}) const override;
    void setGrabsSuspended(bool suspended) override;
    void retryRefusedGrabs() override;

private:
    struct Definition {
        GlobalShortcut initial;
        bool enabled = false;
    };

    void followPortal();
    void takeBackend(std::unique_ptr<GlobalShortcuts> backend);

    DesktopPortal& m_portal;
    MakeBackend m_makeBackend;
    GlobalShortcutStore m_store;
    std::map<QString, Definition> m_definitions;
    std::unique_ptr<GlobalShortcuts> m_backend;
};
