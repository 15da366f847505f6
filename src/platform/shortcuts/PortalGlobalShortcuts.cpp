/*
 * Binds the program's enabled shortcuts through the desktop's global-shortcut portal and turns its
 * signals into `triggered`. A set-up runs as queueSetUp, setUpIfNeeded, startSetUp
 * (CreateSession), takeSession, bind (BindShortcuts) and finishSetUp, after which takeBindAnswer
 * and takeTriggers record for each name whether it got keys and what problem to show. m_generation
 * ties each answer to its set-up, so answers of a set-up given up on by timeout, a closed session
 * or a vanished portal are dropped. Activated and Deactivated signals pass boundEntry, which
 * checks the session and that the name is enabled, then drive the press state and the release wait
 * of that name's entry.
 */
#include "platform/shortcuts/PortalGlobalShortcuts.h"

#include "platform/DesktopPortal.h"
#include "platform/LogCategories.h"
#include "platform/shortcuts/PortalShortcut.h"

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QtDebug>
#include <algorithm>
// Last: Xlib defines short macro names.
#include <X11/Xlib.h>

namespace {

// The interface of the session objects the portal creates: Close is sent on it and Closed is
// listened for on it.
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Reads the shortcut list of a BindShortcuts answer or a ShortcutsChanged signal; it needs
// registerType() to have run first.
QList<PortalShortcut> shortcutList(const QVariant& value) {
    return qdbus_cast<QList<PortalShortcut>>(value);
}

// In the recorder's words: the refusal of a whole bind and a shortcut left out of its answer read the same.
QString notSetUp(const QString& reason = {}) {
    // notSetUp() gives "The desktop did not set up the shortcut." and notSetUp("it did not
    // answer") gives "The desktop did not set up the shortcut (it did not answer).".
    return QStringLiteral("The desktop did not set up the shortcut%1.")
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
}

// Does not wait for an answer; used both for the open session and for a session that arrives after
// its set-up was given up.
void sendClose(const QDBusConnection& bus, const QString& session) {
    bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, session, sessionInterface,
                                                 QStringLiteral("Close")));
}

} // namespace

const QString PortalGlobalShortcuts::interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

PortalGlobalShortcuts::PortalGlobalShortcuts(QSettings& settings, const QDBusConnection& bus,
                                             const DesktopPortal& portal, Scheduler& scheduler,
                                             QHash<QString, QString> descriptions, QObject* parent)
    : GlobalShortcuts(parent), m_store(settings), m_bus(bus), m_scheduler(scheduler),
      m_descriptions(std::move(descriptions)) {
    // Done before any call or signal so the shortcut lists can be marshalled both ways.
    PortalShortcut::registerType();
    // All three signals come on the fixed portal path for every session, so each slot checks the
    // session handle itself.
    for (const auto& [name, slot] : {std::pair{"Activated", SLOT(activated(QDBusMessage))},
                                     {"Deactivated", SLOT(deactivated(QDBusMessage))},
                                     {"ShortcutsChanged", SLOT(shortcutsChanged(QDBusMessage))}})
        m_bus.connect(PortalRequest::service, PortalRequest::path, interface, QLatin1String(name), this,
                      slot);
    // A vanished portal drops the session; a returning one gets a fresh set-up for the enabled
    // names.
    connect(&portal, &DesktopPortal::vanished, this, &PortalGlobalShortcuts::portalVanished);
    connect(&portal, &DesktopPortal::returned, this, [this] { queueSetUp(false); });
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() {
    // The scheduled callbacks capture this (and, for releases, entry pointers), so none may run
    // after destruction.
    m_setUpTimeout.cancel();
    for (auto& [name, entry] : m_entries)
        entry.releaseTimeout.cancel();
}

std::optional<QString> PortalGlobalShortcuts::trigger(const GlobalShortcut& shortcut) {
    // For Control+Shift with the space key the result is "CTRL+SHIFT+space": the modifiers in the
    // table's order, then the X keysym name.
    const auto keysym = x11KeysymForCarbonKeyCode(shortcut.carbonKeyCode);
    const char* key = keysym ? XKeysymToString(*keysym) : nullptr;
    // Without a keysym or a name for it there is no trigger, and the shortcut is proposed without
    // preferred_trigger.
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
    // Creates the entry, disabled, so later answers and nameUsing find it; nothing is bound until
    // enable().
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
    // When the name is enabled and its trigger text changed, the list differs from
    // m_sessionShortcuts and setUpIfNeeded opens a new session.
    queueSetUp(false);
    emit shortcutChanged(name);
}

void PortalGlobalShortcuts::enable(const QString& name) {
    m_entries[name].enabled = true;
    queueSetUp(false);
}

std::optional<QString> PortalGlobalShortcuts::problem(const QString& name) const {
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? std::nullopt : it->second.problem;
}

bool PortalGlobalShortcuts::isActive(const QString& name) const {
    const auto it = m_entries.find(name);
    // False while a set-up is in flight or after a refusal, even though the bound flags of an
    // earlier answer may still be set.
    return !m_session.isEmpty() && !m_settingUp && !m_refused && it != m_entries.end() &&
           it->second.enabled && it->second.bound;
}

QString PortalGlobalShortcuts::displayText(const QString& name) const {
    return globalShortcutDisplayText(m_store.shortcut(name));
}

std::optional<QString> PortalGlobalShortcuts::nameUsing(const GlobalShortcut& shortcut,
                                                        const QString& except) const {
    // Compares stored combinations only, not the keys the desktop actually chose.
    for (const auto& [name, entry] : m_entries) {
        if (name != except && m_store.shortcut(name) == shortcut)
            return name;
    }
    return std::nullopt;
}

void PortalGlobalShortcuts::retryRefusedGrabs() {
    // What the desktop chose in an answer stays until the user changes it there: asking again would only
    // open its dialog again.
    if (m_refused)
        queueSetUp(true);
}

void PortalGlobalShortcuts::queueSetUp(bool retry) {
    // A retry asked for stays asked for even when plain requests are merged into the same queued
    // pass.
    m_retryQueued = m_retryQueued || retry;
    // The names are enabled one after another at start; one set-up covers them all.
    if (std::exchange(m_setUpQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass so a call made during setUpIfNeeded queues another one.
            m_setUpQueued = false;
            setUpIfNeeded();
        },
        Qt::QueuedConnection);
}

void PortalGlobalShortcuts::setUpIfNeeded() {
    // Taken even when nothing is bound, so a retry asked for with no enabled names does not
    // linger.
    const bool retry = std::exchange(m_retryQueued, false);
    const QList<PortalShortcut> shortcuts = shortcutsToBind();
    if (shortcuts.isEmpty())
        return;
    // The running set-up binds the old list; m_setUpAgain makes finishSetUp queue another pass
    // when it ends.
    if (m_settingUp) {
        m_setUpAgain = true;
        return;
    }
    // A session takes one bind, so an unchanged list is not bound again unless retrying; after a
    // close m_sessionShortcuts is empty and every list differs.
    if (retry || m_sessionShortcuts != shortcuts)
        startSetUp(shortcuts);
}

void PortalGlobalShortcuts::startSetUp(const QList<PortalShortcut>& shortcuts) {
    closeSession();
    // Each answer callback compares its own number with m_generation and drops itself once the
    // set-up was given up.
    const int generation = ++m_generation;
    m_settingUp = true;
    m_setUpTimeout = m_scheduler.after(setUpTimeout, [this] { abandonSetUp(); });
    const QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::uniqueToken()}};
    PortalRequest::send(m_bus, interface, QStringLiteral("CreateSession"), {}, options, this,
                        [this, generation, shortcuts](const PortalRequest::Answer& answer) {
                            const QString session =
                                answer.results.value(QStringLiteral("session_handle")).toString();
                            if (generation != m_generation) {
                                // A late answer may still have opened a session on the portal's
                                // side, so it is closed rather than left open.
                                if (!session.isEmpty())
                                    sendClose(m_bus, session);
                                return;
                            }
                            // A success without a handle has no shortcuts in its results, so
                            // takeBindAnswer marks every enabled name as not set up.
                            if (answer.response != PortalRequest::success || session.isEmpty())
                                return finishSetUp(answer);
                            takeSession(session);
                            bind(shortcuts, generation);
                        });
}

void PortalGlobalShortcuts::takeSession(const QString& session) {
    m_session = session;
    // sessionClosed still compares the path, as one slot serves whichever session is current.
    m_bus.connect(PortalRequest::service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(sessionClosed(QDBusMessage)));
}

void PortalGlobalShortcuts::bind(const QList<PortalShortcut>& shortcuts, int generation) {
    // Recorded when sent: the session has taken its one bind whatever the answer.
    m_sessionShortcuts = shortcuts;
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                 QVariant::fromValue(shortcuts), QString()};
    PortalRequest::send(m_bus, interface, QStringLiteral("BindShortcuts"), arguments, {}, this,
                        [this, generation](const PortalRequest::Answer& answer) {
                            // An answer arriving after a timeout or a closed session is ignored.
                            if (generation == m_generation)
                                finishSetUp(answer);
                        });
}

void PortalGlobalShortcuts::finishSetUp(const PortalRequest::Answer& answer) {
    // Every end of a set-up passes here (answer, refusal, timeout, closed session), so the flag
    // and the timer never outlive it.
    m_settingUp = false;
    m_setUpTimeout.cancel();
    takeBindAnswer(answer);
    // Changes made while the set-up ran are bound now, in a new session since the list differs.
    if (std::exchange(m_setUpAgain, false))
        queueSetUp(false);
}

void PortalGlobalShortcuts::abandonSetUp() {
    if (!m_settingUp)
        return;
    // Moved on first so the answer, if it still comes, is dropped and its session closed.
    ++m_generation;
    closeSession();
    // Without a response it counts as a refusal, so m_refused is set and retryRefusedGrabs can try
    // again.
    finishSetUp({std::nullopt, {}, {}, QStringLiteral("it did not answer")});
}

// Unlike forgetSession, also tells the portal; forgetSession alone is for a session already gone.
void PortalGlobalShortcuts::closeSession() {
    if (!m_session.isEmpty())
        sendClose(m_bus, m_session);
    forgetSession();
}

void PortalGlobalShortcuts::forgetSession() {
    if (!m_session.isEmpty())
        m_bus.disconnect(PortalRequest::service, m_session, sessionInterface, QStringLiteral("Closed"), this,
                         SLOT(sessionClosed(QDBusMessage)));
    m_session.clear();
    // Reset so the next set-up binds even an unchanged list.
    m_sessionShortcuts.reset();
}

QList<PortalShortcut> PortalGlobalShortcuts::shortcutsToBind() const {
    QList<PortalShortcut> shortcuts;
    for (const auto& [name, entry] : m_entries) {
        if (!entry.enabled)
            continue;
        // The desktop shows the description given at construction, or the name itself when there
        // is none.
        QVariantMap details{{QStringLiteral("description"), m_descriptions.value(name, name)}};
        const auto stored = m_store.shortcut(name);
        // With no stored combination or no trigger for it, no keys are proposed and the desktop
        // chooses.
        if (const auto preferred = stored ? trigger(*stored) : std::nullopt)
            details.insert(QStringLiteral("preferred_trigger"), *preferred);
        // m_entries is a std::map, so the list is in name order and compares equal to
        // m_sessionShortcuts when nothing changed.
        shortcuts.append({name, details});
    }
    return shortcuts;
}

void PortalGlobalShortcuts::takeBindAnswer(const PortalRequest::Answer& answer) {
    // A refusal leaves the bound flags as they were; isActive answers false through m_refused
    // instead.
    m_refused = answer.response != PortalRequest::success;
    if (!m_refused) {
        // A desktop may bind fewer than were asked for, or none; those left out do not work.
        const QList<PortalShortcut> bound = shortcutList(answer.results.value(QStringLiteral("shortcuts")));
        for (auto& [name, entry] : m_entries) {
            if (entry.enabled && std::ranges::find(bound, name, &PortalShortcut::id) == bound.end()) {
                entry.bound = false;
                setProblem(name, notSetUp());
            }
        }
        // Names that are in the answer get their bound flag and problem from their trigger
        // description.
        return takeTriggers(bound);
    }
    // Cancellation has its own sentence; any other refusal adds the portal's error message when
    // there is one.
    const QString refusal =
        answer.response == PortalRequest::cancelled
            ? QStringLiteral("The shortcut was not set up: the desktop's dialog was cancelled.")
            : notSetUp(answer.errorMessage);
    for (const auto& [name, entry] : m_entries) {
        if (entry.enabled)
            setProblem(name, refusal);
    }
}

void PortalGlobalShortcuts::takeTriggers(const QList<PortalShortcut>& bound) {
    for (const PortalShortcut& shortcut : bound) {
        const auto entry = m_entries.find(shortcut.id);
        // Ids not defined here are skipped.
        if (entry == m_entries.end())
            continue;
        const QString keys = shortcut.details.value(QStringLiteral("trigger_description")).toString();
        // An empty trigger_description means the desktop holds the shortcut on no keys, so it
        // counts as unbound.
        entry->second.bound = !keys.isEmpty();
        setProblem(shortcut.id, problemFor(shortcut.id, keys));
    }
}

std::optional<QString> PortalGlobalShortcuts::problemFor(const QString& name,
                                                         const QString& triggerDescription) const {
    const auto stored = m_store.shortcut(name);
    // With a stored combination, having no keys is a problem to tell; with none stored, it is
    // expected.
    if (triggerDescription.isEmpty())
        return stored ? std::optional(QStringLiteral(
                            "Your desktop set no keys for this; set them in the desktop's settings."))
                      : std::nullopt;
    // Desktops describe triggers in their own words; the stored combination matches in either spelling.
    const QStringList spellings{globalShortcutDisplayText(stored),
                                stored ? trigger(*stored).value_or(QString()) : QString()};
    // For a stored Ctrl+Alt+Space, "ctrl+alt+space" matches the portal spelling case-insensitively
    // and gives no problem, while "Super+K" gives "Your desktop uses Super+K for this; …".
    if (std::ranges::any_of(spellings, [&](const QString& s) {
            return s.compare(triggerDescription, Qt::CaseInsensitive) == 0;
        }))
        return std::nullopt;
    return QStringLiteral("Your desktop uses %1 for this; change it in the desktop's settings.")
        .arg(triggerDescription);
}

void PortalGlobalShortcuts::setProblem(const QString& name, const std::optional<QString>& problem) {
    Entry& entry = m_entries[name];
    // An unchanged problem neither logs nor emits, so repeated answers do not repeat warnings.
    if (entry.problem == problem)
        return;
    entry.problem = problem;
    if (problem)
        qCWarning(lcShortcuts).noquote() << QStringLiteral("%1: %2").arg(name, *problem);
    emit problemChanged(name);
}

// The shortcut id of an Activated or Deactivated signal, whose arguments boundEntry() checked.
QString PortalGlobalShortcuts::shortcutName(const QDBusMessage& signal) {
    // Argument 0 is the session handle, argument 1 the shortcut id.
    return signal.arguments()[1].toString();
}

PortalGlobalShortcuts::Entry* PortalGlobalShortcuts::boundEntry(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    // Signals of other sessions, and any with too few arguments, are ignored.
    if (m_session.isEmpty() || arguments.size() < 2 ||
        arguments[0].value<QDBusObjectPath>().path() != m_session)
        return nullptr;
    const auto it = m_entries.find(shortcutName(signal));
    // A disabled name never triggers, even if the desktop still binds it.
    return it == m_entries.end() || !it->second.enabled ? nullptr : &it->second;
}

void PortalGlobalShortcuts::activated(const QDBusMessage& signal) {
    Entry* entry = boundEntry(signal);
    if (!entry)
        return;
    entry->press = Press::held;
    // A repeated Activated restarts the wait rather than adding a second trigger.
    entry->releaseTimeout.cancel();
    // The entry pointer stays valid because std::map never moves its elements, and the destructor
    // cancels the timer.
    entry->releaseTimeout = m_scheduler.after(releaseTimeout, [this, entry, name = shortcutName(signal)] {
        if (entry->press != Press::held)
            return;
        // Press at 0 ms, release at 200 ms: one trigger, on release; release at 800 ms: one
        // trigger at 500 ms, none on release.
        entry->press = Press::ranWhileHeld;
        emit triggered(name);
    });
}

void PortalGlobalShortcuts::deactivated(const QDBusMessage& signal) {
    Entry* entry = boundEntry(signal);
    if (!entry)
        return;
    // Cancelled so the wait cannot trigger again after the release; a release with no recorded
    // press still triggers.
    entry->releaseTimeout.cancel();
    // Held past the wait, it was already triggered for this press.
    if (std::exchange(entry->press, Press::none) != Press::ranWhileHeld)
        emit triggered(shortcutName(signal));
}

void PortalGlobalShortcuts::shortcutsChanged(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    // The desktop may change the keys later in its settings; the new descriptions update bound and
    // problem as a bind answer does.
    if (!m_session.isEmpty() && arguments.size() >= 2 &&
        arguments[0].value<QDBusObjectPath>().path() == m_session)
        takeTriggers(shortcutList(arguments[1]));
}

void PortalGlobalShortcuts::sessionClosed(const QDBusMessage& signal) {
    if (signal.path() != m_session)
        return;
    const bool wasWorking = !m_settingUp && !m_refused;
    forgetSession();
    // A working session closed by the desktop is replaced at once; after a refusal the next try
    // waits for retryRefusedGrabs.
    if (wasWorking)
        return queueSetUp(false);
    // Closed before its bind was answered: that answer will not come.
    if (m_settingUp) {
        ++m_generation;
        // The bind answer is dropped, and the ended response counts as a refusal: each enabled
        // name reads "The desktop did not set up the shortcut.".
        finishSetUp({PortalRequest::ended, {}, {}, {}});
    }
}

void PortalGlobalShortcuts::portalVanished() {
    // Its sessions and unanswered requests ended with it; a new session waits until it is back.
    ++m_generation;
    // Unlike finishSetUp, this leaves problems and m_refused as they were; the portal's return
    // queues the next set-up.
    m_settingUp = false;
    m_setUpTimeout.cancel();
    forgetSession();
}
