/*
 * Builds a list's text from each task's index alone, so the same count and letters always give the
 * same bytes, the three sections split by "---" lines.
 */
#include "RealisticList.h"

#include <QByteArrayList>
#include <QFile>

QByteArray realisticList(int tasks, TitleLetters letters) {
    const QByteArrayList accentedWords = {" relancer l’équipe à Genève", " Müller in Zürich anrufen",
                                          " llamar al señor Núñez"};
    QByteArrayList next, pending, done;
    for (int i = 0; i < tasks; ++i) {
        QByteArray title =
            "Task " + QByteArray::number(i) +
            (letters == TitleLetters::plain ? " follow up with the team" : accentedWords[i % 3]);
        // Pads each title with 0 to 30 x's, i % 7 times 5.
        title += QByteArray(i % 7 * 5, 'x');
        if (i % 11 == 0)
            title += " https://example.com/" + QByteArray::number(i);
        if (i % 9 == 0)
            title += "\n> a note about task " + QByteArray::number(i);
        (i % 20 == 0 ? next : i % 4 == 0 ? pending : done).append(title);
    }
    return next.join('\n') + "\n---\n" + pending.join('\n') + "\n---\n" + done.join('\n');
}

bool writeRealisticList(const QString& path, int tasks, TitleLetters letters) {
    QFile file(path);
    const QByteArray contents = realisticList(tasks, letters);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}
