/*
 * Turns a QTextEdit into a frameless, transparent editor with no scroll bars, whose height follows
 * its wrapped text. Each text change is emitted as textEdited and remeasured. Measured heights and
 * focus requests are posted to the Scheduler and take effect on a later turn. Keys that
 * PanelKeyMap maps to submit, cancel or break-line become signals instead of reaching QTextEdit.
 */
#include "panel/GrowingTextView.h"

#include "core/Scheduler.h"
#include "core/session/TaskLinks.h"
#include "panel/PanelKeyMap.h"
#include "panel/PanelStyle.h"
#include "panel/TaskTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

GrowingTextView::GrowingTextView(Scheduler& scheduler, QWidget* parent)
    : QTextEdit(parent), m_scheduler(scheduler) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // This runs for typing and pasting, but not for setBoundText, whose QSignalBlocker suppresses
    // textChanged, so the owner's own update is not echoed back as an edit.
    connect(this, &QTextEdit::textChanged, this, [this] {
        emit textEdited(toPlainText());
        recalculateHeight();
    });
}

void GrowingTextView::setBoundText(const QString& text) {
    if (toPlainText() == text)
        return;
    const int position = textCursor().position();
    const QSignalBlocker blocker(this);
    setPlainText(text);
    QTextCursor cursor = textCursor();
    // The old caret is clamped to the new length: a caret at 12 in text cut to 5 characters lands
    // at 5.
    cursor.setPosition(std::min<int>(position, int(text.size())));
    setTextCursor(cursor);
    recalculateHeight();
}

void GrowingTextView::setEditable(bool editable) {
    m_isEditable = editable;
    setReadOnly(!editable);
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                     : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void GrowingTextView::setFocusRequested(bool focused) {
    m_isFocusRequested = focused;
    // Nothing is posted for a withdrawn request, a read-only editor or one already focused; the
    // posted check rereads m_isFocusRequested, so a later setFocusRequested(false) cancels it.
    if (!focused || !m_isEditable || hasFocus())
        return;
    m_scheduler.post(this, [this] {
        if (m_isFocusRequested && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

void GrowingTextView::setTextColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

void GrowingTextView::keyPressEvent(QKeyEvent* event) {
    const auto entry = PanelKeyMap::entryFor(event->key(), event->modifiers(), true);
    const auto command = entry ? std::optional(entry->command) : std::nullopt;
    // Tab types a tab; Shift+Tab, which the text control leaves alone, must not take the focus elsewhere.
    const bool isBacktab = event->key() == Qt::Key_Backtab ||
                           (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    // Only these three commands are taken here; every other key goes to QTextEdit, except Backtab,
    // which is swallowed.
    if (command == PanelCommand::breakLine) {
        if (m_isEditable)
            textCursor().insertText(QStringLiteral("\n"));
    } else if (command == PanelCommand::submitText) {
        emit submitted();
    } else if (command == PanelCommand::cancelTextEntry) {
        emit cancelled();
    } else if (!isBacktab) {
        QTextEdit::keyPressEvent(event);
    }
}

void GrowingTextView::mousePressEvent(QMouseEvent* event) {
    emit pressed();
    QTextEdit::mousePressEvent(event);
}

void GrowingTextView::insertFromMimeData(const QMimeData* source) {
    if (transformPasteIntoMarkdownLink(source))
        return;
    if (source->hasText())
        insertPlainText(source->text());
}

// A web address pasted over selected text links that text to it, as "[text](address)".
bool GrowingTextView::transformPasteIntoMarkdownLink(const QMimeData* source) {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || !source->hasText())
        return false;
    const QString address = source->text().trimmed();
    // A text with inner whitespace is not one address, so it is pasted as ordinary text.
    if (address.isEmpty() || std::any_of(address.begin(), address.end(), [](QChar c) { return c.isSpace(); }))
        return false;
    if (!TaskLinks::webURL(address))
        return false;
    // A read-only editor still reports the paste as handled, so the address is not inserted as
    // text either.
    if (!m_isEditable)
        return true;
    // QTextCursor reports line breaks in a selection as U+2029; they are turned back into newlines
    // before the link is built.
    const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    cursor.insertText(u'[' + selected + QStringLiteral("](") + address + u')');
    setTextCursor(cursor);
    return true;
}

void GrowingTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    recalculateHeight();
}

void GrowingTextView::recalculateHeight() {
    // Skipped while the viewport is 1 pixel wide or less, since text wrapped to that width would
    // measure far too tall.
    if (viewport()->width() <= 1)
        return;
    document()->setTextWidth(viewport()->width());
    const double height =
        std::max(document()->documentLayout()->documentSize().height(), PanelStyle::pixelSize(font()));
    // With boundHeight 20, a measure of 20.4 emits nothing and a measure of 20.6 does.
    if (std::abs(height - m_boundHeight) <= 0.5)
        return;
    m_scheduler.post(this, [this, height] { emit measuredHeightChanged(height); });
}
