#pragma once

#include "core/session/TaskSection.h"
#include "platform/SystemColors.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// Fonts and colours of a document window. The window's text styles are sized relative to the
// application's default font: a title at 15/13 of it, notes at 11/13, section headings at 10/13.
namespace PanelStyle {

QFont title3Font();
QFont subheadlineFont();
QFont caption2BoldFont();
// Next is written semibold, Pending and Done in the regular title font.
QFont taskFont(TaskSection section);

// The larger of the font's line spacing and its size.
double lineHeight(const QFont& font);
double pixelSize(const QFont& font);

bool isDark(const QPalette& palette);
QColor labelColor(const QPalette& palette);
QColor secondaryLabelColor(const QPalette& palette);
// The selection of a window that is not the active one.
QColor unemphasizedSelectionColor(const QPalette& palette);
// Text on the document colour of an active selection.
QColor alternateSelectedTextColor();
QColor documentColor(SystemColor color, const QPalette& palette);

} // namespace PanelStyle
