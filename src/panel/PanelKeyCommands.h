#pragma once

#include "core/Scheduler.h"

#include <functional>
#include <optional>

class GrowingTextView;
enum class PanelCommand;
class QKeyEvent;
class SessionController;
class ShellCommands;
class TabGroupWindow;

// What a key of the program's key map does in a task list: an editor's own text command while text is
// being entered, else the list's command on the session, the application's shell or the window's tabs.
class PanelKeyCommands final {
public:
    // What the commands need of the list they serve.
    class List {
    public:
        virtual bool isSearchFieldFocused() const = 0;
        // The open editor, when it holds the keyboard focus of the window.
        virtual GrowingTextView* editorTakingKeys() = 0;
        virtual void requestSearchFieldFocus() = 0;
        virtual TabGroupWindow* tabGroup() const = 0;

    protected:
        ~List() = default;
    };

    using Action = std::function<void()>;

    // `shellCommands` may be null where no application runs; their keys then do nothing.
    PanelKeyCommands(SessionController& session, Scheduler& scheduler, ShellCommands* shellCommands,
                     List& list);

    // The action a key press stands for; none leaves the key to the menus or the focused widget.
    std::optional<Action> actionFor(const QKeyEvent* event);
    // Whether row-to-row moves come quickly enough that the reveal of each row should be brief.
    bool isKeyboardNavigationBurstActive() const;

private:
    std::optional<Action> editorAction(PanelCommand command);
    std::optional<Action> commandAction(PanelCommand command, bool isRepeat);
    std::optional<Action> tableAction(PanelCommand command);
    std::optional<Action> shellAction(void (ShellCommands::*command)());
    void recordKeyboardNavigationEvent(bool isRepeat);
    double nowSeconds() const;

    SessionController& m_session;
    Scheduler& m_scheduler;
    ShellCommands* m_shellCommands;
    List& m_list;
    double m_keyboardNavigationBurstUntil = 0;
    double m_lastKeyboardNavigationTimestamp = 0;
};
