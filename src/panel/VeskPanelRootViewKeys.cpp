// The keyboard map of a document window.
#include "core/session/SessionController.h"
#include "panel/DocumentWindow.h"
#include "panel/ShellCommands.h"
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelRootView.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace {

constexpr double burstWindow = 0.28;
constexpr Qt::KeyboardModifiers commandModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The key's character without modifiers, lower-cased: letters, "/" and "?" are all the map needs.
QString keyText(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key == Qt::Key_Slash)
        return QStringLiteral("/");
    if (key == Qt::Key_Question)
        return QStringLiteral("?");
    return event->text().toLower();
}

} // namespace

void VeskPanelRootView::recordKeyboardNavigationEvent(bool isRepeat) {
    const double now = std::chrono::duration<double>(m_scheduler.now()).count();
    const bool burst = isRepeat || (m_lastKeyboardNavigationTimestamp != 0 &&
                                    now - m_lastKeyboardNavigationTimestamp <= burstWindow);
    m_lastKeyboardNavigationTimestamp = now;
    m_keyboardNavigationBurstUntil = burst ? now + burstWindow : now;
}

// What the open editor would do with a standard editing key, if it can.
std::optional<std::function<void()>> VeskPanelRootView::editorAction(const QString& text, bool shift) {
    GrowingTextView* edit = editorTakingKeys();
    if (!edit)
        return std::nullopt;
    if (text == u"a")
        return [edit] { edit->selectAll(); };
    if (text == u"z" && !shift && edit->document()->isUndoAvailable())
        return [edit] { edit->undo(); };
    if (text == u"z" && shift && edit->document()->isRedoAvailable())
        return [edit] { edit->redo(); };
    if (text == u"x")
        return [edit] { edit->cut(); };
    if (text == u"c")
        return [edit] { edit->copy(); };
    if (text == u"v")
        return [edit] { edit->paste(); };
    return std::nullopt;
}

TabGroupWindow* VeskPanelRootView::tabGroup() const {
    return qobject_cast<TabGroupWindow*>(window());
}

std::optional<std::function<void()>> VeskPanelRootView::keyAction(const QKeyEvent* event) {
    if (m_isSearchFieldFocused && m_isSearchFieldFocused())
        return std::nullopt;
    const bool textEntry = m_session.selection() == SessionSelection::input() || m_session.inlineEditState();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & commandModifiers;
    const bool command = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const QString text = keyText(event);
    if (textEntry && command) {
        if (auto action = editorAction(text, shift))
            return action;
    }
    if (command)
        return commandKeyAction(event, text, shift, textEntry);
    return plainKeyAction(event, text, modifiers, textEntry);
}

std::optional<std::function<void()>>
VeskPanelRootView::commandKeyAction(const QKeyEvent* event, const QString& text, bool shift, bool textEntry) {
    SessionController& session = m_session;
    if (text == u"f")
        return [this] { emit searchFieldFocusRequested(); };
    if (text == u"z")
        return textEntry ? std::nullopt : std::optional<std::function<void()>>([&session, shift] {
            shift ? session.redo() : session.undo();
        });
    if (text == u"k" || event->key() == Qt::Key_Up)
        return [&session] { session.moveSelectedItemUp(); };
    if (text == u"j" || event->key() == Qt::Key_Down)
        return [&session] { session.moveSelectedItemDown(); };
    return std::nullopt;
}

std::optional<std::function<void()>> VeskPanelRootView::plainKeyAction(const QKeyEvent* event,
                                                                       const QString& text,
                                                                       Qt::KeyboardModifiers modifiers,
                                                                       bool textEntry) {
    SessionController& session = m_session;
    const bool isRepeat = event->isAutoRepeat();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return textEntry
                   ? std::nullopt
                   : std::optional<std::function<void()>>([&session] { session.startEditingSelectedItem(); });
    case Qt::Key_Space:
        return textEntry ? std::nullopt : std::optional<std::function<void()>>([&session] {
            session.toggleCompletionForSelectedItem();
        });
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return textEntry ? std::nullopt
                         : std::optional<std::function<void()>>([&session] { session.deleteSelectedItem(); });
    case Qt::Key_Escape:
        return std::nullopt;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (textEntry)
            return std::nullopt;
        const bool up = event->key() == Qt::Key_Up;
        return [this, up, isRepeat] {
            recordKeyboardNavigationEvent(isRepeat);
            up ? m_session.moveSelectionUp() : m_session.moveSelectionDown();
        };
    }
    default:
        break;
    }
    if (textEntry || text.isEmpty())
        return std::nullopt;
    if (event->text() == u"?" && modifiers == Qt::ShiftModifier) {
        return [this] {
            if (m_shellCommands)
                m_shellCommands->toggleKeyboardControls();
        };
    }
    return letterAction(text, modifiers & Qt::ShiftModifier, isRepeat);
}

std::optional<std::function<void()>> VeskPanelRootView::letterAction(const QString& text, bool shift,
                                                                     bool isRepeat) {
    SessionController& session = m_session;
    if (text == u"/")
        return [this] { emit searchFieldFocusRequested(); };
    if (text == u"h" || (text == u"l" && !shift)) {
        const bool next = text == u"l";
        return [this, next] {
            if (TabGroupWindow* group = tabGroup())
                next ? group->selectNextTab() : group->selectPreviousTab();
        };
    }
    if (text == u"j" || text == u"k") {
        const bool up = text == u"k";
        return [this, up, isRepeat] {
            recordKeyboardNavigationEvent(isRepeat);
            up ? m_session.moveSelectionUp() : m_session.moveSelectionDown();
        };
    }
    if (text == u"l")
        return [&session] { session.openFirstLinkForSelectedItem(); };
    if (text == u"n" && shift) {
        return [this] {
            if (m_shellCommands)
                m_shellCommands->createTaskFromClipboard();
        };
    }
    if (text == u"n")
        return [&session] { session.beginAddingNewItem(QString()); };
    if (text == u"t") {
        return [&session] {
            if (session.canMoveSelectedItemToNext())
                session.moveSelectedItemToNext();
            else if (session.canMoveSelectedItemToPending())
                session.moveSelectedItemToPending();
        };
    }
    return std::nullopt;
}

bool VeskPanelRootView::handleKeyDown(QKeyEvent* event) {
    const auto action = keyAction(event);
    if (action)
        (*action)();
    return action.has_value();
}
