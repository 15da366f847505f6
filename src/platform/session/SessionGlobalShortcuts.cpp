/*
 * Serves named global shortcuts from the settings store until the desktop portal knows whether it
 * offers the global-shortcut interface, then hands them to a backend the factory builds once. Each
 * define and enable is kept in m_definitions so that takeBackend can replay it. From then on every
 * call is forwarded, and the backend's three signals are re-emitted as this object's own.
 */
#include "platform/session/SessionGlobalShortcuts.h"

#include "platform/DesktopPortal.h"
#include "platform/shortcuts/PortalGlobalShortcuts.h"

SessionGlobalShortcuts::SessionGlobalShortcuts(QSettings& settings, DesktopPortal& portal,
                                               MakeBackend makeBackend, QObject* parent)
    : GlobalShortcuts(parent), m_portal(portal), m_makeBackend(std::move(makeBackend)), m_store(settings) {
    connect(&m_portal, &DesktopPortal::knowledgeChanged, this, &SessionGlobalShortcuts::followPortal);
    // Called right away, since the portal may already know, and then no knowledgeChanged would
    // follow.
    followPortal();
}

SessionGlobalShortcuts::~SessionGlobalShortcuts() = default;

void SessionGlobalShortcuts::followPortal() {
    if (m_backend)
        return;
    // Only a known interface builds the backend. In any other state the store keeps serving, and
    // each defined name is told that its problem text may have changed.
    if (m_portal.knowledge(PortalGlobalShortcuts::interface) == DesktopPortal::Knowledge::known) {
        disconnect(&m_portal, &DesktopPortal::knowledgeChanged, this, &SessionGlobalShortcuts::followPortal);
        return takeBackend(m_makeBackend());
    }
    for (const auto& [name, definition] : m_definitions)
        emit problemChanged(name);
}

void SessionGlobalShortcuts::takeBackend(std::unique_ptr<GlobalShortcuts> backend) {
    m_backend = std::move(backend);
    connect(m_backend.get(), &GlobalShortcuts::shortcutChanged, this, &GlobalShortcuts::shortcutChanged);
    connect(m_backend.get(), &GlobalShortcuts::problemChanged, this, &GlobalShortcuts::problemChanged);
    connect(m_backend.get(), &GlobalShortcuts::triggered, this, &GlobalShortcuts::triggered);
    // Names are replayed in std::map order. Each is defined with its initial combination and then
    // enabled if enable() came before the backend existed.
    for (const auto& [name, definition] : m_definitions) {
        m_backend->define(name, definition.initial);
        if (definition.enabled)
            m_backend->enable(name);
        // What the recorders show may have changed with the backend.
        emit problemChanged(name);
    }
}

void SessionGlobalShortcuts::define(const QString& name, const GlobalShortcut& initial) {
    // Recorded in every case; without a backend this entry is also what nameUsing scans.
    m_definitions[name].initial = initial;
    if (m_backend)
        return m_backend->define(name, initial);
    // The store writes only when nothing is stored yet, so shortcutChanged fires for a first
    // definition and never over a stored or cleared one.
    if (m_store.define(name, initial))
        emit shortcutChanged(name);
}

std::optional<GlobalShortcut> SessionGlobalShortcuts::shortcut(const QString& name) const {
    return m_backend ? m_backend->shortcut(name) : m_store.shortcut(name);
}

void SessionGlobalShortcuts::setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) {
    if (m_backend)
        return m_backend->setShortcut(name, shortcut);
    m_store.setShortcut(name, shortcut);
    emit shortcutChanged(name);
}

void SessionGlobalShortcuts::enable(const QString& name) {
    m_definitions[name].enabled = true;
    if (m_backend)
        m_backend->enable(name);
}

std::optional<QString> SessionGlobalShortcuts::problem(const QString& name) const {
    if (m_backend)
        return m_backend->problem(name);
    // Before the backend, only an unanswered portal is a problem; every other state gives none.
    if (m_portal.knowledge(PortalGlobalShortcuts::interface) == DesktopPortal::Knowledge::unanswered)
        return QStringLiteral("The desktop did not answer when Vesk asked about global shortcuts; they are "
                              "set up once it does.");
    return std::nullopt;
}

bool SessionGlobalShortcuts::isActive(const QString& name) const {
    return m_backend && m_backend->isActive(name);
}

QString SessionGlobalShortcuts::displayText(const QString& name) const {
    return globalShortcutDisplayText(shortcut(name));
}

std::optional<QString> SessionGlobalShortcuts::nameUsing(const GlobalShortcut& shortcut,
                                                         const QString& except) const {
    if (m_backend)
        return m_backend->nameUsing(shortcut, except);
    // A cleared or undecodable entry reads as none, which never equals the shortcut, so it is
    // never reported as in use.
    for (const auto& [name, definition] : m_definitions) {
        if (name != except && m_store.shortcut(name) == shortcut)
            return name;
    }
    return std::nullopt;
}

void SessionGlobalShortcuts::setGrabsSuspended(bool suspended) {
    if (m_backend)
        m_backend->setGrabsSuspended(suspended);
}

void SessionGlobalShortcuts::retryRefusedGrabs() {
    // Before a backend nothing was refused, so the portal is asked again instead, since its answer
    // is what the backend waits for.
    if (m_backend)
        m_backend->retryRefusedGrabs();
    else
        m_portal.askAgain();
}
