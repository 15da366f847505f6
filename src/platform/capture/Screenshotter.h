#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <exception>

// Photographs a rectangle of the desktop, without the pointer.
class Screenshotter {
public:
    // The system could not take the picture; `domain` and `code` say where and why, for the log.
    struct Error : std::exception {
        Error(QString domain, long code, QString description)
            : domain(std::move(domain)), code(code), description(std::move(description)) {}
        const char* what() const noexcept override { return "screenshot failed"; }

        QString domain;
        long code;
        QString description;
    };

    virtual ~Screenshotter() = default;

    // `rect` is in global desktop coordinates (origin top-left, y down, device-independent pixels). A null
    // image when the screens gave no pixels; throws Error when it cannot be taken at all.
    virtual QImage captureImage(const QRect& rect) = 0;
};
