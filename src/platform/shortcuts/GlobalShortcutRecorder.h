#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class GlobalShortcuts;
class QLabel;
class QLineEdit;
class QToolButton;

// Shows the combination of one named shortcut and lets the user record a new one or clear it. Clicking the
// field starts recording; the next key pressed with Ctrl, Alt or Super (Shift may be added) becomes the
// shortcut. Escape stops recording, Backspace or Delete alone clears. Changes go through
// GlobalShortcuts::setShortcut, which stores and grabs them. A combination refused while recording, or one
// that cannot work system-wide, is explained under the field. Showing a recorder asks again for combinations
// another program held.
class GlobalShortcutRecorder final : public QWidget {
    Q_OBJECT

public:
    GlobalShortcutRecorder(GlobalShortcuts& shortcuts, const QString& name, QWidget* parent = nullptr);
    ~GlobalShortcutRecorder() override;

    QString name() const { return m_name; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class KeyField;

    void startRecording();
    void stopRecording();
    void record(QKeyCombination combination);
    void clearShortcut();
    void refresh();
    void showMessage(const std::optional<QString>& message);

    QPointer<GlobalShortcuts> m_shortcuts;
    QString m_name;
    KeyField* m_field = nullptr;
    QToolButton* m_clearButton = nullptr;
    QLabel* m_messageLabel = nullptr;
    bool m_recording = false;
};
