// The list's keys, as its key commands read them.
#include "panel/TabGroupWindow.h"
#include "panel/VeskPanelRootView.h"

// The burst is active while the key commands report one.
bool VeskPanelRootView::isKeyboardNavigationBurstActive() const {
    return m_keyCommands.isKeyboardNavigationBurstActive();
}

// Counts as focused only when a focus query has been set and it answers true. With no query set,
// the field is treated as unfocused.
bool VeskPanelRootView::isSearchFieldFocused() const {
    return m_isSearchFieldFocused && m_isSearchFieldFocused();
}

void VeskPanelRootView::requestSearchFieldFocus() {
    emit searchFieldFocusRequested();
}

TabGroupWindow* VeskPanelRootView::tabGroup() const {
    return qobject_cast<TabGroupWindow*>(window());
}

std::optional<std::function<void()>> VeskPanelRootView::keyAction(const QKeyEvent* event) {
    return m_keyCommands.actionFor(event);
}

// Runs the action mapped to the key, if there is one, and returns whether one existed, so keys
// with no action can be passed on.
bool VeskPanelRootView::handleKeyDown(QKeyEvent* event) {
    const auto action = keyAction(event);
    if (action)
        (*action)();
    return action.has_value();
}
