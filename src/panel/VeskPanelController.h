#pragma once

#include "panel/DocumentWindow.h"
#include "panel/WindowState.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QSettings;
class Scheduler;
class ShellCommands;
class TabGroupWindow;
class VeskDocumentController;
class VeskPanelRootView;

// Owns the document window of one open file: builds it on first show, keeps its title, count, file and
// tab in step with the document, runs its search field, and offers the shell the tab operations it
// needs to keep the document windows grouped as tabs in a fixed order.
class VeskPanelController final : public QObject {
    Q_OBJECT

public:
    // `shellCommands` serve the window's keys for the application's commands; none where no application runs.
    VeskPanelController(VeskDocumentController& documentController, Scheduler& scheduler, QSettings& settings,
                        ShellCommands* shellCommands, QObject* parent = nullptr);
    ~VeskPanelController() override;

    VeskDocumentController& documentController() const { return m_documentController; }
    WindowState& windowState() { return m_windowState; }
    DocumentWindow* panel() const { return m_panel; }
    VeskPanelRootView* rootView() const;
    bool didRestoreSavedFrame() const { return m_didRestoreSavedFrame; }

    void showPanel();
    void hidePanel();
    void closePanel();
    bool isPanelFrontmost() const;
    bool owns(const QWidget* window) const;
    // What the shell groups windows by: the hosting top-level window, or the page itself.
    const QObject* tabGroupIdentity() const;
    QList<DocumentWindow*> tabbedWindowsInDisplayOrder() const;
    void insertTabbedWindow(VeskPanelController& other, qsizetype index);
    void normalizeTabbedWindowOrder(const QList<VeskPanelController*>& controllers);
    void refreshDisplayedMetadata();

    // The window's delegate answers.
    bool windowShouldClose();
    void windowDidBecomeKey();
    void windowDidResignKey();

    // The search field, for the list's keys and clicks.
    void focusSearchField();
    void resignSearchFieldFocus();
    bool isSearchFieldFocused() const;

    // "N next".
    static QString itemCountLabel(qsizetype count);

signals:
    void becameKey();
    void closeRequested();
    // The tabs holding this window, or their order, changed.
    void tabOrderChanged();
    // A new top-level window was made to hold this window, so the application can give it its menu bar.
    void windowMade(QMainWindow* window);

private:
    void makePanel();
    TabGroupWindow* makeTabGroup();
    TabGroupWindow* tabGroup() const;
    void applyWindowMetadata();
    void refreshWindowMetadata();
    void refreshToolbarState();
    void refreshTabOrderObservation();
    bool handleSearchFieldKey(int key);
    void rememberPageFocus(const QWidget* focus);
    void restorePageFocus();
    bool eventFilter(QObject* watched, QEvent* event) override;

    VeskDocumentController& m_documentController;
    Scheduler& m_scheduler;
    QSettings& m_settings;
    ShellCommands* m_shellCommands;
    WindowState m_windowState;
    QPointer<DocumentWindow> m_panel;
    bool m_didRestoreSavedFrame = false;
    // Whether the search field had the keys when the page last had them.
    bool m_searchFieldHeldFocus = false;
    QMetaObject::Connection m_tabWindowsObservation;
};
