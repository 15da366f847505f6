/*
 * Reads and writes a list of bookmark byte arrays under one settings key, stored as a variant list
 * of byte arrays.
 */
#include "app/StoredBookmarks.h"

#include <QSettings>

std::optional<QList<QByteArray>> StoredBookmarks::read(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid() || value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QByteArray> bookmarks;
    for (const QVariant& item : value.toList()) {
        // A single item of another type rejects the whole list instead of being skipped.
        if (item.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        bookmarks.append(item.toByteArray());
    }
    return bookmarks;
}

void StoredBookmarks::write(QSettings& settings, const QString& key, const QList<QByteArray>& bookmarks) {
    QVariantList list;
    for (const QByteArray& bookmark : bookmarks)
        list.append(bookmark);
    settings.setValue(key, list);
}
