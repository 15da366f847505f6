#include "platform/MessageBoxAlerts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Keys that were typed before the alert appeared (queued while a save ran, say) reach it in the first
// moments it is up; nobody reads an alert and answers it that fast, so keys are ignored until then.
constexpr qint64 typedAheadMilliseconds = 300;

class TypedAheadKeyFilter final : public QObject {
public:
    using QObject::QObject;
    void start() { m_shown.start(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool isKey =
            type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        return isKey && (!m_shown.isValid() || m_shown.elapsed() < typedAheadMilliseconds);
    }

private:
    QElapsedTimer m_shown;
};

} // namespace

int MessageBoxAlerts::runModal(const Alert& alert) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& title : alert.buttons) {
        const bool isCancel = title == QStringLiteral("Cancel");
        buttons.append(box.addButton(title, isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    if (buttons.isEmpty())
        buttons.append(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(alert.defaultButton, buttons.first())));
    TypedAheadKeyFilter typedAhead;
    QApplication::instance()->installEventFilter(&typedAhead);
    typedAhead.start();
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}
