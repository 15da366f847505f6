/*
 * Builds the bar: a word-wrapped message above a right-aligned pair of buttons, on the palette's
 * alternate-base background. Each button's click is forwarded as the bar's own request signal.
 * setProblem rewrites the message and hides the reload button when reloading cannot work.
 */
#include "panel/FileMismatchBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FileMismatchBar::FileMismatchBar(QWidget* parent)
    : QWidget(parent), m_message(new QLabel), m_reload(new QPushButton(QStringLiteral("Reload from Disk"))),
      m_saveToNewFile(new QPushButton(QStringLiteral("Save to New File…"))) {
    setObjectName(QStringLiteral("FileMismatchBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    m_message->setWordWrap(true);
    // Buttons the mouse reaches; Tab keeps going between the list and its editors.
    for (QPushButton* button : {m_reload, m_saveToNewFile}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_reload);
    buttons->addWidget(m_saveToNewFile);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    connect(m_reload, &QPushButton::clicked, this, &FileMismatchBar::reloadRequested);
    connect(m_saveToNewFile, &QPushButton::clicked, this, &FileMismatchBar::saveToNewFileRequested);
}

void FileMismatchBar::setProblem(const QString& reason, bool canReload) {
    const QString way = canReload ? QStringLiteral("reload it from disk or save it to a new file")
                                  : QStringLiteral("save it to a new file");
    // The reason comes first, then a line naming the ways out; with canReload false it names only
    // saving to a new file, matching the hidden button.
    m_message->setText(reason + QStringLiteral("\nThe list stays read-only until you %1.").arg(way));
    m_reload->setVisible(canReload);
}
