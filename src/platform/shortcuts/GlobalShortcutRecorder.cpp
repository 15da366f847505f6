#include "platform/shortcuts/GlobalShortcutRecorder.h"

#include "platform/shortcuts/GlobalShortcuts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

constexpr Qt::KeyboardModifiers recordedModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier;

// "Ctrl+Alt+" while those modifiers are held.
QString heldModifiersText(Qt::KeyboardModifiers modifiers) {
    return globalShortcutModifiersText(modifiers & recordedModifiers);
}

} // namespace

// The field takes every key while it has focus, the window's own shortcuts included, so that a
// combination the program also uses inside its windows can still be recorded.
class GlobalShortcutRecorder::KeyField final : public QLineEdit {
public:
    explicit KeyField(GlobalShortcutRecorder* recorder) : QLineEdit(recorder), m_recorder(recorder) {
        setReadOnly(true);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        setContextMenuPolicy(Qt::NoContextMenu);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            const bool tab = keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab;
            // Tab alone still moves the focus on.
            if (tab && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return QLineEdit::event(event);
            keyPressEvent(keyEvent);
            return true;
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        const int key = event->key();
        if (isModifierKey(key)) {
            setText(heldModifiersText(event->modifiers()));
            return;
        }
        const bool alone = !(event->modifiers() & recordedModifiers);
        if (alone && key == Qt::Key_Escape) {
            m_recorder->stopRecording();
            clearFocus();
        } else if (alone && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
            m_recorder->clearShortcut();
        } else {
            m_recorder->record(QKeyCombination(event->modifiers(), Qt::Key(key)));
        }
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        event->accept();
        if (m_recorder->m_recording && isModifierKey(event->key()))
            setText(heldModifiersText(event->modifiers()));
    }

    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        m_recorder->startRecording();
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        m_recorder->stopRecording();
    }

private:
    GlobalShortcutRecorder* m_recorder;
};

GlobalShortcutRecorder::GlobalShortcutRecorder(GlobalShortcuts& shortcuts, const QString& name,
                                               QWidget* parent)
    : QWidget(parent), m_shortcuts(&shortcuts), m_name(name) {
    m_field = new KeyField(this);
    m_field->setAccessibleName(QStringLiteral("Shortcut"));
    m_clearButton = new QToolButton(this);
    m_clearButton->setText(QStringLiteral("Clear"));
    m_clearButton->setToolTip(QStringLiteral("Remove the shortcut"));
    m_messageLabel = new QLabel(this);
    m_messageLabel->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field, 1);
    row->addWidget(m_clearButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_messageLabel);

    connect(m_clearButton, &QToolButton::clicked, this, &GlobalShortcutRecorder::clearShortcut);
    const auto refreshFor = [this](const QString& changed) {
        if (changed == m_name)
            refresh();
    };
    connect(&shortcuts, &GlobalShortcuts::shortcutChanged, this, refreshFor);
    connect(&shortcuts, &GlobalShortcuts::problemChanged, this, refreshFor);
    refresh();
}

GlobalShortcutRecorder::~GlobalShortcutRecorder() {
    // Destroyed while recording: the grabs must come back.
    if (m_recording && m_shortcuts)
        m_shortcuts->setGrabsSuspended(false);
    // The field goes first, while this is still a whole recorder: a field holding the focus when its parent
    // widget is torn down loses it there, and its focus-out would call into a recorder already half gone.
    delete m_field;
}

void GlobalShortcutRecorder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shortcuts)
        m_shortcuts->retryRefusedGrabs();
}

void GlobalShortcutRecorder::startRecording() {
    if (m_recording || !m_shortcuts)
        return;
    m_recording = true;
    // The combination in use is grabbed; while it is, its keys would never reach this field. Nor would
    // one that another program holds, unless the field has the whole keyboard while it records.
    m_shortcuts->setGrabsSuspended(true);
    m_field->grabKeyboard();
    m_field->clear();
    m_field->setPlaceholderText(QStringLiteral("Type a shortcut"));
}

void GlobalShortcutRecorder::stopRecording() {
    if (!m_recording)
        return;
    m_recording = false;
    m_field->releaseKeyboard();
    if (m_shortcuts)
        m_shortcuts->setGrabsSuspended(false);
    refresh();
}

void GlobalShortcutRecorder::record(QKeyCombination combination) {
    if (!m_shortcuts)
        return;
    const auto shortcut = globalShortcutFromQt(combination);
    // A refused combination keeps the field recording and says why under it.
    QString refusal;
    if (!shortcut)
        refusal = QStringLiteral("This key cannot be used");
    else if (!hasSystemWideModifier(*shortcut))
        refusal = QStringLiteral("Add Ctrl, Alt or Super");
    else if (m_shortcuts->nameUsing(*shortcut, m_name))
        refusal = QStringLiteral("%1 is in use in Vesk").arg(globalShortcutDisplayText(shortcut));
    if (!refusal.isEmpty()) {
        m_field->clear();
        showMessage(refusal);
        return;
    }
    // Stored while the grabs are still suspended, so only the new combination is grabbed afterwards.
    m_shortcuts->setShortcut(m_name, shortcut);
    stopRecording();
    m_field->clearFocus();
}

void GlobalShortcutRecorder::clearShortcut() {
    if (m_shortcuts)
        m_shortcuts->setShortcut(m_name, std::nullopt);
    stopRecording();
    m_field->clearFocus();
}

void GlobalShortcutRecorder::refresh() {
    if (m_recording || !m_shortcuts)
        return;
    const auto shortcut = m_shortcuts->shortcut(m_name);
    m_field->setPlaceholderText({});
    m_field->setText(globalShortcutDisplayText(shortcut));
    m_clearButton->setEnabled(shortcut.has_value());
    showMessage(m_shortcuts->problem(m_name));
}

void GlobalShortcutRecorder::showMessage(const std::optional<QString>& message) {
    m_messageLabel->setText(message.value_or(QString()));
    m_messageLabel->setVisible(message.has_value());
}
