#pragma once

#include <QLayout>
#include <QWidget>

// What the welcome window and the keyboard-controls panel share: content rebuilt at each showing, and
// coming to the front.
namespace SmallWindows {

inline void replaceContent(QWidget* window, QWidget* content) {
    QLayout* layout = window->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(content);
}

inline void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace SmallWindows
