#pragma once

#include <QByteArray>
#include <QString>

// Whether the titles are plain English or carry accented letters (é, ü, ñ) as French, German and Spanish
// words do, a third of the titles each.
enum class TitleLetters { plain, accented };

// The text of a long-used task list of `tasks` tasks: 5 % Next, 25 % Pending, 70 % Done; titles of 20 to 60
// characters, some notes and links.
QByteArray realisticList(int tasks, TitleLetters letters = TitleLetters::plain);
// Writes that list to a file at `path`; whether all of it was written.
bool writeRealisticList(const QString& path, int tasks, TitleLetters letters = TitleLetters::plain);
