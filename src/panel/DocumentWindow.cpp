#include "panel/DocumentWindow.h"

#include "panel/FileMismatchBar.h"
#include "panel/TabGroupWindow.h"

#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int searchFieldWidth = 220;
}

DocumentWindow::DocumentWindow(QWidget* content, QWidget* parent)
    : QWidget(parent), m_toolbar(new QToolBar(this)), m_searchField(new QLineEdit(this)),
      m_fileMismatchBar(new FileMismatchBar(this)), m_content(content) {
    m_toolbar->setObjectName(QStringLiteral("VeskToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    m_searchField->setObjectName(QStringLiteral("vesk.search"));
    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setClearButtonEnabled(true);
    // Only a click, Ctrl+F or "/" puts the focus here: when Qt picks a widget by itself (a new tab, the
    // window coming back to the front) the first letter typed must not turn into a filter.
    m_searchField->setFocusPolicy(Qt::ClickFocus);
    m_searchField->setFixedWidth(searchFieldWidth);
    m_toolbar->addWidget(m_searchField);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    m_fileMismatchBar->hide();
    layout->addWidget(m_fileMismatchBar);
    content->setParent(this);
    layout->addWidget(content, 1);
}

TabGroupWindow* DocumentWindow::tabGroup() const {
    return qobject_cast<TabGroupWindow*>(window());
}

void DocumentWindow::setMetadata(const QString& title, const QString& subtitle, const QString& filePath) {
    if (title == m_title && subtitle == m_subtitle && filePath == m_filePath)
        return;
    m_title = title;
    m_subtitle = subtitle;
    m_filePath = filePath;
    emit metadataChanged();
}
