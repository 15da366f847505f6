/*
 * Keeps one shared, size-capped memo of display texts, measured heights and link rectangles, keyed
 * by every input that changes a layout. Lookups hand back copies of stored values. Link rectangles
 * are not computed on request: callers queue a computation that the scheduler runs after a short
 * delay, then `linkRegionsComputed` tells listeners that more rectangles are known. A pending set
 * keeps each key queued at most once while it waits.
 */
#include "panel/TaskTextLayoutCache.h"

#include "core/Scheduler.h"

#include <bit>

namespace {
constexpr std::chrono::milliseconds linkRegionDelay{120};
}

TextHeightKey::TextHeightKey(const QString& text, double width, const QFont& font)
    : text(text), widthBits(std::bit_cast<quint64>(width)), fontName(font.key()),
      fontSize(font.pointSizeF()) {}

size_t qHash(const TextHeightKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.widthBits, key.fontName, key.fontSize);
}

LinkLayoutKey::LinkLayoutKey(const QString& text, double width, const QFont& font,
                             std::optional<int> lineLimit)
    : text(text), widthBits(std::bit_cast<quint64>(width)), fontName(font.key()), fontSize(font.pointSizeF()),
      lineLimit(lineLimit) {}

size_t qHash(const LinkLayoutKey& key, size_t seed) {
    // The flag is hashed beside the value, so no line limit hashes as (-1, false) and a limit of
    // -1 as (-1, true), and the two keys stay apart.
    return qHashMulti(seed, key.text, key.widthBits, key.fontName, key.fontSize, key.lineLimit.value_or(-1),
                      key.lineLimit.has_value());
}

TaskTextLayoutCache& TaskTextLayoutCache::shared() {
    // A function-local static, built on first use and then shared by every caller.
    static TaskTextLayoutCache cache;
    return cache;
}

// A copy, since a later insertion may remove the entry.
LinkedText TaskTextLayoutCache::attributedText(const QString& raw,
                                               const std::function<LinkedText()>& builder) {
    if (const LinkedText* found = m_attributedTextCache.object(raw))
        return *found;
    LinkedText built = builder();
    m_attributedTextCache.insert(raw, new LinkedText(built));
    return built;
}

std::optional<double> TaskTextLayoutCache::cachedTextHeight(const TextHeightKey& key) const {
    const double* found = m_textHeightCache.object(key);
    // The value is copied out, so no caller ever holds a pointer the cache may later evict.
    return found ? std::optional(*found) : std::nullopt;
}

void TaskTextLayoutCache::storeTextHeight(double height, const TextHeightKey& key) {
    m_textHeightCache.insert(key, new double(height));
}

std::optional<QList<LinkRegion>> TaskTextLayoutCache::cachedLinkRegions(const LinkLayoutKey& key) const {
    const QList<LinkRegion>* found = m_linkRegionsCache.object(key);
    return found ? std::optional(*found) : std::nullopt;
}

void TaskTextLayoutCache::enqueueLinkRegionComputation(Scheduler& scheduler, const LinkLayoutKey& key,
                                                       std::function<QList<LinkRegion>()> compute) {
    // Example: three paints within the same 120 ms ask for one key, and only the first queues a
    // computation.
    if (m_linkRegionsCache.contains(key) || m_pendingLinkRegionKeys.contains(key))
        return;
    m_pendingLinkRegionKeys.insert(key);
    // `compute` is moved into the callback and runs only when the delay has passed, on whatever
    // state it captured.
    scheduler.after(linkRegionDelay, this, [this, key, compute = std::move(compute)] {
        // The key leaves the pending set before the check, so once an entry has been evicted the
        // key can be queued again.
        m_pendingLinkRegionKeys.remove(key);
        if (m_linkRegionsCache.contains(key))
            return;
        m_linkRegionsCache.insert(key, new QList<LinkRegion>(compute()));
        // Emitted only when a new entry was stored.
        emit linkRegionsComputed();
    });
}

qsizetype TaskTextLayoutCache::size() const {
    // Each memo holds at most entriesKept entries of cost 1, so the total never exceeds three
    // times that.
    return m_attributedTextCache.size() + m_linkRegionsCache.size() + m_textHeightCache.size();
}
