#pragma once

#include "core/Scheduler.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class QDBusMessage;

// The desktop's portal service as the program first reaches it, without waiting for it: a newer portal is
// told the program's application id (its desktop file's name) before any other call, as it serves no
// unsandboxed program without one; then the versions of the interfaces the program uses are asked. A portal
// whose process starts again is told the id again.
//
// A portal that has not answered is not known yet, never missing: a portal started during a busy login can
// take seconds, so its answer counts whenever it comes, and a question left unanswered is asked again when
// the program needs the portal. Only a bus on which nobody has the portal's name, or the portal's own answer,
// tells that an interface is not offered.
class DesktopPortal final : public QObject {
    Q_OBJECT

public:
    enum class Knowledge {
        // Asked, and the user has not waited long yet.
        asking,
        // No answer within `answerWait`; one may still come.
        unanswered,
        // The portal answered, or the bus said there is none: `version` tells.
        known,
    };

    static const QString registryInterface;
    // How long the user waits before being told that the desktop did not answer.
    static constexpr std::chrono::seconds answerWait{3};
    // How long a question is kept open; one left unanswered is asked again when the program needs the portal.
    static constexpr std::chrono::seconds questionLimit{60};

    // Starts at once; `interfaces` are the ones whose versions `version` gives once known. `scheduler` times
    // the waits.
    DesktopPortal(const QDBusConnection& bus, Scheduler& scheduler, const QStringList& interfaces,
                  QObject* parent = nullptr);
    ~DesktopPortal() override;

    Knowledge knowledge(const QString& interface) const;
    // The `version` property of one of the interfaces; none when it is not known yet or not offered.
    std::optional<uint> version(const QString& interface) const;
    // Asks again what is not known yet, unless a question is still open.
    void askAgain();

signals:
    // What is known of the interfaces changed: one was answered, or the wait passed without an answer.
    void knowledgeChanged();
    // The portal's process ended: its sessions and unanswered requests are gone.
    void vanished();
    // A portal took the name again and was told the program's id.
    void returned();

private:
    // The version of an interface as an answer tells it: the version, none for an interface the portal
    // lacks; nothing when no answer came.
    using Answer = std::optional<std::optional<uint>>;

    void ask(const std::function<void()>& afterRegistering = {});
    void registerApp(const std::function<void()>& then);
    void askVersion(const QString& interface, int question);
    void takeAnswer(const QString& interface, const Answer& answer, int question);
    void closeQuestion();
    void ownerChanged(const QString& oldOwner, const QString& newOwner);
    QStringList unknownInterfaces() const;
    static Answer answerOf(const QDBusMessage& reply);

    QDBusConnection m_bus;
    Scheduler& m_scheduler;
    QDBusServiceWatcher m_watcher;
    QStringList m_interfaces;
    QHash<QString, std::optional<uint>> m_versions;
    bool m_waited = false;
    Scheduler::Handle m_wait;
    // The question still open (they are counted), 0 for none, and how many of its versions are unanswered.
    int m_questions = 0;
    int m_openQuestion = 0;
    qsizetype m_unanswered = 0;
    Scheduler::Handle m_questionLimit;
};
