/*
 * Derives a document window's fonts from the application font and its colours from a palette. Each
 * font scales the application font's point size by a ratio over 13. Colours switch between light
 * and dark variants by the lightness of the window background.
 */
#include "panel/PanelStyle.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>

namespace PanelStyle {

namespace {

QFont relativeFont(double numerator, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    // Example: a 12-point default gives a title of 12 × 15 / 13 ≈ 13.85 points, kept fractional by
    // setPointSizeF.
    font.setPointSizeF(font.pointSizeF() * numerator / 13.0);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont title3Font() {
    return relativeFont(15);
}
QFont subheadlineFont() {
    return relativeFont(11);
}
QFont caption2BoldFont() {
    return relativeFont(10, QFont::Bold);
}

QFont taskFont(TaskSection section) {
    return section == TaskSection::working ? relativeFont(15, QFont::DemiBold) : title3Font();
}

double pixelSize(const QFont& font) {
    return QFontInfo(font).pixelSize();
}

double lineHeight(const QFont& font) {
    return std::max(QFontMetricsF(font).lineSpacing(), pixelSize(font));
}

bool isDark(const QPalette& palette) {
    // QColor lightness runs from 0 to 255, so a window colour below the middle of that range
    // counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor labelColor(const QPalette& palette) {
    return palette.color(QPalette::WindowText);
}

QColor secondaryLabelColor(const QPalette& palette) {
    QColor color = labelColor(palette);
    // Only the alpha changes, so secondary text keeps the label's hue, a little more opaque on a
    // dark window than on a light one.
    color.setAlphaF(isDark(palette) ? 0.55 : 0.5);
    return color;
}

QColor unemphasizedSelectionColor(const QPalette& palette) {
    // Fixed greys rather than palette colours: a dark window gets a dark grey, a light window a
    // light one.
    return isDark(palette) ? QColor(70, 70, 70) : QColor(220, 220, 220);
}

QColor alternateSelectedTextColor() {
    return Qt::white;
}

QColor documentColor(SystemColor color, const QPalette& palette) {
    return systemColor(color, isDark(palette));
}

} // namespace PanelStyle
