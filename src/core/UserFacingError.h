#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error whose description is shown to the user as it is, in an alert.
class UserFacingError : public std::exception {
public:
    explicit UserFacingError(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8()) {}

    virtual QString description() const { return m_description; }
    // Kept as UTF-8 alongside, so that what() cannot fail.
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
