#include "platform/shortcuts/PortalGlobalShortcuts.h"

#include "platform/LogCategories.h"
#include "platform/shortcuts/PortalShortcut.h"

#include <QDBusObjectPath>
#include <QtDebug>
#include <algorithm>
// Last: Xlib defines short macro names.
#include <X11/Xlib.h>

namespace {

QList<PortalShortcut> shortcutList(const QVariant& value) {
    return qdbus_cast<QList<PortalShortcut>>(value);
}

} // namespace

const QString PortalGlobalShortcuts::interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

PortalGlobalShortcuts::PortalGlobalShortcuts(QSettings& settings, const QDBusConnection& bus,
                                             QHash<QString, QString> descriptions, QObject* parent)
    : GlobalShortcuts(parent), m_store(settings), m_bus(bus), m_descriptions(std::move(descriptions)) {
    PortalShortcut::registerType();
    m_bus.connect(PortalRequest::service, PortalRequest::path, interface, QStringLiteral("Deactivated"), this,
                  SLOT(deactivated(QDBusMessage)));
    m_bus.connect(PortalRequest::service, PortalRequest::path, interface, QStringLiteral("ShortcutsChanged"),
                  this, SLOT(shortcutsChanged(QDBusMessage)));
}

std::optional<QString> PortalGlobalShortcuts::trigger(const GlobalShortcut& shortcut) {
    const auto keysym = x11KeysymForCarbonKeyCode(shortcut.carbonKeyCode);
    const char* key = keysym ? XKeysymToString(*keysym) : nullptr;
    if (!key)
        return std::nullopt;
    QStringList parts;
    const std::pair<int, const char*> modifiers[] = {{CarbonModifier::control, "CTRL"},
                                                     {CarbonModifier::option, "ALT"},
                                                     {CarbonModifier::shift, "SHIFT"},
                                                     {CarbonModifier::command, "LOGO"}};
    for (const auto& [flag, name] : modifiers) {
        if (shortcut.carbonModifiers & flag)
            parts.append(QLatin1String(name));
    }
    parts.append(QLatin1String(key));
    return parts.join(u'+');
}

void PortalGlobalShortcuts::define(const QString& name, const GlobalShortcut& initial) {
    const bool stored = m_store.define(name, initial);
    m_entries[name];
    if (stored)
        emit shortcutChanged(name);
}

std::optional<GlobalShortcut> PortalGlobalShortcuts::shortcut(const QString& name) const {
    return m_store.shortcut(name);
}

void PortalGlobalShortcuts::setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) {
    m_store.setShortcut(name, shortcut);
    m_entries[name];
    queueBind();
    emit shortcutChanged(name);
}

void PortalGlobalShortcuts::onKeyUp(const QString& name, std::function<void()> action) {
    m_entries[name].action = std::move(action);
    queueBind();
}

std::optional<QString> PortalGlobalShortcuts::problem(const QString& name) const {
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? std::nullopt : it->second.problem;
}

QString PortalGlobalShortcuts::displayText(const QString& name) const {
    return globalShortcutDisplayText(m_store.shortcut(name));
}

std::optional<QString> PortalGlobalShortcuts::nameUsing(const GlobalShortcut& shortcut,
                                                        const QString& except) const {
    for (const auto& [name, entry] : m_entries) {
        if (name != except && m_store.shortcut(name) == shortcut)
            return name;
    }
    return std::nullopt;
}

void PortalGlobalShortcuts::retryRefusedGrabs() {
    if (std::ranges::any_of(m_entries, [](const auto& entry) { return entry.second.problem.has_value(); }))
        queueBind();
}

void PortalGlobalShortcuts::queueBind() {
    // The actions are set one after another at start; one bind covers them all.
    if (m_bindQueued)
        return;
    m_bindQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bindQueued = false;
            if (m_session.isEmpty())
                createSessionThenBind();
            else
                bind();
        },
        Qt::QueuedConnection);
}

void PortalGlobalShortcuts::createSessionThenBind() {
    if (m_creatingSession)
        return;
    m_creatingSession = true;
    const QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::uniqueToken()}};
    PortalRequest::send(m_bus, interface, QStringLiteral("CreateSession"), {}, options, this,
                        [this](const PortalRequest::Answer& answer) {
                            m_creatingSession = false;
                            m_session = answer.results.value(QStringLiteral("session_handle")).toString();
                            if (answer.response == PortalRequest::success && !m_session.isEmpty())
                                return bind();
                            takeBindAnswer(answer);
                        });
}

void PortalGlobalShortcuts::bind() {
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                 QVariant::fromValue(shortcutsToBind()), QString()};
    PortalRequest::send(m_bus, interface, QStringLiteral("BindShortcuts"), arguments, {}, this,
                        [this](const PortalRequest::Answer& answer) { takeBindAnswer(answer); });
}

QList<PortalShortcut> PortalGlobalShortcuts::shortcutsToBind() const {
    QList<PortalShortcut> shortcuts;
    for (const auto& [name, entry] : m_entries) {
        if (!entry.action)
            continue;
        QVariantMap details{{QStringLiteral("description"), m_descriptions.value(name, name)}};
        const auto stored = m_store.shortcut(name);
        if (const auto preferred = stored ? trigger(*stored) : std::nullopt)
            details.insert(QStringLiteral("preferred_trigger"), *preferred);
        shortcuts.append({name, details});
    }
    return shortcuts;
}

void PortalGlobalShortcuts::takeBindAnswer(const PortalRequest::Answer& answer) {
    if (answer.response == PortalRequest::success)
        return takeTriggers(shortcutList(answer.results.value(QStringLiteral("shortcuts"))));
    const QString refusal =
        answer.response == PortalRequest::cancelled
            ? QStringLiteral("The shortcut was not set up: the desktop's dialog was cancelled.")
            : QStringLiteral("The desktop did not set up the shortcut%1.")
                  .arg(answer.errorMessage.isEmpty() ? QString()
                                                     : QStringLiteral(" (%1)").arg(answer.errorMessage));
    for (const auto& [name, entry] : m_entries) {
        if (entry.action)
            setProblem(name, refusal);
    }
}

void PortalGlobalShortcuts::takeTriggers(const QList<PortalShortcut>& bound) {
    for (const PortalShortcut& shortcut : bound) {
        if (m_entries.contains(shortcut.id))
            setProblem(shortcut.id,
                       problemFor(shortcut.id,
                                  shortcut.details.value(QStringLiteral("trigger_description")).toString()));
    }
}

std::optional<QString> PortalGlobalShortcuts::problemFor(const QString& name,
                                                         const QString& triggerDescription) const {
    const auto stored = m_store.shortcut(name);
    if (triggerDescription.isEmpty())
        return stored ? std::optional(QStringLiteral(
                            "Your desktop set no keys for this; set them in the desktop's settings."))
                      : std::nullopt;
    // Desktops describe triggers in their own words; the stored combination matches in either spelling.
    const QStringList spellings{globalShortcutDisplayText(stored),
                                stored ? trigger(*stored).value_or(QString()) : QString()};
    if (std::ranges::any_of(spellings, [&](const QString& s) {
            return s.compare(triggerDescription, Qt::CaseInsensitive) == 0;
        }))
        return std::nullopt;
    return QStringLiteral("Your desktop uses %1 for this; change it in the desktop's settings.")
        .arg(triggerDescription);
}

void PortalGlobalShortcuts::setProblem(const QString& name, const std::optional<QString>& problem) {
    Entry& entry = m_entries[name];
    if (entry.problem == problem)
        return;
    entry.problem = problem;
    if (problem)
        qCWarning(lcShortcuts).noquote() << QStringLiteral("%1: %2").arg(name, *problem);
    emit problemChanged(name);
}

void PortalGlobalShortcuts::deactivated(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    if (arguments.size() < 2 || arguments[0].value<QDBusObjectPath>().path() != m_session)
        return;
    const auto it = m_entries.find(arguments[1].toString());
    if (it == m_entries.end() || !it->second.action)
        return;
    // A copy: the action may replace itself.
    const auto action = it->second.action;
    action();
}

void PortalGlobalShortcuts::shortcutsChanged(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    if (arguments.size() >= 2 && arguments[0].value<QDBusObjectPath>().path() == m_session)
        takeTriggers(shortcutList(arguments[1]));
}
