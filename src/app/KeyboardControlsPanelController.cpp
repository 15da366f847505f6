#include "app/KeyboardControlsPanelController.h"

#include "app/SmallWindow.h"
#include "panel/PanelKeyMap.h"
#include "panel/PanelStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr QSize panelSize(420, 550);

// The panel window, floating above the others: Shift+? hides it like the command that showed it, and Escape
// as any small window.
class KeyboardControlsPanel final : public SmallWindow {
    Q_OBJECT

public:
    KeyboardControlsPanel()
        : SmallWindow(Qt::Tool, QStringLiteral("Keyboard Controls"), QStringLiteral("KeyboardControlsPanel"),
                      Qt::WindowStaysOnTopHint) {}

signals:
    void toggleRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const auto modifiers = event->modifiers() &
                               (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (modifiers == Qt::ShiftModifier && event->text() == u"?") {
            emit toggleRequested();
            return;
        }
        if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        SmallWindow::keyPressEvent(event);
    }
};

// Asks for the whole height of its content at the panel's width, where a plain scroll area would ask for a
// few dozen lines at most: the panel opens with every row in view, and scrolls only on a smaller screen. The
// scroll area never lets the content be shorter than its minimum, so neither does the request; and it is
// measured beside a scroll bar, so that a bar shown while the panel was still small goes away again.
class ContentSizedScrollArea final : public QScrollArea {
public:
    QSize sizeHint() const override {
        const QWidget* content = widget();
        const int width = std::max(panelSize.width(), content->minimumSizeHint().width());
        const int textWidth = width - verticalScrollBar()->sizeHint().width();
        const int height = std::max(content->minimumSizeHint().height(), content->heightForWidth(textWidth));
        return QSize(width, height) + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

QLabel* secondaryLabel(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PanelStyle::secondaryLabelColor(palette));
    label->setPalette(palette);
    return label;
}

QWidget* makeKeyboardControlsView(const QList<KeyboardControlsPanelController::ShortcutSection>& sections,
                                  const std::optional<QString>& notice) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    QFont titleFont = PanelStyle::title3Font();
    titleFont.setWeight(QFont::DemiBold);
    auto* title = new QLabel(QStringLiteral("Vesk keyboard controls"));
    title->setFont(titleFont);
    header->addWidget(title);
    header->addWidget(
        secondaryLabel(QStringLiteral("A quick reference for the app-specific shortcuts and controls."),
                       PanelStyle::subheadlineFont()));
    if (notice)
        header->addWidget(secondaryLabel(*notice, PanelStyle::subheadlineFont()));
    layout->addLayout(header);
    QFont shortcutFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    shortcutFont.setPointSizeF(QApplication::font().pointSizeF());
    shortcutFont.setWeight(QFont::DemiBold);
    // One shortcut column for every section, wide enough for the longest key name here.
    int shortcutColumnWidth = 110;
    for (const auto& section : sections) {
        for (const auto& row : section.rows)
            shortcutColumnWidth =
                std::max(shortcutColumnWidth, QFontMetrics(shortcutFont).horizontalAdvance(row.shortcut));
    }
    for (const auto& section : sections) {
        auto* block = new QVBoxLayout;
        block->setSpacing(10);
        QFont caption = PanelStyle::caption2BoldFont();
        block->addWidget(secondaryLabel(section.title.toUpper(), caption));
        auto* rows = new QGridLayout;
        rows->setHorizontalSpacing(14);
        rows->setVerticalSpacing(8);
        rows->setColumnMinimumWidth(0, shortcutColumnWidth);
        rows->setColumnStretch(1, 1);
        for (int i = 0; i < section.rows.size(); ++i) {
            auto* shortcut = new QLabel(section.rows[i].shortcut);
            shortcut->setFont(shortcutFont);
            auto* description = new QLabel(section.rows[i].description);
            description->setWordWrap(true);
            rows->addWidget(shortcut, i, 0, Qt::AlignLeft | Qt::AlignTop);
            rows->addWidget(description, i, 1, Qt::AlignTop);
        }
        block->addLayout(rows);
        layout->addLayout(block);
    }
    layout->addStretch();
    auto* scroll = new ContentSizedScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

KeyboardControlsPanelController::KeyboardControlsPanelController(
    std::function<QString()> globalHotKeyDisplayName, std::function<QString()> screenCaptureHotKeyDisplayName,
    std::function<std::optional<QString>()> globalShortcutsUnavailableReason)
    : m_globalHotKeyDisplayName(std::move(globalHotKeyDisplayName)),
      m_screenCaptureHotKeyDisplayName(std::move(screenCaptureHotKeyDisplayName)),
      m_globalShortcutsUnavailableReason(std::move(globalShortcutsUnavailableReason)) {}

KeyboardControlsPanelController::~KeyboardControlsPanelController() {
    delete m_panel;
}

QList<KeyboardControlsPanelController::ShortcutSection>
KeyboardControlsPanelController::sections(const QString& globalHotKeyDisplayName,
                                          const QString& screenCaptureHotKeyDisplayName) {
    QList<ShortcutSection> result = {
        {QStringLiteral("App"),
         {{globalHotKeyDisplayName, QStringLiteral("Show or hide the Vesk panel")},
          {screenCaptureHotKeyDisplayName, QStringLiteral("Capture screen text as a new item")}}}};
    // The key map's own App section goes on under the global shortcuts.
    for (const PanelKeyMap::ReferenceSection& section : PanelKeyMap::reference()) {
        if (section.title != result.last().title)
            result.append({section.title, {}});
        for (const PanelKeyMap::ReferenceRow& row : section.rows)
            result.last().rows.append({row.keys, row.description});
    }
    return result;
}

void KeyboardControlsPanelController::togglePanel() {
    if (isVisible())
        m_panel->hide();
    else
        showPanel();
}

void KeyboardControlsPanelController::makePanel() {
    auto* panel = new KeyboardControlsPanel;
    QObject::connect(panel, &KeyboardControlsPanel::toggleRequested, panel, [this] { togglePanel(); });
    m_panel = panel;
}

void KeyboardControlsPanelController::refreshContent() {
    m_panel->replaceContent(makeKeyboardControlsView(
        sections(m_globalHotKeyDisplayName(), m_screenCaptureHotKeyDisplayName()),
        m_globalShortcutsUnavailableReason()));
}

void KeyboardControlsPanelController::showPanel() {
    if (!m_panel)
        makePanel();
    refreshContent();
    // As large as the content asks, as far as the screen allows.
    m_panel->present(m_panel->sizeHint().expandedTo(panelSize));
}

#include "KeyboardControlsPanelController.moc"
