#include "platform/session/SessionGlobalShortcuts.h"

#include "platform/DesktopPortal.h"

SessionGlobalShortcuts::SessionGlobalShortcuts(QSettings& settings, const DesktopPortal& portal,
                                               MakeBackend makeBackend, QObject* parent)
    : GlobalShortcuts(parent), m_store(settings) {
    if (portal.isReady()) {
        takeBackend(makeBackend());
        return;
    }
    connect(
        &portal, &DesktopPortal::ready, this,
        [this, makeBackend = std::move(makeBackend)] { takeBackend(makeBackend()); },
        Qt::SingleShotConnection);
}

SessionGlobalShortcuts::~SessionGlobalShortcuts() = default;

void SessionGlobalShortcuts::takeBackend(std::unique_ptr<GlobalShortcuts> backend) {
    m_backend = std::move(backend);
    connect(m_backend.get(), &GlobalShortcuts::shortcutChanged, this, &GlobalShortcuts::shortcutChanged);
    connect(m_backend.get(), &GlobalShortcuts::problemChanged, this, &GlobalShortcuts::problemChanged);
    connect(m_backend.get(), &GlobalShortcuts::triggered, this, &GlobalShortcuts::triggered);
    for (const auto& [name, definition] : m_definitions) {
        m_backend->define(name, definition.initial);
        if (definition.enabled)
            m_backend->enable(name);
        // What the recorders show may have changed with the backend.
        emit problemChanged(name);
    }
}

void SessionGlobalShortcuts::define(const QString& name, const GlobalShortcut& initial) {
    m_definitions[name].initial = initial;
    if (m_backend)
        return m_backend->define(name, initial);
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
    return m_backend ? m_backend->problem(name) : std::nullopt;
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
    if (m_backend)
        m_backend->retryRefusedGrabs();
}
