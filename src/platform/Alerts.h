#pragma once

#include <QString>
#include <QStringList>

// An application-modal alert: a message, an informative text and buttons, the first one the default unless
// `defaultButton` names another (an alert whose first button throws work away defaults to a harmless one).
struct Alert {
    QString message;
    QString informativeText;
    QStringList buttons;
    qsizetype defaultButton = 0;
};

class Alerts {
public:
    virtual ~Alerts() = default;
    // Shows the alert and waits for an answer: the index of the chosen button, or -1 when it was dismissed
    // without one.
    virtual int runModal(const Alert& alert) = 0;
};
