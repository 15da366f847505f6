#pragma once

#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

// Links in task text: Markdown-style "[label](address)" links and bare web addresses. Only http and https
// addresses count, because task text comes from outside and must never launch anything else.
namespace TaskLinks {

struct Link {
    qsizetype start;  // in UTF-16 code units
    qsizetype length; // of the whole link text
    QUrl url;
};

// "[label](address)": group 1 is the label, group 2 the address.
const QRegularExpression& markdownLinkExpression();
// Bare web addresses ("https://…", "www.…") in text order.
QList<Link> bareLinks(const QString& text);
// A web address made of text, or nothing when it is not a valid http or https address.
std::optional<QUrl> webURL(const QString& text);
// The link that starts first; a Markdown link wins over a bare link at the same place.
std::optional<QUrl> firstURL(const QString& text);

} // namespace TaskLinks
