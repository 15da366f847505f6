#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The line under the search field of a list that can no longer be saved to its file: it says what happened
// to the file, that the list stays read-only, and offers the ways out that can work.
class FileMismatchBar final : public QWidget {
    Q_OBJECT

public:
    explicit FileMismatchBar(QWidget* parent = nullptr);

    // `reason` says what happened; reloading is offered only where the file is there to be read again.
    void setProblem(const QString& reason, bool canReload);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* reloadButton() const { return m_reload; }
    QPushButton* saveToNewFileButton() const { return m_saveToNewFile; }

signals:
    void reloadRequested();
    void saveToNewFileRequested();

private:
    QLabel* m_message;
    QPushButton* m_reload;
    QPushButton* m_saveToNewFile;
};
