#pragma once

// The two commands a document window asks of the application: the clipboard import and the
// keyboard-controls panel. The application hands itself to every window it opens.
class ShellCommands {
public:
    virtual ~ShellCommands() = default;
    virtual void createTaskFromClipboard() = 0;
    virtual void toggleKeyboardControls() = 0;
};
