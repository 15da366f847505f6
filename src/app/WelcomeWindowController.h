#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// The window shown when no file is open: the icon, a line about the program and buttons to start a new
// file or open one. Made on first showing and kept.
class WelcomeWindowController {
public:
    WelcomeWindowController(std::function<void()> onNewFile, std::function<void()> onOpenFile);
    ~WelcomeWindowController();

    void showWindow();
    void hideWindow();
    void toggleWindow();
    bool isVisible() const;
    QWidget* window() const { return m_window; }
    // Runs once the window is made, so the application can give it its menu bar.
    std::function<void(QWidget*)> onWindowMade;

private:
    void makeWindow();
    void refreshContent();

    std::function<void()> m_onNewFile;
    std::function<void()> m_onOpenFile;
    QPointer<QWidget> m_window;
};
