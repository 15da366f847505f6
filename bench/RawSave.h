#pragma once

#include <QByteArray>
#include <QString>

// What the disk alone takes for a durable replace of a file with `bytes`: written to a new file in `folder`,
// synced, renamed over `Raw.vesk` there, and the folder synced. The seconds it took; aborts when the disk
// refuses, since no figure would then mean anything.
double rawSaveSeconds(const QString& folder, const QByteArray& bytes);
