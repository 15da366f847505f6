#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

// One call to a method of the desktop's portal that answers later, through the Response signal of a request
// object. The signal is subscribed to on the request's path before the call goes out, so a fast answer is
// not missed. Deletes itself once answered.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    static constexpr uint success = 0;
    static constexpr uint cancelled = 1;
    static constexpr uint ended = 2;

    struct Answer {
        // 0 success, 1 cancelled by the user, 2 ended another way; unset when the call itself failed.
        std::optional<uint> response;
        QVariantMap results;
        // The D-Bus error name and message when the call failed.
        QString errorName;
        QString errorMessage;
    };

    static const QString service;
    static const QString path;

    // Calls `method` of `interface` with `arguments` followed by `options`, which gets the request's token.
    // `done` runs once, from the event loop, unless `context` is gone by then.
    static void send(const QDBusConnection& bus, const QString& interface, const QString& method,
                     const QVariantList& arguments, QVariantMap options, QObject* context,
                     std::function<void(const Answer&)> done);

    // A token for a handle that no other call uses and no other program can guess.
    static QString uniqueToken();

private:
    PortalRequest(const QDBusConnection& bus, QObject* context, std::function<void(const Answer&)> done);

    void subscribe(const QString& requestPath);
    void follow(const QString& requestPath);
    void unsubscribe();
    Q_SLOT void respond(uint response, const QVariantMap& results);
    void fail(const QDBusMessage& reply);
    void finish(const Answer& answer);

    QDBusConnection m_bus;
    QString m_requestPath;
    QPointer<QObject> m_context;
    std::function<void(const Answer&)> m_done;
};
