#pragma once

#include "core/Scheduler.h"
#include "core/UserFacingError.h"
#include "core/capture/CapturedTaskText.h"
#include "platform/capture/CommandRunner.h"
#include "platform/capture/TextRecognizer.h"

#include <QObject>
#include <QRect>
#include <QRectF>
#include <chrono>
#include <functional>
#include <optional>
#include <variant>

class QImage;
class QSettings;
class ScreenAccess;
class ScreenRegionSelector;
class ScreenSnapshotSource;
class Screenshotter;
class SystemLog;

// Runs a screen-text capture from end to end: the screen-recording permission (asked for once), the region
// the user drags, its screenshot and the recognition of its text as a task title and note. Also recognises
// the text of a clipboard image and resets the stored permission. It shows nothing and touches no document:
// callers get an Outcome or an error and decide what the user sees. Main thread only; `isBusy` keeps
// operations from overlapping.
class ScreenCaptureCoordinator final : public QObject {
    Q_OBJECT

public:
    class ScreenCaptureError : public UserFacingError {
    public:
        enum class Case { captureFailed, recognitionFailed, permissionDenied, imageUnavailable };

        // The underlying descriptions follow the sentence of their case.
        static ScreenCaptureError captureFailed(const QString& underlyingDescription);
        static ScreenCaptureError recognitionFailed(const QString& underlyingDescription);
        static ScreenCaptureError permissionDenied();
        // In the words of a desktop that asks the user itself.
        static ScreenCaptureError permissionDenied(const QString& description);
        static ScreenCaptureError imageUnavailable();

        Case errorCase() const { return m_case; }

    private:
        ScreenCaptureError(Case errorCase, const QString& description);

        Case m_case;
    };

    class Outcome {
    public:
        enum class Case { captured, failed, cancelled, permissionRequested, noText };

        static Outcome captured(CapturedTaskText text);
        static Outcome failed(ScreenCaptureError error);
        // A capture was already running, or no region was chosen.
        static Outcome cancelled();
        // The system was asked for the permission just now and did not grant it.
        static Outcome permissionRequested();
        static Outcome noText();

        Case outcomeCase() const { return m_case; }
        // The payload of `captured`, and of `failed`; null for the other cases.
        const CapturedTaskText* capturedText() const { return std::get_if<CapturedTaskText>(&m_payload); }
        const ScreenCaptureError* error() const { return std::get_if<ScreenCaptureError>(&m_payload); }

    private:
        using Payload = std::variant<std::monostate, CapturedTaskText, ScreenCaptureError>;
        Outcome(Case outcomeCase, Payload payload) : m_case(outcomeCase), m_payload(std::move(payload)) {}

        Case m_case;
        Payload m_payload;
    };

    // Why the permission reset did not happen. It is logged but never shown: the user gets one fixed alert.
    class PermissionResetError {
    public:
        enum class Case { commandFailed, unavailable, launchFailed };

        static PermissionResetError commandFailed(int exitStatus, QString message);
        // Busy, or the session keeps no decision to reset.
        static PermissionResetError unavailable();
        static PermissionResetError launchFailed(QString reason);

        Case errorCase() const { return m_case; }
        int exitStatus() const { return m_exitStatus; }
        // Standard error of the command, or why it could not start.
        const QString& message() const { return m_message; }
        QString description() const;

    private:
        PermissionResetError(Case errorCase, int exitStatus, QString message);

        Case m_case;
        int m_exitStatus;
        QString m_message;
    };

    // The task text, nothing when the image held no text, or the error.
    using RecognitionResult = std::variant<std::optional<CapturedTaskText>, ScreenCaptureError>;

    // The system services a capture uses; production: QtScheduler, X11ScreenAccess,
    // ScreenRegionSelectionController, QtScreenshotter, TesseractTextRecognizer, CommandRunner,
    // SyslogSystemLog; on a desktop that hands out the screen as one picture (Wayland), the portal's
    // screen access and screenshotter, which is also the snapshot source.
    struct Services {
        Scheduler& scheduler;
        ScreenAccess& screenAccess;
        ScreenRegionSelector& regionSelector;
        Screenshotter& screenshotter;
        TextRecognizer& textRecognizer;
        CommandRunner& commandRunner;
        SystemLog& logger;
        // Set where the screen is taken once, before the region is chosen.
        ScreenSnapshotSource* snapshots = nullptr;
    };

    // Lets the overlays leave the screen before it is photographed.
    static constexpr std::chrono::milliseconds overlayRemovalPause{35};
    // How long the desktop may take to hand out the screen, a question to the user included. A desktop that
    // never answers must not keep the windows hidden and every later capture waiting.
    static constexpr std::chrono::milliseconds snapshotAnswerLimit{30'000};

    ScreenCaptureCoordinator(QSettings& userDefaults, const Services& services, QObject* parent = nullptr);
    ~ScreenCaptureCoordinator() override;

    bool isBusy() const { return m_state != State::idle; }
    // Why captures cannot work in this session at all; none when they can.
    std::optional<QString> unavailableReason() const;

    // Each completion runs exactly once, on the main thread: inside the call when the coordinator answers
    // without waiting (it is busy, or the permission is missing), later otherwise.
    void captureTask(std::function<void(Outcome)> completion);
    // Accepted while the coordinator is idle or only recognising; otherwise `recognitionFailed`.
    void recognizeTask(const QImage& image, std::function<void(RecognitionResult)> completion);
    // Whether the session keeps a decision that `resetScreenRecordingPermission` could clear.
    bool canResetScreenRecordingPermission() const { return resetCommand().has_value(); }
    bool hasPermissionSettings() const;
    // The desktop's page where the user allows screen capture, when it has one.
    void openPermissionSettings();
    // Nothing on success.
    void resetScreenRecordingPermission(std::function<void(std::optional<PermissionResetError>)> completion);

    // The selection, in global coordinates (top-left origin, y down, like the screenshot's), widened to
    // whole pixels.
    static QRect screenCaptureRect(const QRectF& selection);

private:
    enum class State { idle, requestingPermission, selecting, capturing, recognizing };

    bool requestScreenRecordingAccess();
    void logPreflightDenied();
    void takeSnapshotThenSelect(std::function<void(Outcome)> completion);
    void selectRegion(std::function<void(Outcome)> completion);
    void captureRegion(const QRectF& region, std::function<void(Outcome)> completion);
    QImage captureImage(const QRect& rect);
    void recognizeCapturedImage(const QImage& image, std::function<void(Outcome)> completion);
    void finishRecognition(const TextRecognizer::Result& result,
                           std::function<void(RecognitionResult)> completion);
    std::optional<CommandRunner::Command> resetCommand() const;
    void finishReset(const CommandRunner::Result& result,
                     std::function<void(std::optional<PermissionResetError>)> completion);

    State m_state = State::idle;
    QSettings& m_userDefaults;
    Services m_services;
    // Recognitions may overlap (a clipboard image during a capture's recognition); the state leaves
    // `recognizing` when the last one ends.
    int m_runningRecognitions = 0;
    Scheduler::Handle m_pause;
    Scheduler::Handle m_snapshotTimeout;
};
