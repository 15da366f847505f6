#pragma once

#include <QImage>
#include <QString>

// The line of text the capture benchmarks read off the screen.
inline const QString lineOnTheScreen = QStringLiteral("Renew the passport before March");

// What the screen shows under a region around `lineOnTheScreen`: the line as a window draws it, in the
// screen's own pixel format.
QImage screenWithALineOfText();
