#pragma once

#include <QWidget>

class AvailableAreaPlacement;

// A window of the program's own besides the document windows: the welcome window and the keyboard-controls
// panel. It asks the window manager for a dialog without minimise and maximise buttons; as some window
// managers offer them all the same, a small window that was minimised or maximised goes straight back. It
// has a fixed size, as large as its screen allows, and its content is rebuilt at each showing.
class SmallWindow : public QWidget {
    Q_OBJECT

public:
    // `type` is Qt::Dialog or Qt::Tool; `extraFlags` are added to it.
    SmallWindow(Qt::WindowType type, const QString& title, const QString& objectName,
                Qt::WindowFlags extraFlags = {});

    void replaceContent(QWidget* content);
    // Shown in front at this size, or as much of it as the screen allows; centred on the screen the first
    // time.
    void present(const QSize& size);

protected:
    void changeEvent(QEvent* event) override;

private:
    AvailableAreaPlacement* m_placement;
    bool m_hasBeenShown = false;
};
