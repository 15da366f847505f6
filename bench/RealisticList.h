#pragma once

#include <QByteArray>
#include <QString>

// The text of a long-used task list of `tasks` tasks: 5 % Next, 25 % Pending, 70 % Done; titles of 20 to 60
// characters, some notes and links.
QByteArray realisticList(int tasks);
// Writes that list to a file at `path`; whether all of it was written.
bool writeRealisticList(const QString& path, int tasks);
