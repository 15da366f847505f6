#include "panel/TabGroupWindow.h"

#include "core/FileTitles.h"
#include "panel/DocumentWindow.h"
#include "platform/AvailableAreaPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

const QString frameKey = QStringLiteral("VeskPanel");
constexpr QSize defaultContentSize(490, 610);

// Tabs of files named alike tell apart by the start and end of their names: each keeps that much of its
// title however many tabs there are, its middle elided, and the tabs that no longer fit are scrolled to.
class DocumentTabBar final : public QTabBar {
protected:
    QSize minimumTabSizeHint(int index) const override {
        constexpr int readableCharacters = 12;
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(tabText(index));
        const int readableWidth = std::min(textWidth, readableCharacters * metrics.averageCharWidth());
        QSize size = QTabBar::minimumTabSizeHint(index);
        size.setWidth(std::max(size.width(), tabSizeHint(index).width() - textWidth + readableWidth));
        return size;
    }
};

// A frame stored by QWidget::saveGeometry(): the size it had, and the frame to restore as if stored on the
// screen it is restored on. Qt refuses a frame stored on a screen much wider or narrower than that one, and
// the frame would be lost; restored, it comes inside the screen, shrunk where it must be.
struct StoredFrame {
    QByteArray geometry;
    QSize size;
};

std::optional<StoredFrame> readStoredFrame(const QByteArray& saved) {
    constexpr quint32 magic = 0x1D9D0CB;
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 readMagic = 0;
    quint16 majorVersion = 0;
    quint16 minorVersion = 0;
    QRect frame;
    QRect normal;
    qint32 screenNumber = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    stream >> readMagic >> majorVersion >> minorVersion >> frame >> normal >> screenNumber >> maximized >>
        fullScreen;
    if (stream.status() != QDataStream::Ok || readMagic != magic || !normal.isValid())
        return std::nullopt;
    StoredFrame stored{saved, normal.size()};
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* screen = screens.value(screenNumber < screens.size() ? screenNumber : 0, nullptr);
    const auto widthAt = qsizetype(stream.device()->pos());
    if (majorVersion > 1 && screen && stored.geometry.size() >= widthAt + qsizetype(sizeof(qint32))) {
        char width[sizeof(qint32)];
        qToBigEndian<qint32>(screen->geometry().width(), width);
        stored.geometry.replace(widthAt, sizeof(qint32), QByteArray(width, sizeof(qint32)));
    }
    return stored;
}

// Groups from the most recently active to the least.
QList<TabGroupWindow*>& groupsByActivation() {
    static QList<TabGroupWindow*> groups;
    return groups;
}

} // namespace

TabGroupWindow::TabGroupWindow(QSettings& settings)
    : m_settings(settings), m_tabBar(new DocumentTabBar), m_stack(new QStackedWidget),
      m_placement(new AvailableAreaPlacement(this)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar->setMovable(true);
    m_tabBar->setTabsClosable(true);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(true);
    m_tabBar->setElideMode(Qt::ElideMiddle);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_pages.size())
            m_stack->setCurrentWidget(m_pages[index]);
        updateTitle();
        updateKeyPage();
    });
    connect(m_tabBar, &QTabBar::tabMoved, this, [this](int from, int to) {
        m_pages.move(from, to);
        emit pagesChanged();
    });
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (index >= 0 && index < m_pages.size())
            emit m_pages[index]->closeRequested();
    });

    const std::optional<StoredFrame> stored = readStoredFrame(m_settings.value(frameKey).toByteArray());
    m_didRestoreSavedFrame = stored && restoreGeometry(stored->geometry);
    if (!m_didRestoreSavedFrame) {
        resize(defaultContentSize);
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // The stored size, not what Qt made of it for this screen: shrunk to fit here, it is kept for a larger
    // one.
    m_placement->setPreferredSize(m_didRestoreSavedFrame ? stored->size : size());
    if (!m_didRestoreSavedFrame)
        m_placement->setMinimumSize(defaultContentSize);
    groupsByActivation().append(this);
}

TabGroupWindow::~TabGroupWindow() {
    groupsByActivation().removeAll(this);
}

TabGroupWindow* TabGroupWindow::frontmost() {
    for (TabGroupWindow* group : groupsByActivation()) {
        if (group->isVisible())
            return group;
    }
    return nullptr;
}

DocumentWindow* TabGroupWindow::currentPage() const {
    const int index = m_tabBar->currentIndex();
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

void TabGroupWindow::insertPage(DocumentWindow* page, qsizetype index) {
    if (TabGroupWindow* previous = page->tabGroup(); previous && previous != this)
        previous->removePage(page);
    const qsizetype current = m_pages.indexOf(page);
    index = std::clamp<qsizetype>(index, 0, m_pages.size() - (current >= 0 ? 1 : 0));
    if (current >= 0) {
        if (current != index) {
            m_tabBar->moveTab(int(current), int(index)); // emits tabMoved, which reorders the pages
        }
        return;
    }
    m_pages.insert(index, page);
    m_stack->addWidget(page);
    m_tabBar->insertTab(int(index), page->title());
    connect(page, &DocumentWindow::metadataChanged, this, &TabGroupWindow::updateTabTitles);
    updateTabBar();
    emit pagesChanged();
}

void TabGroupWindow::removePage(DocumentWindow* page) {
    const qsizetype index = m_pages.indexOf(page);
    if (index < 0)
        return;
    if (m_keyPage == page) {
        m_keyPage = nullptr;
        emit page->didResignKey();
    }
    page->disconnect(this);
    m_pages.removeAt(index);
    m_tabBar->removeTab(int(index));
    m_stack->removeWidget(page);
    page->setParent(nullptr);
    updateTabBar();
    emit pagesChanged();
    if (m_pages.isEmpty()) {
        hide();
        deleteLater();
    }
}

void TabGroupWindow::setCurrentPage(DocumentWindow* page) {
    const qsizetype index = m_pages.indexOf(page);
    if (index >= 0)
        m_tabBar->setCurrentIndex(int(index));
}

void TabGroupWindow::selectNextTab() {
    if (m_pages.size() > 1)
        m_tabBar->setCurrentIndex((m_tabBar->currentIndex() + 1) % int(m_pages.size()));
}

void TabGroupWindow::selectPreviousTab() {
    if (m_pages.size() > 1)
        m_tabBar->setCurrentIndex((m_tabBar->currentIndex() + int(m_pages.size()) - 1) % int(m_pages.size()));
}

void TabGroupWindow::updateTabBar() {
    m_tabBar->setVisible(m_pages.size() > 1);
    updateTabTitles();
}

// Two files of the same name show their folders, as Open Recent does; the tool tip has the whole path.
void TabGroupWindow::updateTabTitles() {
    QList<FileTitles::TitledFile> files;
    for (const DocumentWindow* page : std::as_const(m_pages))
        files.append({page->title(), page->filePath()});
    const QStringList titles = FileTitles::distinct(files);
    for (int tab = 0; tab < titles.size(); ++tab) {
        m_tabBar->setTabText(tab, titles[tab]);
        m_tabBar->setTabToolTip(tab, m_pages[tab]->filePath());
    }
    updateTitle();
}

// Title bars here have no subtitle, so the count follows the title, the current tab's as it reads.
void TabGroupWindow::updateTitle() {
    const DocumentWindow* page = currentPage();
    const QString title = page ? m_tabBar->tabText(m_tabBar->currentIndex()) : QString();
    setWindowTitle(page ? title + QStringLiteral(" — ") + page->subtitle() : QString());
    setWindowFilePath(page ? page->filePath() : QString());
}

void TabGroupWindow::updateKeyPage() {
    DocumentWindow* key = isActiveWindow() ? currentPage() : nullptr;
    if (key == m_keyPage)
        return;
    DocumentWindow* previous = m_keyPage;
    m_keyPage = key;
    if (previous)
        emit previous->didResignKey();
    if (key)
        emit key->didBecomeKey();
}

bool TabGroupWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        groupsByActivation().removeAll(this);
        groupsByActivation().prepend(this);
    }
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        updateKeyPage();
    return handled;
}

void TabGroupWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (DocumentWindow* page = currentPage())
        emit page->closeRequested();
}

void TabGroupWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    saveFrame();
}

void TabGroupWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    saveFrame();
}

// A window shrunk to fit a small screen keeps the frame it had, for a screen where it fits again.
void TabGroupWindow::saveFrame() {
    if (isVisible() && !m_placement->isShrunk())
        m_settings.setValue(frameKey, saveGeometry());
}
