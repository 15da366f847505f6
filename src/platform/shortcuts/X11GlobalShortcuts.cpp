#include "platform/shortcuts/X11GlobalShortcuts.h"

#include "platform/LogCategories.h"
#include "platform/shortcuts/GlobalShortcutStore.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtDebug>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// xkb.h names a struct member `explicit`.
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace {

const QString noX11Session = QStringLiteral("Global shortcuts need an X11 session.");

xcb_connection_t* x11Connection() {
    // A plain QCoreApplication (a command-line tool, a unit test) has no native interface at all.
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The server handles the requests of different clients in any order; after this round trip everything sent
// before it is done, so a released combination is free for other programs when the call returns.
void waitForServer(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

struct Grab {
    xcb_window_t root;
    xcb_keycode_t keycode;
    quint16 modifiers;

    auto operator<=>(const Grab&) const = default;
};

} // namespace

struct X11GlobalShortcuts::Private final : QAbstractNativeEventFilter {
    struct Entry {
        bool enabled = false;
        std::optional<QString> problem;
        // What is grabbed for the name: the key codes of its key on the current keymap and the modifiers.
        std::vector<xcb_keycode_t> keycodes;
        quint16 modifiers = 0;
    };

    Private(X11GlobalShortcuts* owner, QSettings& settings, const QString& whyNoOtherWay)
        : q(owner), store(settings),
          noX11Problem(whyNoOtherWay.isEmpty()
                           ? noX11Session
                           : noX11Session.chopped(1) + QStringLiteral(": ") + whyNoOtherWay) {}

    X11GlobalShortcuts* q;
    GlobalShortcutStore store;
    std::map<QString, Entry> entries;
    const QString noX11Problem;

    xcb_connection_t* connection = nullptr;
    std::vector<xcb_window_t> roots;
    xcb_key_symbols_t* keySymbols = nullptr;
    X11ModifierMasks masks;
    quint16 numLockMask = XCB_MOD_MASK_2;
    quint8 xkbFirstEvent = 0;
    bool canDetectAutoRepeat = false;
    bool keyboardRefreshQueued = false;
    bool suspended = false;

    std::set<Grab> held;
    // The press of a grabbed combination whose release runs the actions.
    std::optional<xcb_keycode_t> pressedKeycode;
    std::vector<QString> pressedNames;

    // The connection as long as the application that owns it is still there.
    xcb_connection_t* liveConnection() const {
        return connection && x11Connection() == connection ? connection : nullptr;
    }

    void setUpConnection();
    void readKeyboard();
    std::vector<xcb_keycode_t> keycodesFor(quint32 keysym) const;
    void apply();
    void releaseAll(xcb_connection_t* c);
    void setProblem(const QString& name, const std::optional<QString>& problem);
    void queueKeyboardRefresh();
    void setDetectableAutoRepeat(bool on);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool handlePress(const xcb_key_press_event_t* event);
    bool handleRelease(const xcb_key_release_event_t* event);
    bool isRoot(xcb_window_t window) const { return std::ranges::find(roots, window) != roots.end(); }
};

void X11GlobalShortcuts::Private::setUpConnection() {
    connection = x11Connection();
    if (!connection)
        return;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        roots.push_back(it.data->root);

    if (const auto* xkb = xcb_get_extension_data(connection, &xcb_xkb_id); xkb && xkb->present) {
        xkbFirstEvent = xkb->first_event;
        std::free(xcb_xkb_use_extension_reply(
            connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
            nullptr));
        // Changes nothing, only asks what the server supports.
        auto* reply = xcb_xkb_per_client_flags_reply(
            connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0),
            nullptr);
        canDetectAutoRepeat = reply && (reply->supported & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
        std::free(reply);
    }
    if (!canDetectAutoRepeat)
        qCWarning(lcShortcuts, "The X server cannot report a held key once; holding a shortcut may repeat "
                               "its action.");
    readKeyboard();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void X11GlobalShortcuts::Private::readKeyboard() {
    if (keySymbols)
        xcb_key_symbols_free(keySymbols);
    keySymbols = xcb_key_symbols_alloc(connection);
    masks = {};
    numLockMask = XCB_MOD_MASK_2;

    // Alt, Super and NumLock sit on whichever of Mod1…Mod5 the server's modifier map puts them.
    auto* reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!reply)
        return;
    const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    bool foundAlt = false, foundSuper = false, foundNumLock = false;
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto mask = static_cast<quint16>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = modifierKeys[modifier * perModifier + i];
            if (keycode == 0)
                continue;
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(keySymbols, keycode, column);
                if (!foundAlt && (keysym == XK_Alt_L || keysym == XK_Alt_R)) {
                    masks.alt = mask;
                    foundAlt = true;
                } else if (!foundSuper && (keysym == XK_Super_L || keysym == XK_Super_R)) {
                    masks.super = mask;
                    foundSuper = true;
                } else if (!foundNumLock && keysym == XK_Num_Lock) {
                    numLockMask = mask;
                    foundNumLock = true;
                }
            }
        }
    }
    std::free(reply);
}

std::vector<xcb_keycode_t> X11GlobalShortcuts::Private::keycodesFor(quint32 keysym) const {
    std::vector<xcb_keycode_t> keycodes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(keySymbols, keysym);
    for (const xcb_keycode_t* keycode = found; keycode && *keycode != XCB_NO_SYMBOL; ++keycode) {
        if (std::ranges::find(keycodes, *keycode) == keycodes.end())
            keycodes.push_back(*keycode);
    }
    std::free(found);
    return keycodes;
}

void X11GlobalShortcuts::Private::releaseAll(xcb_connection_t* c) {
    for (const Grab& grab : held)
        xcb_ungrab_key(c, grab.keycode, grab.root, grab.modifiers);
    held.clear();
    if (pressedKeycode)
        setDetectableAutoRepeat(false);
    pressedKeycode.reset();
    pressedNames.clear();
    waitForServer(c);
}

void X11GlobalShortcuts::Private::setDetectableAutoRepeat(bool on) {
    // Only while a shortcut is held: the flag holds for the whole connection, and with it Qt no longer marks
    // the repeated key presses of its windows as auto-repeat. During the hold the grab keeps every key from
    // the windows, so they never see the difference.
    if (!canDetectAutoRepeat)
        return;
    const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0).sequence);
    xcb_flush(connection);
}

void X11GlobalShortcuts::Private::apply() {
    xcb_connection_t* c = liveConnection();
    if (!c)
        return;
    if (suspended) {
        releaseAll(c);
        return;
    }

    // The grabs every named combination needs, with the lock variants: the server matches modifiers
    // exactly, and NumLock or CapsLock being on must not switch a shortcut off.
    const std::array<quint16, 4> locks{0, numLockMask, XCB_MOD_MASK_LOCK,
                                       static_cast<quint16>(numLockMask | XCB_MOD_MASK_LOCK)};
    std::map<Grab, std::vector<QString>> wanted;
    std::map<QString, std::optional<QString>> problems;
    for (auto& [name, entry] : entries) {
        entry.keycodes.clear();
        if (!entry.enabled)
            continue;
        const auto shortcut = store.shortcut(name);
        problems[name] = std::nullopt;
        if (!shortcut)
            continue;
        const QString text = globalShortcutDisplayText(shortcut);
        if (!hasSystemWideModifier(*shortcut)) {
            problems[name] =
                QStringLiteral("%1 cannot be used system-wide without Ctrl, Alt or Super.").arg(text);
            continue;
        }
        const auto keysym = x11KeysymForCarbonKeyCode(shortcut->carbonKeyCode);
        const auto keycodes = keysym ? keycodesFor(*keysym) : std::vector<xcb_keycode_t>{};
        if (keycodes.empty()) {
            problems[name] = QStringLiteral("%1 cannot be used: its key is not on this keyboard.").arg(text);
            continue;
        }
        entry.keycodes = keycodes;
        entry.modifiers = x11ModifierMask(shortcut->carbonModifiers, masks);
        for (const xcb_window_t root : roots) {
            for (const xcb_keycode_t keycode : keycodes) {
                for (const quint16 lock : locks)
                    wanted[Grab{root, keycode, static_cast<quint16>(entry.modifiers | lock)}].push_back(name);
            }
        }
    }

    for (auto it = held.begin(); it != held.end();) {
        if (wanted.contains(*it)) {
            ++it;
        } else {
            xcb_ungrab_key(c, it->keycode, it->root, it->modifiers);
            it = held.erase(it);
        }
    }
    // All requests first, then the checks, so the grabs cost one round trip.
    std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
    for (const auto& [grab, names] : wanted) {
        if (!held.contains(grab))
            requests.emplace_back(grab, xcb_grab_key_checked(c, 0, grab.root, grab.modifiers, grab.keycode,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::map<QString, int> refused;
    for (const auto& [grab, cookie] : requests) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            for (const QString& name : wanted[grab])
                refused.emplace(name, error->error_code);
            std::free(error);
        } else {
            held.insert(grab);
        }
    }
    // A combination holds all its lock variants or none, so it never works only while NumLock is off.
    for (const auto& [grab, names] : wanted) {
        if (held.contains(grab) &&
            std::ranges::all_of(names, [&](const QString& n) { return refused.contains(n); })) {
            xcb_ungrab_key(c, grab.keycode, grab.root, grab.modifiers);
            held.erase(grab);
        }
    }
    waitForServer(c);

    for (const auto& [name, errorCode] : refused) {
        entries[name].keycodes.clear();
        const QString text = globalShortcutDisplayText(store.shortcut(name));
        problems[name] =
            errorCode == XCB_ACCESS
                ? QStringLiteral("%1 is already used by another program. Choose another shortcut.").arg(text)
                : QStringLiteral("%1 could not be set up (X11 error %2).").arg(text).arg(errorCode);
    }
    for (const auto& [name, problem] : problems)
        setProblem(name, problem);
}

void X11GlobalShortcuts::Private::setProblem(const QString& name, const std::optional<QString>& problem) {
    Entry& entry = entries[name];
    if (entry.problem == problem)
        return;
    entry.problem = problem;
    if (problem)
        qCWarning(lcShortcuts).noquote() << QStringLiteral("%1: %2").arg(name, *problem);
    emit q->problemChanged(name);
}

void X11GlobalShortcuts::Private::queueKeyboardRefresh() {
    // A layout switch sends several notifications in a row; one refresh after them is enough.
    if (keyboardRefreshQueued)
        return;
    keyboardRefreshQueued = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            keyboardRefreshQueued = false;
            if (!liveConnection())
                return;
            readKeyboard();
            apply();
        },
        Qt::QueuedConnection);
}

bool X11GlobalShortcuts::Private::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    switch (type) {
    case XCB_KEY_PRESS:
        return handlePress(reinterpret_cast<const xcb_key_press_event_t*>(event));
    case XCB_KEY_RELEASE:
        return handleRelease(reinterpret_cast<const xcb_key_release_event_t*>(event));
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request != XCB_MAPPING_POINTER)
            queueKeyboardRefresh();
        return false;
    default:
        // Qt asks for the keyboard notifications of XKB; a new layout moves keys to other key codes.
        if (xkbFirstEvent != 0 && type == xkbFirstEvent) {
            const quint8 xkbType = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event)->xkbType;
            if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY)
                queueKeyboardRefresh();
        }
        return false;
    }
}

bool X11GlobalShortcuts::Private::handlePress(const xcb_key_press_event_t* event) {
    // The grabs report to the root window, so a key event there is one of ours.
    if (!isRoot(event->event))
        return false;
    const quint16 modifiers = event->state & 0xff & ~(numLockMask | XCB_MOD_MASK_LOCK);
    std::vector<QString> names;
    for (const auto& [name, entry] : entries) {
        if (entry.enabled && entry.modifiers == modifiers &&
            std::ranges::find(entry.keycodes, event->detail) != entry.keycodes.end())
            names.push_back(name);
    }
    if (names.empty())
        return false;
    // Turned on at the first press, well before the key starts repeating, so the hold ends in one release.
    if (pressedKeycode != event->detail)
        setDetectableAutoRepeat(true);
    pressedKeycode = event->detail;
    pressedNames = std::move(names);
    return true;
}

bool X11GlobalShortcuts::Private::handleRelease(const xcb_key_release_event_t* event) {
    // The modifiers may be up before the key, so the release is known by its key code alone.
    if (!isRoot(event->event) || pressedKeycode != event->detail)
        return false;
    pressedKeycode.reset();
    setDetectableAutoRepeat(false);
    for (const QString& name : std::exchange(pressedNames, {})) {
        // Out of the event filter: a receiver may open windows or run a dialog.
        QMetaObject::invokeMethod(
            q, [this, name] { emit q->triggered(name); }, Qt::QueuedConnection);
    }
    return true;
}

X11GlobalShortcuts::X11GlobalShortcuts(QSettings& settings, QObject* parent, const QString& whyNoOtherWay)
    : GlobalShortcuts(parent), d(std::make_unique<Private>(this, settings, whyNoOtherWay)) {
    // On Wayland, even run through XWayland, grabs would only see keys meant for X clients.
    if (whyNoOtherWay.isEmpty())
        d->setUpConnection();
}

X11GlobalShortcuts::~X11GlobalShortcuts() {
    if (xcb_connection_t* c = d->liveConnection())
        d->releaseAll(c);
    if (d->keySymbols)
        xcb_key_symbols_free(d->keySymbols);
}

void X11GlobalShortcuts::define(const QString& name, const GlobalShortcut& initial) {
    const bool stored = d->store.define(name, initial);
    d->entries[name];
    d->apply();
    if (stored)
        emit shortcutChanged(name);
}

std::optional<GlobalShortcut> X11GlobalShortcuts::shortcut(const QString& name) const {
    return d->store.shortcut(name);
}

void X11GlobalShortcuts::setShortcut(const QString& name, const std::optional<GlobalShortcut>& shortcut) {
    d->store.setShortcut(name, shortcut);
    d->entries[name];
    d->apply();
    emit shortcutChanged(name);
}

void X11GlobalShortcuts::enable(const QString& name) {
    d->entries[name].enabled = true;
    if (!d->connection) {
        static bool said = false;
        if (!std::exchange(said, true))
            qCWarning(lcShortcuts).noquote() << d->noX11Problem;
        return;
    }
    d->apply();
}

std::optional<QString> X11GlobalShortcuts::problem(const QString& name) const {
    if (!d->connection)
        return d->noX11Problem;
    const auto it = d->entries.find(name);
    return it == d->entries.end() ? std::nullopt : it->second.problem;
}

bool X11GlobalShortcuts::isActive(const QString& name) const {
    const auto it = d->entries.find(name);
    // A name keeps the key codes of its combination only while they are grabbed (or set aside for a
    // recorder).
    return d->liveConnection() && it != d->entries.end() && it->second.enabled &&
           !it->second.keycodes.empty();
}

QString X11GlobalShortcuts::displayText(const QString& name) const {
    return globalShortcutDisplayText(d->store.shortcut(name));
}

std::optional<QString> X11GlobalShortcuts::nameUsing(const GlobalShortcut& shortcut,
                                                     const QString& except) const {
    for (const auto& [name, entry] : d->entries) {
        if (name != except && d->store.shortcut(name) == shortcut)
            return name;
    }
    return std::nullopt;
}

void X11GlobalShortcuts::retryRefusedGrabs() {
    if (std::ranges::any_of(d->entries, [](const auto& entry) { return entry.second.problem.has_value(); }))
        d->apply();
}

void X11GlobalShortcuts::setGrabsSuspended(bool suspended) {
    if (d->suspended == suspended)
        return;
    d->suspended = suspended;
    d->apply();
}
