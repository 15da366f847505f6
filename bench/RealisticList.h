#pragma once

#include <QByteArray>

// The text of a long-used task list of `tasks` tasks: 5 % Next, 25 % Pending, 70 % Done; titles of 20 to 60
// characters, some notes and links.
QByteArray realisticList(int tasks);
