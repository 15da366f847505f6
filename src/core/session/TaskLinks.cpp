#include "core/session/TaskLinks.h"

namespace TaskLinks {

namespace {

const QRegularExpression& bareLinkExpression() {
    static const QRegularExpression expression(QStringLiteral(R"(\b(?:https?://|www\.)[^\s<>"]+)"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// Sentence punctuation right after an address belongs to the sentence, and so does a closing bracket
// that the address did not open. The balance of the kept text is updated as characters come off its end,
// so that a long run of closing brackets costs one pass rather than one count per bracket.
qsizetype trimmedLinkLength(QStringView link) {
    qsizetype unclosedParentheses = link.count(u'(') - link.count(u')');
    qsizetype unclosedSquareBrackets = link.count(u'[') - link.count(u']');
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link.at(length - 1);
        const bool unbalanced =
            (last == u')' && unclosedParentheses < 0) || (last == u']' && unclosedSquareBrackets < 0);
        if (!QStringView(u".,:;!?'\"").contains(last) && !unbalanced)
            break;
        unclosedParentheses += last == u')';
        unclosedSquareBrackets += last == u']';
        --length;
    }
    return length;
}

} // namespace

const QRegularExpression& markdownLinkExpression() {
    // Unicode properties make \s match every white space, as the link pattern intends.
    static const QRegularExpression expression(QStringLiteral(R"(\[([^\]]+)\]\((https?://[^\s)]+)\))"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

std::optional<QUrl> webURL(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

QList<Link> bareLinks(const QString& text) {
    QList<Link> links;
    auto matches = bareLinkExpression().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype length = trimmedLinkLength(match.capturedView());
        QString address = match.captured().left(length);
        if (address.startsWith(u"www.", Qt::CaseInsensitive))
            address.prepend(QStringLiteral("https://"));
        if (const auto url = webURL(address))
            links.append({match.capturedStart(), length, *url});
    }
    return links;
}

std::optional<QUrl> firstURL(const QString& text) {
    std::optional<Link> candidate;
    // Only the first Markdown match is considered: an invalid address there gives no Markdown candidate.
    if (const auto match = markdownLinkExpression().match(text); match.hasMatch()) {
        if (const auto url = webURL(match.captured(2)))
            candidate = Link{match.capturedStart(), match.capturedLength(), *url};
    }
    for (const Link& link : bareLinks(text)) {
        if (!candidate || link.start < candidate->start)
            candidate = link;
    }
    return candidate ? std::optional(candidate->url) : std::nullopt;
}

} // namespace TaskLinks
