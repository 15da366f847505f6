#pragma once

#include "core/session/RenderedRows.h"

// Tasks in their sections and the rows a window shows of them, for a layout tested without a session.
class TaskRows {
public:
    QUuid add(TaskSection section, const QString& title, std::optional<QString> note = std::nullopt) {
        const QUuid id = QUuid::createUuid();
        m_items.insert({id, title, std::move(note)});
        m_ids[std::size_t(section)].append(id);
        return id;
    }
    RenderedRows rows(const std::optional<CompletionShellState>& shell = std::nullopt,
                      const RenderedRows::Passes& passes = {}) const {
        return RenderedRows(m_items, m_ids, passes, shell, std::nullopt);
    }
    const SessionItem& item(const QUuid& id) const { return *m_items.find(id); }

private:
    ItemTable m_items;
    RenderedRows::SectionIDs m_ids;
};
