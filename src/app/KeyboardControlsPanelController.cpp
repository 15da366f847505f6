/*
 * Builds and shows the keyboard reference window. sections() puts the two global shortcuts, with
 * their status, ahead of the key map's rows, and makeKeyboardControlsView lays the sections out as
 * aligned grids in a scroll area. The controller makes the window on its first show and rebuilds
 * the content on every show, so a changed shortcut appears the next time the window opens. Shift+?
 * inside the window comes back through a signal to togglePanel, the same path the command takes.
 */
#include "app/KeyboardControlsPanelController.h"

#include "app/SmallWindow.h"
#include "panel/PanelCommandTable.h"
#include "panel/PanelStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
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
    // Only the four usual modifiers count, so another bit, such as the keypad one, does not stop a
    // match. The question mark is matched on the text the key types, not on a key code, so
    // whichever key types it under the current layout works.
    void keyPressEvent(QKeyEvent* event) override {
        const auto modifiers = event->modifiers() &
                               (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (modifiers == Qt::ShiftModifier && event->text() == u"?") {
            // This signal is connected to togglePanel, which hides the panel because it is
            // visible.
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

// Wrapped text in the palette's secondary colour, used for the subtitle, the section captions and
// the shortcut problems.
QLabel* secondaryLabel(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PanelStyle::secondaryLabelColor(palette));
    label->setPalette(palette);
    return label;
}

// The rows of a section: the keys and what they do, and under a global shortcut with a problem, whether it
// works at all and why, in the words Settings shows under its recorder.
QGridLayout* makeShortcutRows(const QList<KeyboardControlsPanelController::ShortcutRow>& rows,
                              const QFont& shortcutFont, int shortcutColumnWidth) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // Every section gets the same minimum, so keys line up across sections. The descriptions take
    // the remaining width.
    grid->setColumnMinimumWidth(0, shortcutColumnWidth);
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const auto& row : rows) {
        auto* shortcut = new QLabel(row.shortcut);
        shortcut->setFont(shortcutFont);
        auto* description = new QLabel(row.description);
        description->setWordWrap(true);
        grid->addWidget(shortcut, line, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(description, line++, 1, Qt::AlignTop);
        // A row with a problem takes a second grid line, with the problem under the description
        // and "Not active" under the keys only when the shortcut does not work at all. A problem
        // on a working shortcut leaves the key column of that line empty.
        if (!row.problem)
            continue;
        if (row.inactive)
            grid->addWidget(secondaryLabel(QStringLiteral("Not active"), PanelStyle::subheadlineFont()), line,
                            0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(secondaryLabel(*row.problem, PanelStyle::subheadlineFont()), line++, 1, Qt::AlignTop);
    }
    return grid;
}

QWidget* makeKeyboardControlsView(const QList<KeyboardControlsPanelController::ShortcutSection>& sections) {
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
    layout->addLayout(header);
    // The system's fixed-width font, set to the application's text size rather than its own.
    QFont shortcutFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    shortcutFont.setPointSizeF(QApplication::font().pointSizeF());
    shortcutFont.setWeight(QFont::DemiBold);
    // One shortcut column for every section, wide enough for the longest key name here.
    int shortcutColumnWidth = 110;
    // The floor is 110 pixels, and widths are measured in the font the keys are drawn in. A key
    // name 130 pixels wide sets the column to 130.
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
        block->addLayout(makeShortcutRows(section.rows, shortcutFont, shortcutColumnWidth));
        layout->addLayout(block);
    }
    layout->addStretch();
    // The panel keeps its size on any screen; what is taller than it is a scroll away.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the long descriptions wrap to the panel.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

KeyboardControlsPanelController::KeyboardControlsPanelController(
    std::function<GlobalShortcutStatus()> globalHotKeyStatus,
    std::function<GlobalShortcutStatus()> screenCaptureHotKeyStatus)
    : m_globalHotKeyStatus(std::move(globalHotKeyStatus)),
      m_screenCaptureHotKeyStatus(std::move(screenCaptureHotKeyStatus)) {}

KeyboardControlsPanelController::~KeyboardControlsPanelController() {
    // m_panel is null when the window was never made or is already deleted, and deleting null does
    // nothing.
    delete m_panel;
}

QList<KeyboardControlsPanelController::ShortcutSection>
KeyboardControlsPanelController::sections(const GlobalShortcutStatus& globalHotKey,
                                          const GlobalShortcutStatus& screenCaptureHotKey) {
    const auto globalRow = [](const GlobalShortcutStatus& status, const QString& description) {
        // A row is marked inactive only when it has a problem to show, so an inactive shortcut
        // without a problem shows no note.
        return ShortcutRow{status.keys, description, status.problem, status.problem && !status.active};
    };
    QList<ShortcutSection> result = {
        {QStringLiteral("App"),
         {globalRow(globalHotKey, QStringLiteral("Show or hide the Vesk panel")),
          globalRow(screenCaptureHotKey, QStringLiteral("Capture screen text as a new item"))}}};
    // The key map's own App section goes on under the global shortcuts.
    for (const PanelCommandTable::ReferenceSection& section : PanelCommandTable::reference()) {
        // A section joins the previous one only when their titles match, so the key map's App
        // section continues after the two global rows. Reference sections App, B give App (global
        // rows, then the key map's) and then B.
        if (section.title != result.last().title)
            result.append({section.title, {}});
        for (const PanelCommandTable::ReferenceRow& row : section.rows)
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
    // The panel is the connection's context, so the connection ends with the panel, which the
    // controller deletes in its destructor.
    QObject::connect(panel, &KeyboardControlsPanel::toggleRequested, panel, [this] { togglePanel(); });
    m_panel = panel;
}

// The statuses are read afresh and the whole view is replaced. m_panel must exist here, which
// showPanel makes sure of.
void KeyboardControlsPanelController::refreshContent() {
    m_panel->replaceContent(
        makeKeyboardControlsView(sections(m_globalHotKeyStatus(), m_screenCaptureHotKeyStatus())));
}

void KeyboardControlsPanelController::showPanel() {
    if (!m_panel)
        makePanel();
    refreshContent();
    m_panel->present(panelSize);
}

#include "KeyboardControlsPanelController.moc"
