#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

class QSettings;
class QString;

// Lists of file bookmarks kept in the settings, one list under a key.
namespace StoredBookmarks {

// Anything but a list of byte arrays reads as none.
std::optional<QList<QByteArray>> read(const QSettings& settings, const QString& key);
void write(QSettings& settings, const QString& key, const QList<QByteArray>& bookmarks);

} // namespace StoredBookmarks
