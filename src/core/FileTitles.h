#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Titles of files shown side by side, in tabs or a menu: each file's own title, followed by its folder where
// another file of the list has the same title.
namespace FileTitles {

struct TitledFile {
    QString title;
    QString path;
};

QStringList distinct(const QList<TitledFile>& files);

} // namespace FileTitles
