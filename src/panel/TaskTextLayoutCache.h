#pragma once

#include "panel/LinkedText.h"

#include <QCache>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <functional>
#include <optional>

class Scheduler;

// A text measured at a width in a font. The width is kept by its exact bit pattern, so any change of
// width makes a new key rather than a wrong hit.
struct TextHeightKey {
    QString text;
    quint64 widthBits;
    QString fontName;
    double fontSize;

    TextHeightKey(const QString& text, double width, const QFont& font);
    bool operator==(const TextHeightKey&) const = default;
};
size_t qHash(const TextHeightKey& key, size_t seed = 0);

// Link rectangles of a displayed text laid out at a width, in a font, limited to a number of lines.
struct LinkLayoutKey {
    QString text;
    quint64 widthBits;
    QString fontName;
    double fontSize;
    std::optional<int> lineLimit;

    LinkLayoutKey(const QString& text, double width, const QFont& font, std::optional<int> lineLimit);
    bool operator==(const LinkLayoutKey&) const = default;
};
size_t qHash(const LinkLayoutKey& key, size_t seed = 0);

// Where a link lies in laid-out text (origin at the text's top-left, y down) and the address it shows.
struct LinkRegion {
    QRectF rect;
    QString tooltip;
    bool operator==(const LinkRegion&) const = default;
};

// One memo for every document window of linked display texts, measured heights and link rectangles. Each
// keeps the entries last used, so a long session of edits does not grow it; the least recently used go
// first.
class TaskTextLayoutCache final : public QObject {
    Q_OBJECT

public:
    // About ten screens of rows of a tall window, for all windows together.
    static constexpr qsizetype entriesKept = 500;

    static TaskTextLayoutCache& shared();

    LinkedText attributedText(const QString& raw, const std::function<LinkedText()>& builder);
    std::optional<double> cachedTextHeight(const TextHeightKey& key) const;
    void storeTextHeight(double height, const TextHeightKey& key);
    std::optional<QList<LinkRegion>> cachedLinkRegions(const LinkLayoutKey& key) const;
    // Computes the regions of `key` 0.12 s from now, unless they are known or already on their way.
    void enqueueLinkRegionComputation(Scheduler& scheduler, const LinkLayoutKey& key,
                                      std::function<QList<LinkRegion>()> compute);
    // The entries of all three memos.
    qsizetype size() const;

signals:
    // The link rectangles of a text were worked out: the windows that show it may now point at its links.
    void linkRegionsComputed();

private:
    QCache<QString, LinkedText> m_attributedTextCache{entriesKept};
    QCache<LinkLayoutKey, QList<LinkRegion>> m_linkRegionsCache{entriesKept};
    QCache<TextHeightKey, double> m_textHeightCache{entriesKept};
    QSet<LinkLayoutKey> m_pendingLinkRegionKeys;
};
