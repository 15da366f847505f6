/*
 * Builds LinkedText by appending pieces of the raw text to result.text and recording each link
 * against the result's length at that moment, so link starts count positions in the displayed
 * text, not the raw one.
 */
#include "panel/LinkedText.h"

#include "core/session/TaskLinks.h"

namespace {

void appendAutolinked(LinkedText& result, const QString& raw) {
    const qsizetype offset = result.text.size();
    result.text += raw;
    for (const TaskLinks::Link& link : TaskLinks::bareLinks(raw))
        result.links.append({offset + link.start, link.length, link.url});
}

} // namespace

LinkedText LinkedText::byAutolinkingBareURLs(const QString& raw) {
    LinkedText result;
    appendAutolinked(result, raw);
    return result;
}

LinkedText LinkedText::withLinks(const QString& raw) {
    LinkedText result;
    qsizetype cursor = 0;
    auto matches = TaskLinks::markdownLinkExpression().globalMatch(raw);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (cursor < match.capturedStart())
            appendAutolinked(result, raw.mid(cursor, match.capturedStart() - cursor));
        // A Markdown link contributes only its label, linked only when its address is a web URL;
        // after plain "see ", a "[doc](…)" link gets start 4 and length 3.
        const QString label = match.captured(1);
        if (const auto url = TaskLinks::webURL(match.captured(2)))
            result.links.append({result.text.size(), label.size(), *url});
        result.text += label;
        cursor = match.capturedEnd();
    }
    if (cursor < raw.size())
        appendAutolinked(result, raw.mid(cursor));
    return result;
}
