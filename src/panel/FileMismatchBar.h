#pragma once

#include <QWidget>

class QPushButton;

// The line under the search field of a list that no longer matches its file: it says why the list stays
// read-only and offers the two ways out.
class FileMismatchBar final : public QWidget {
    Q_OBJECT

public:
    explicit FileMismatchBar(QWidget* parent = nullptr);

    QPushButton* reloadButton() const { return m_reload; }
    QPushButton* saveToNewFileButton() const { return m_saveToNewFile; }

signals:
    void reloadRequested();
    void saveToNewFileRequested();

private:
    QPushButton* m_reload;
    QPushButton* m_saveToNewFile;
};
