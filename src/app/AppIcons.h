#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's own artwork: the application icon, and the tray icon that carries the Next count.
namespace AppIcons {

// The count badge's fill. Its lightness sits between a light and a dark panel, so the badge stands out on
// both, while white digits on it still read at a glance.
inline constexpr QRgb trayBadgeFill = 0xffd93025;
inline constexpr QRgb trayBadgeInk = 0xffffffff;

// What the badge shows for a count: the number up to 999, then thousands ("12k"), so that the digits stay
// tall at 16 px; the tooltip has the exact count.
QString trayBadgeLabel(qsizetype count);
// The tray picture at a size in pixels: the application icon, with the label on a badge when there is one.
QImage trayImage(int size, const QString& label);
QIcon trayIcon(const QString& label);
// The application icon at a size in pixels.
QPixmap icon(int size);
// The application icon at the sizes window decorations and task bars ask for.
QIcon applicationIcon();

} // namespace AppIcons
