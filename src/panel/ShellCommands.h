#pragma once

// The two commands a document window asks of the application: the clipboard import and the
// keyboard-controls panel. The application registers itself while it runs.
class ShellCommands {
public:
    virtual ~ShellCommands() = default;
    virtual void createTaskFromClipboard() = 0;
    virtual void toggleKeyboardControls() = 0;

    // The running application's commands, or none before it exists and after it is gone.
    static ShellCommands* shared() { return s_shared; }
    static void setShared(ShellCommands* commands) { s_shared = commands; }

private:
    static inline ShellCommands* s_shared = nullptr;
};
