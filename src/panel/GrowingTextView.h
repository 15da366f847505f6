#pragma once

#include <QTextEdit>

class Scheduler;

// The multi-line plain-text editor of the input row and of in-place editing. Return submits,
// Shift+Return breaks the line, Escape cancels; it reports the height its text needs, and a web address
// pasted over selected text becomes a Markdown-style link.
class GrowingTextView final : public QTextEdit {
    Q_OBJECT

public:
    explicit GrowingTextView(Scheduler& scheduler, QWidget* parent = nullptr);

    // Replaces the text when it differs, keeping the caret where it can.
    void setBoundText(const QString& text);
    void setBoundHeight(double height) { m_boundHeight = height; }
    void setEditable(bool editable);
    // An editable editor asked to be focused takes the keyboard focus on the next turn, unless the request
    // is withdrawn before then.
    void setFocusRequested(bool focused);
    void setTextColor(const QColor& color);

signals:
    void submitted();
    void cancelled();
    // Every change of the text, keystroke by keystroke.
    void textEdited(const QString& text);
    // A new height the text needs, published on a later turn when it differs from `boundHeight` by more
    // than half a pixel.
    void measuredHeightChanged(double height);
    // A mouse press on the editor, before it places the caret.
    void pressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool transformPasteIntoMarkdownLink(const QMimeData* source);
    void recalculateHeight();

    Scheduler& m_scheduler;
    double m_boundHeight = 0;
    bool m_isEditable = true;
    bool m_isFocusRequested = false;
};
