#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Task text as it is displayed: Markdown-style links reduced to their labels, and the places of every
// link, labels and bare web addresses alike.
struct LinkedText {
    struct Link {
        qsizetype start; // in UTF-16 code units of `text`
        qsizetype length;
        QUrl url;
        bool operator==(const Link&) const = default;
    };

    QString text;
    QList<Link> links;

    bool operator==(const LinkedText&) const = default;

    // Markdown links become their labels; bare addresses between and around them are linked too, so
    // a label is never linked twice.
    static LinkedText withLinks(const QString& raw);
    static LinkedText byAutolinkingBareURLs(const QString& raw);
};
