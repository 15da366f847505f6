#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own artwork, drawn rather than shipped as image files.
namespace AppIcons {

// A checklist glyph for the tray, in the given colour, with the count written beside it.
QIcon menuBarIcon(const QString& title, const QColor& color);
// The application icon at a size in pixels.
QPixmap icon(int size);

} // namespace AppIcons
