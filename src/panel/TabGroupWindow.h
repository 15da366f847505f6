#pragma once

#include <QMainWindow>

class AvailableAreaPlacement;
class DocumentWindow;
class QSettings;
class QStackedWidget;
class QTabBar;

// A top-level window that hosts document pages as tabs. The tab bar shows only while it holds more than
// one page; tabs can be dragged into a new order. Closing asks the current page's document, which decides.
// Its frame is stored as the user leaves it and comes back inside the screen, shrunk where the screen is
// too small.
class TabGroupWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit TabGroupWindow(QSettings& settings);
    ~TabGroupWindow() override;

    // The most recently active visible group, if any.
    static TabGroupWindow* frontmost();

    const QList<DocumentWindow*>& pages() const { return m_pages; }
    DocumentWindow* currentPage() const;
    // The page of the active top-level window's current tab, if it is this window's.
    DocumentWindow* keyPage() const { return m_keyPage; }
    bool didRestoreSavedFrame() const { return m_didRestoreSavedFrame; }

    // Moves the page here (out of any other group) at `index`, clamped to the tabs there are.
    void insertPage(DocumentWindow* page, qsizetype index);
    void removePage(DocumentWindow* page);
    void setCurrentPage(DocumentWindow* page);
    void selectNextTab();
    void selectPreviousTab();

signals:
    // The pages or their order changed.
    void pagesChanged();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTabBar();
    void updateTabTitles();
    void updateTitle();
    void updateKeyPage();
    void saveFrame();

    QSettings& m_settings;
    QTabBar* m_tabBar;
    QStackedWidget* m_stack;
    QList<DocumentWindow*> m_pages;
    DocumentWindow* m_keyPage = nullptr;
    AvailableAreaPlacement* m_placement;
    bool m_didRestoreSavedFrame = false;
};
