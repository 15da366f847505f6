#pragma once

#include <QWidget>

class FileMismatchBar;
class QLineEdit;
class QToolBar;
class TabGroupWindow;

// One document's page: a toolbar with the search field over the task list. Several pages share a
// top-level window as its tabs; the page whose tab is current in the active top-level window is "key".
class DocumentWindow final : public QWidget {
    Q_OBJECT

public:
    explicit DocumentWindow(QWidget* content, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_searchField; }
    // Hidden while the list can be saved.
    FileMismatchBar* fileMismatchBar() const { return m_fileMismatchBar; }
    QWidget* content() const { return m_content; }
    // The top-level window hosting this page as a tab, if any.
    TabGroupWindow* tabGroup() const;

    // What the page's tab and its top-level window show.
    void setMetadata(const QString& title, const QString& subtitle, const QString& filePath);
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }
    const QString& filePath() const { return m_filePath; }

signals:
    void metadataChanged();
    // What the group hosting the page tells its delegate: a close request is answered by the document, never
    // by closing.
    void closeRequested();
    void didBecomeKey();
    void didResignKey();

private:
    QToolBar* m_toolbar;
    QLineEdit* m_searchField;
    FileMismatchBar* m_fileMismatchBar;
    QWidget* m_content;
    QString m_title;
    QString m_subtitle;
    QString m_filePath;
};
