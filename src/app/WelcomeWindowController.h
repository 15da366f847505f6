#pragma once

#include "app/SmallWindow.h"

#include <QObject>
#include <QPointer>

// The window shown when no file is open: the icon, a line about the program and buttons to start a new
// file or open one. Made on first showing and kept.
class WelcomeWindowController final : public QObject {
    Q_OBJECT

public:
    explicit WelcomeWindowController(QObject* parent = nullptr);
    ~WelcomeWindowController() override;

    void showWindow();
    void hideWindow();
    void toggleWindow();
    bool isVisible() const;
    QWidget* window() const { return m_window; }

signals:
    void newFileRequested();
    void openFileRequested();
    // Once the window is made, so the application can give it its menu bar.
    void windowMade(QWidget* window);

private:
    void makeWindow();
    void refreshContent();

    QPointer<SmallWindow> m_window;
};
