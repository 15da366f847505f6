#pragma once

#include "platform/shortcuts/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QSet>
#include <QStringList>
#include <optional>

// The desktop portal as the tests script it: global shortcuts and screenshots, with request objects that
// answer through Response and sessions whose shortcuts report Activated and Deactivated. Like the real
// portals it takes one BindShortcuts per session, and its sessions end with it; like the newer ones it makes
// no shortcut session for a program that did not register its application id before its first call. It runs
// on a thread of its own, so the program may wait for it in a blocking call; the test's settings and what the
// portal received are guarded for either thread.
class FakePortal final : public QObject {
    Q_OBJECT

public:
    static constexpr uint success = 0;
    static constexpr uint cancelled = 1;
    static constexpr uint ended = 2;

    // Registers the portal's objects and name on `bus`; the object has to be moved to its thread after this.
    explicit FakePortal(const QDBusConnection& bus);

    // How BindShortcuts answers, and the trigger the desktop reports for an id (else its preferred one).
    void setBindResponse(uint response);
    void setTriggerDescription(const QString& id, const QString& description);
    // The ids a successful bind answers with; none (the default) answers with every id asked for.
    void setBoundIds(const std::optional<QStringList>& ids);
    // Whether BindShortcuts answers at all.
    void setBindAnswered(bool answered);
    // Whether the host application registry is there (a newer portal) or not (an older one).
    void setRegistryOffered(bool offered);
    // Stops answering anything until thawed, like a portal stuck on its backends.
    void freeze();
    void thaw();
    // How Screenshot answers: the picture on success, none to answer without a picture; an error name makes
    // the call itself fail.
    void setScreenshotAnswer(uint response, const std::optional<QImage>& picture);
    void setScreenshotError(const QString& errorName);
    // Keeps the Response of each later Screenshot until `releaseHeldScreenshotAnswer`, like a desktop that
    // lost the request, or answers very late.
    void holdScreenshotAnswers();
    int heldScreenshotAnswers() const;
    void releaseHeldScreenshotAnswer(int index);

    // The shortcuts of the last BindShortcuts, how many binds there were and how many were refused because
    // their session had been bound already.
    QList<PortalShortcut> boundShortcuts() const;
    int bindCount() const;
    int secondBindCount() const;
    // The sessions made so far, and the ones still open.
    int sessionCount() const;
    int openSessionCount() const;
    // How many Response signals went out.
    int answerCount() const;
    // Every handle token the program sent.
    QStringList tokens() const;
    // The application ids registered, in order.
    QStringList registeredAppIds() const;
    // The options of the last Screenshot, and the file its picture was written to.
    QVariantMap screenshotOptions() const;
    QString screenshotFile() const;

    // Like the user pressing and releasing the keys of a bound shortcut in the latest session; `activate`
    // alone is what a desktop that reports no release sends.
    void activate(const QString& id);
    void deactivate(const QString& id);
    void pressAndRelease(const QString& id);
    // Like the desktop ending the latest session on its own.
    void closeLatestSession();
    // Like the portal's process ending and starting again: its sessions are gone, its name has a new owner.
    void restart();

    // The methods of the portal's interfaces, called by its adaptors on the portal's thread.
    QDBusObjectPath createSession(const QVariantMap& options, const QDBusMessage& call);
    QDBusObjectPath bindShortcuts(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts,
                                  const QVariantMap& options, const QDBusMessage& call);
    // Ends a session; `notify` sends its Closed signal, as the desktop does when it ends one on its own.
    void closeSession(const QString& session, bool notify = false);
    QDBusObjectPath screenshot(const QVariantMap& options, const QDBusMessage& call);
    void registerApp(const QString& appId, const QDBusMessage& call);

private:
    QString requestPath(const QDBusMessage& call, const QVariantMap& options);
    QList<PortalShortcut> bindResults(const QList<PortalShortcut>& shortcuts) const;
    // Sends Response from the request object after the method's own reply has gone out.
    void respondLater(const QString& requestPath, uint response, const QVariantMap& results);
    QVariantMap screenshotResults();
    void sendShortcutSignal(const QString& name, const QString& id);
    void registerName();
    void failCall(const QDBusMessage& call, const QString& errorName, const QString& message);

    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    uint m_bindResponse = success;
    QHash<QString, QString> m_triggers;
    std::optional<QStringList> m_boundIds;
    bool m_bindAnswered = true;
    uint m_screenshotResponse = success;
    std::optional<QImage> m_picture;
    QString m_screenshotError;
    QList<PortalShortcut> m_bound;
    int m_bindCount = 0;
    int m_secondBindCount = 0;
    int m_sessionCount = 0;
    int m_answerCount = 0;
    QStringList m_tokens;
    bool m_registryOffered = true;
    // The application id of each caller that registered, and every caller that made another call.
    QHash<QString, QString> m_appIds;
    QStringList m_registeredAppIds;
    QSet<QString> m_callers;
    QSemaphore m_thawed;
    // Each open session, and whether it has been bound.
    QHash<QString, bool> m_sessions;
    QString m_latestSession;
    QVariantMap m_screenshotOptions;
    QString m_screenshotFile;
    bool m_holdScreenshotAnswers = false;
    struct HeldAnswer {
        QString requestPath;
        QVariantMap results;
    };
    QList<HeldAnswer> m_heldAnswers;
};
